// The solver exchange of the aggregators.
//
// The solver sees a weighted partial MaxSAT problem in which every clause the
// encoders built is hard (weighted by the top weight, which exceeds the sum
// of all soft weights) and every soft clause is a unit clause whose weight is
// paid when its literal is false.  The optimal cost comes back as the value
// of the solver's last line "o COST"; the lines' second fields (the last
// 10 000 of them) are kept in the .opt file next to the problem.
#include "core/Agregator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/OutputFiles.h"
#include "core/SolverOutput.h"
#include "core/SolverProcess.h"
#include "utils/Fatal.h"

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

Weight Agregator::computeOptim(const char* solver, const std::string& outputBase,
                               const std::vector<int>& softClauses) {
    const OutputNames names(outputBase);
    const std::string& wcnf = names.wcnf;
    const std::string& opt = names.opt;
    const std::string command = std::string(solver) + " " + wcnf;

    // The result file is created before the solver starts, so that a file
    // that cannot be written is known at once; the costs of an earlier
    // problem do not stand beside this one: the result file comes back,
    // whole, only when this run has ended.
    WholeFile file;
    if (!file.open(opt)) {
        explain("c Could not create %s: %s\n", opt.c_str(), strerror(errno));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    struct stat st;
    if (!file.direct && lstat(opt.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(opt.c_str());
    SolverOutputFilter out;
    out.watch(softClauses);
    if (runOptions.verbose) out.onCost([](int64_t cost) { reportSolverCost((long long)cost); });
    CostRing costs;
    Stopwatch clock;
    SolverExit run = runSolver(solver, wcnf, out, costs, runOptions.timeout);
    if (runOptions.verbose) reportSolverRun(++nbSolverRuns, clock.seconds());

    if (run.kind == SolverExit::Kind::TimedOut)
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c The solver ran out of its %d s: stopped\n", runOptions.timeout);
    if (run.kind == SolverExit::Kind::Failed) {
        explain("c The solver run failed (%s: %s)\n", run.what, strerror(run.error));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    if (run.kind == SolverExit::Kind::NotStarted) {
        explain("c Could not run the solver %s: %s\n", solver, strerror(run.error));
        fatal(stderr, ExitStatus::BadInput, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    OptimVerdict verdict = judgeSolverRun(out, run.killedBy, !softClauses.empty(), run.exitStatus);
    if (verdict.runFailed)
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c %s (%s)\n", verdict.reason.c_str(), command.c_str());
    {
        // The result file: the costs the solver printed (the last
        // CostRing::maxLines of them), written whole.
        const std::string text = costs.text();
        const char* p = text.data();
        size_t n = text.size();
        while (n > 0) {
            ssize_t w = ::write(file.fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                run.kind = SolverExit::Kind::Failed;
                run.error = errno;
                run.what = "write";
                break;
            }
            p += w;
            n -= (size_t)w;
        }
        if (run.kind == SolverExit::Kind::Ran) file.commit();
    }

    if (run.kind == SolverExit::Kind::Failed) {
        explain("c The solver run failed (%s: %s)\n", run.what, strerror(run.error));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    if (!verdict.found) {
        explain("c %s\n", verdict.reason.c_str());
        fatal(stderr, ExitStatus::BadInput, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    return verdict.optimum;
}

}  // namespace Minisat
