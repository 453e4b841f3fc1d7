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
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/SolverRun.h"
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
static void putClauses(Writer& out, const ClauseSet& clauses, const std::string& prefix) {
    for (ClauseSet::Clause cl : clauses) {
        out.putBytes(prefix.data(), prefix.size());
        out.putClause(cl.begin(), (size_t)cl.size());
    }
}

void Agregator::printWcnfFormula(const std::string& nameFile, int nbVar, const std::vector<int>& softClauses,
                                 const std::vector<Weight>& weightSoftClauses, const ClauseSet& setOfHardClauses) {
    if (softClauses.size() != weightSoftClauses.size())
        fatal(stderr, 3, "c INTERNAL ERROR! %zu soft clauses but %zu weights\n", softClauses.size(),
              weightSoftClauses.size());
    Weight sumWeight = 0;
    for (Weight w : weightSoftClauses)
        if (__builtin_add_overflow(sumWeight, w, &sumWeight))
            fatal(stderr, 3, "c The soft-clause weights of %s sum beyond the 64-bit range\n", nameFile.c_str());
    Weight top;
    if (__builtin_add_overflow(sumWeight, (Weight)1, &top))
        fatal(stderr, 3, "c The soft-clause weights of %s sum beyond the 64-bit range\n", nameFile.c_str());

    Stopwatch clock;
    Writer out(nameFile);
    out.putStr("p wcnf ");
    out.putIntSpace(nbVar);
    out.putIntSpace((Weight)(setOfHardClauses.size() + softClauses.size()));
    out.putInt(top);
    out.putChar('\n');
    char topText[Writer::maxIntText + 1];
    size_t topLength = Writer::formatInt(topText, top);
    topText[topLength++] = ' ';
    putClauses(out, setOfHardClauses, std::string(topText, topLength));
    for (size_t i = 0; i < softClauses.size(); ++i) {
        out.putIntSpace(weightSoftClauses[i]);
        out.putClause(&softClauses[i], 1);
    }
    out.close();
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
        fatal(stderr, 2, "c An error occurs during the execution of %s\n", command.c_str());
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
        fatal(stderr, 2, "c The solver ran out of its %d s: stopped\n", runOptions.timeout);
    if (run.kind == SolverExit::Kind::Failed) {
        explain("c The solver run failed (%s: %s)\n", run.what, strerror(run.error));
        fatal(stderr, 2, "c An error occurs during the execution of %s\n", command.c_str());
    }
    if (run.kind == SolverExit::Kind::NotStarted) {
        explain("c Could not run the solver %s: %s\n", solver, strerror(run.error));
        fatal(stderr, 3, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    OptimVerdict verdict = judgeSolverRun(out, run.killedBy, !softClauses.empty());
    if (!verdict.found) {
        explain("c %s\n", verdict.reason.c_str());
        fatal(stderr, 3, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    return verdict.optimum;
}

}  // namespace Minisat
