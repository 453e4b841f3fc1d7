// vantrel-maxsat FILE.wcnf: the program's MaxSAT engine (core/solving/
// MaxSatEngine.h) as a solver of its own, speaking the MaxSAT Evaluation
// protocol, so that it can be measured beside any other solver on a WCNF
// file: "o COST" for every better cost, "c LB BOUND" for every higher
// lower bound, then
//   "s OPTIMUM FOUND" and the model on "v" lines (exit 30),
//   "s UNSATISFIABLE" when the hard clauses have no model (exit 20),
//   "s SATISFIABLE" and the best model when stopped by SIGINT or SIGTERM
//   (exit 10), "s UNKNOWN" when stopped before any model (exit 0),
// and "s UNKNOWN" with a line on standard error (exit 1) when the file
// cannot be read as WCNF.
//
// vantrel-maxsat -bounds-from-stdin FILE.wcnf also reads "o COST" lines on
// its standard input, the best costs that other solvers found (the shipped
// portfolio sends them): they harden the search, and it stops when its
// lower bound reaches one (then the other solver's model is the optimum).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/solving/EngineRun.h"
#include "core/solving/MaxSatEngine.h"

static volatile std::sig_atomic_t stopRequested = 0;

static void requestStop(int) { stopRequested = 1; }

// The costs of "o COST" lines that stand on standard input now, without
// waiting: the least of them lowers `upper`.
static void readBounds(std::string& pending, Minisat::Weight& upper) {
    pollfd in = {0, POLLIN, 0};
    char buf[4096];
    while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) return;
        pending.append(buf, (size_t)n);
    }
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        if (pending.compare(0, 2, "o ") == 0) {
            const long long cost = atoll(pending.c_str() + 2);
            if (cost >= 0 && cost < upper) upper = cost;
        }
}

int main(int argc, char** argv) {
    const bool bounds = argc == 3 && std::string(argv[1]) == "-bounds-from-stdin";
    if (argc != 2 && !bounds) {
        fprintf(stderr, "usage: vantrel-maxsat [-bounds-from-stdin] FILE.wcnf\n");
        return 1;
    }
    const char* file = argv[argc - 1];
    std::ifstream in(file);
    Minisat::Wcnf w;
    std::string error;
    if (!in) error = "cannot open the file";
    if (!in || !Minisat::readWcnf(in, w, error)) {
        fprintf(stderr, "vantrel-maxsat: %s: %s\n", file, error.c_str());
        printf("s UNKNOWN\n");
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    Minisat::MaxSatEngine engine;
    engine.onCost = [](Minisat::Weight c) { printf("o %lld\n", (long long)c); };
    Minisat::Weight lowest = 0;
    engine.onLowerBound = [&lowest](Minisat::Weight b) {
        lowest = b;
        printf("c LB %lld\n", (long long)b);
    };
    std::string pending;
    auto lastRead = std::chrono::steady_clock::now();
    engine.stop = [&] {
        // Standard input at most every 10 ms: the search asks often.
        const auto now = std::chrono::steady_clock::now();
        if (bounds && now - lastRead >= std::chrono::milliseconds(10)) {
            lastRead = now;
            readBounds(pending, engine.externalUpper);
        }
        return stopRequested != 0 || engine.externalUpper <= lowest;
    };
    const Minisat::MaxSatEngine::Outcome out = engine.solve(w);
    int status = 0;
    fputs(Minisat::endingLines(engine, out, w.nbVar, status).c_str(), stdout);
    return status;
}
