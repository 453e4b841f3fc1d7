// The file and solver operations of the aggregators.
//
// The solver sees a weighted partial MaxSAT problem in which every clause the
// encoders built is hard (weighted by the top weight, which exceeds the sum
// of all soft weights) and every soft clause is a unit clause whose weight is
// paid when its literal is false.  The optimal cost comes back as the value
// of the solver's last line "o COST"; the lines' second fields are kept in
// the .opt file next to the problem.
#include "core/Agregator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/SolverOutput.h"
#include "core/SolverProcess.h"
#include "utils/Fatal.h"
#include "utils/Writer.h"

namespace Minisat {

// A line of explanation on standard error, before the final message.
static void explain(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void explain(const char* fmt, ...) {
    fflush(stdout);
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
}

// One line per clause: `prefix` (the top weight of WCNF, formatted once, with
// its space; empty for CNF), then the literals, each followed by one space,
// then "0\n".
static void putClauses(Writer& out, ClauseSet::const_iterator from, ClauseSet::const_iterator to,
                       const std::string& prefix) {
    out.setClausePrefix(prefix.data(), prefix.size());
    for (; from != to; ++from) out.putClause((*from).begin(), (size_t)(*from).size());
    out.setClausePrefix("", 0);
}
static void putClauses(Writer& out, const ClauseSet& clauses, const std::string& prefix) {
    putClauses(out, clauses.begin(), clauses.end(), prefix);
}

// The parts of a WCNF file: header, hard clauses (each after the top weight),
// soft unit clauses (each after its weight).
static size_t formatWcnfHeader(char* out, int nbVar, size_t nbClauses, Weight top) {
    char* p = out;
    memcpy(p, "p wcnf ", 7);
    p += 7;
    p += Writer::formatInt(p, nbVar);
    *p++ = ' ';
    p += Writer::formatInt(p, (Weight)nbClauses);
    *p++ = ' ';
    p += Writer::formatInt(p, top);
    *p++ = '\n';
    return (size_t)(p - out);
}

static void putSoftClauses(Writer& out, const std::vector<int>& softClauses, const std::vector<Weight>& weights) {
    for (size_t i = 0; i < softClauses.size(); ++i) {
        out.putIntSpace(weights[i]);
        out.putClause(&softClauses[i], 1);
    }
}

// Length of the soft part's text.
static off_t softBytes(const std::vector<int>& softClauses, const std::vector<Weight>& weights) {
    char text[Writer::maxIntText];
    off_t n = 0;
    for (size_t i = 0; i < softClauses.size(); ++i)
        n += (off_t)(Writer::formatInt(text, weights[i]) + Writer::formatInt(text, softClauses[i])) + 4;
    return n;
}

static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

[[noreturn]] static void writeFailed(const std::string& name, const char* what) {
    int err = errno;
    fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (%s failed: %s)\n", name.c_str(), what, strerror(err));
}

// The next file of a series, made from the previous one when it is still
// as written: the header rewritten in place (same length), the hard clauses
// appended since written after the old ones, then the soft part, and the
// file cut at its new end.  False when the file cannot be edited so; nothing
// has been changed then.
bool Agregator::editWcnf(const std::string& nameFile, const char* header, size_t headerLength,
                         const std::string& prefix, const std::vector<int>& softClauses,
                         const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard, WcnfTrace& trace) {
    if (!reuseWcnf || !trace.valid || trace.name != nameFile || trace.hard != &hard ||
        trace.headerLength != headerLength || trace.prefix != prefix || hard.size() < trace.hardClauses ||
        hard.mark().lits < trace.hardMark.lits || hard.mark().lengths < trace.hardMark.lengths)
        return false;
    int fd = ::open(nameFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !sameFile(st, trace.file) || lseek(fd, trace.hardEnd, SEEK_SET) != trace.hardEnd) {
        ::close(fd);
        return false;
    }
    // Until the edit is complete the file opens with a comment line in place
    // of its header: an edit cut short, by a failed write or an interrupt,
    // never leaves a file that looks complete.
    std::string unfinished(headerLength, ' ');
    unfinished.front() = 'c';
    unfinished.back() = '\n';
    if (pwrite(fd, unfinished.data(), headerLength, 0) != (ssize_t)headerLength) writeFailed(nameFile, "write");
    Writer out(fd, nameFile);
    putClauses(out, hard.from(trace.hardMark), hard.end(), prefix);
    putSoftClauses(out, softClauses, weightSoftClauses);
    out.close();
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < 0) writeFailed(nameFile, "lseek");
    if (pwrite(fd, header, headerLength, 0) != (ssize_t)headerLength) writeFailed(nameFile, "write");
    if (ftruncate(fd, end) != 0) writeFailed(nameFile, "ftruncate");
    if (::close(fd) != 0) writeFailed(nameFile, "close");
    return true;
}

void Agregator::printWcnfFormula(const std::string& nameFile, int nbVar, const std::vector<int>& softClauses,
                                 const std::vector<Weight>& weightSoftClauses, const ClauseSet& setOfHardClauses,
                                 WcnfTrace* trace) {
    if (softClauses.size() != weightSoftClauses.size())
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %zu soft clauses but %zu weights\n", softClauses.size(),
              weightSoftClauses.size());
    Weight sumWeight = 0;
    for (Weight w : weightSoftClauses)
        if (__builtin_add_overflow(sumWeight, w, &sumWeight))
            fatal(stderr, ExitStatus::BadInput, "c The soft-clause weights of %s sum beyond the 64-bit range\n", nameFile.c_str());
    Weight top;
    if (__builtin_add_overflow(sumWeight, (Weight)1, &top))
        fatal(stderr, ExitStatus::BadInput, "c The soft-clause weights of %s sum beyond the 64-bit range\n", nameFile.c_str());

    Stopwatch clock;
    char header[3 * Writer::maxIntText + 16];
    size_t headerLength = formatWcnfHeader(header, nbVar, setOfHardClauses.size() + softClauses.size(), top);
    char topText[Writer::maxIntText + 1];
    size_t topLength = Writer::formatInt(topText, top);
    topText[topLength++] = ' ';
    const std::string prefix(topText, topLength);

    if (trace == nullptr || !editWcnf(nameFile, header, headerLength, prefix, softClauses, weightSoftClauses,
                                      setOfHardClauses, *trace)) {
        Writer out(nameFile);
        out.putBytes(header, headerLength);
        putClauses(out, setOfHardClauses, prefix);
        putSoftClauses(out, softClauses, weightSoftClauses);
        out.close();
    }
    if (trace != nullptr) {
        // What the file now holds, for the next one of the series.
        trace->valid = stat(nameFile.c_str(), &trace->file) == 0;
        trace->name = nameFile;
        trace->hard = &setOfHardClauses;
        trace->hardClauses = setOfHardClauses.size();
        trace->hardMark = setOfHardClauses.mark();
        trace->headerLength = headerLength;
        trace->prefix = prefix;
        trace->hardEnd = trace->file.st_size - softBytes(softClauses, weightSoftClauses);
    }
    if (runOptions.verbose) reportWrite(nameFile, clock.seconds());
}

void Agregator::printCnfFormula(const std::string& nameFile, int nbVar, const ClauseSet& setOfHardClauses) {
    Stopwatch clock;
    Writer out(nameFile);
    if (runOptions.show) {
        // Projected model counters count the models restricted to 1..N.
        out.putStr("c t pmc\nc p show ");
        for (int v = 1; v <= nbInputVariables; ++v) out.putIntSpace(v);
        out.putStr("0\n");
    }
    out.putStr("p cnf ");
    out.putIntSpace(nbVar);
    out.putInt((Weight)setOfHardClauses.size());
    out.putChar('\n');
    putClauses(out, setOfHardClauses, "");
    out.close();
    if (runOptions.verbose) reportWrite(nameFile, clock.seconds());
}

Weight Agregator::computeOptim(const char* solver, const std::string& nameFile, const std::vector<int>& softClauses) {
    const std::string wcnf = nameFile + ".wcnf";
    const std::string opt = nameFile + ".opt";
    const std::string command = std::string(solver) + " " + wcnf;

    int optFd = ::open(opt.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (optFd < 0) {
        explain("c Could not create %s: %s\n", opt.c_str(), strerror(errno));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    SolverOutputFilter out;
    out.watch(softClauses);
    if (runOptions.verbose) out.onCost([](int64_t cost) { reportSolverCost((long long)cost); });
    Stopwatch clock;
    SolverExit run = runSolver(solver, wcnf, out, optFd, runOptions.timeout);
    if (runOptions.verbose) reportSolverRun(++nbSolverRuns, clock.seconds());
    if (::close(optFd) != 0 && run.kind == SolverExit::Kind::Ran) {
        run.kind = SolverExit::Kind::Failed;
        run.error = errno;
        run.what = "close";
    }

    if (run.kind == SolverExit::Kind::TimedOut)
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c The solver ran out of its %d s: stopped\n", runOptions.timeout);
    if (run.kind == SolverExit::Kind::Failed) {
        // The result file holds at most a prefix of the costs; emptied, it
        // cannot pass for the record of a whole run.
        int rc = ::truncate(opt.c_str(), 0);
        (void)rc;  // at best; the message below is what counts
        explain("c The solver run failed (%s: %s)\n", run.what, strerror(run.error));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    if (run.kind == SolverExit::Kind::NotStarted) {
        explain("c Could not run the solver %s: %s\n", solver, strerror(run.error));
        fatal(stderr, ExitStatus::BadInput, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    OptimVerdict verdict = judgeSolverRun(out, run.killedBy, !softClauses.empty());
    if (!verdict.found) {
        explain("c %s\n", verdict.reason.c_str());
        fatal(stderr, ExitStatus::BadInput, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    return verdict.optimum;
}

}  // namespace Minisat
