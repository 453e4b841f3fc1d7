// Throughput of the CNF and WCNF writers against the disk's own speed.
//
//   writer-bench [folder] [clauses] [seed]
//
// Builds a clause set of `clauses` (default 10 million) random 3-literal
// clauses, writes it with printCnfFormula and printWcnfFormula (one soft unit
// clause per 10 hard clauses) into `folder` (default /tmp), then writes a
// plain buffer of the same size as each file with the same one-write-per-
// buffer pattern: the ratio is the cost of formatting.  Each is also run into
// /dev/null, where only the formatting costs.  Times are the best of three.  Also reports the
// memory the clause set takes per stored literal.  The files are removed.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "utils/Writer.h"

using namespace Minisat;

namespace {

class BenchAgregator : public Agregator {
   public:
    BenchAgregator() : Agregator(RunOptions(), 0) {}
    void agregate(std::vector<std::vector<int>>&, std::vector<int>&, ClauseSet&, const char*, const char*, int&,
                  bool) override {}
    using Agregator::printCnfFormula;
    using Agregator::printWcnfFormula;
};

long lastSize = 0;  // size of the last file written, for /dev/null runs

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long fileSize(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

// Writes `bytes` bytes of digits through the same writer, in buffer-sized
// pieces: the speed of the file system for the same amount of output.
void plainCopy(const std::string& path, long bytes) {
    static const std::vector<char> block(Writer::bufferSize, '7');
    Writer w(path);
    for (long left = bytes; left > 0; left -= (long)block.size())
        w.putBytes(block.data(), (size_t)std::min<long>(left, (long)block.size()));
    w.close();
}

// Best of `reps` runs of `run`.
template <class F>
double best(int reps, F run) {
    double b = 1e300;
    for (int i = 0; i < reps; ++i) {
        double t = seconds();
        run();
        b = std::min(b, seconds() - t);
    }
    return b;
}

// Times `write` (which writes `path`), then, for a real file, a plain write
// of as many bytes; into /dev/null only the formatting costs.
template <class F>
void compare(const char* what, const std::string& path, F write) {
    const int reps = 3;
    double formatted = best(reps, write);
    if (path == "/dev/null") {
        double mb = (double)lastSize / 1e6;
        printf("%-18s %-14s %7.1f MB  %6.3f s %7.1f MB/s (formatting only)\n", what, "into /dev/null", mb, formatted,
               mb / formatted);
        return;
    }
    long bytes = fileSize(path);
    lastSize = bytes;
    double plain = best(reps, [&] { plainCopy(path + ".copy", bytes); });
    double mb = (double)bytes / 1e6;
    printf("%-18s %-14s %7.1f MB  %6.3f s %7.1f MB/s   plain write %6.3f s %7.1f MB/s   ratio %.2f\n", what,
           "into a file", mb, formatted, mb / formatted, plain, mb / plain, formatted / plain);
    unlink(path.c_str());
    unlink((path + ".copy").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "/tmp";
    long nbClauses = argc > 2 ? atol(argv[2]) : 10000000;
    unsigned seed = argc > 3 ? (unsigned)atol(argv[3]) : 1;
    const int nbVar = 1000000;

    std::mt19937 rng(seed);
    ClauseSet clauses;
    double t = seconds();
    for (long i = 0; i < nbClauses; ++i) {
        int lits[3];
        for (int& l : lits) l = (int)(rng() % nbVar + 1) * (rng() & 1 ? 1 : -1);
        clauses.add(0, lits, 3);
    }
    double build = seconds() - t;
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    size_t used = clauses.nbLiterals() * sizeof(int) + clauses.size();  // literals and one length byte each
    printf("clause set: %ld clauses, %zu literals, built in %.3f s\n", nbClauses, clauses.nbLiterals(), build);
    printf("  %.2f bytes per literal stored (%zu bytes), %.2f per literal reserved (%zu bytes), peak RSS %.1f MB\n",
           (double)used / (double)clauses.nbLiterals(), used, (double)clauses.bytes() / (double)clauses.nbLiterals(),
           clauses.bytes(), (double)ru.ru_maxrss / 1024);

    std::vector<int> soft;
    std::vector<Weight> weights;
    for (long i = 0; i < nbClauses / 10; ++i) {
        soft.push_back(-(int)(rng() % nbVar + 1));
        weights.push_back((Weight)(rng() % 1000000 + 1) << (rng() % 20));
    }

    BenchAgregator agg;
    std::string base = folder + "/vantrel-writer-bench-" + std::to_string(getpid());
    for (const std::string& cnf : {base + ".cnf", std::string("/dev/null")})
        compare("printCnfFormula", cnf, [&] { agg.printCnfFormula(cnf, nbVar + 1, clauses); });
    for (const std::string& wcnf : {base + ".wcnf", std::string("/dev/null")})
        compare("printWcnfFormula", wcnf, [&] { agg.printWcnfFormula(wcnf, nbVar + 1, soft, weights, clauses); });
    return 0;
}
