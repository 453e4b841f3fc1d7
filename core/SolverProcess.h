// Running the external MaxSAT solver, and ending it with the program.
//
// The solver is started directly (no shell): the program named by the user
// with one argument, the WCNF file name.  Its standard output comes back
// through a pipe into a SolverOutputFilter; a time limit, when there is one,
// stops the solver's whole process group.
//
// The child runs in a process group of its own, recorded in `runningSolver`
// while it runs, so that the signal handlers installed by
// installSolverTeardown, and the out-of-memory exit, end the solver with the
// program instead of leaving it orphaned.
#ifndef vantrel_core_SolverProcess_h
#define vantrel_core_SolverProcess_h

#include <signal.h>

#include <string>

#include "core/SolverOutput.h"

namespace Minisat {

// Pid (and process group) of the solver while it runs, 0 otherwise.  Read by
// signal handlers: kill(-runningSolver, SIGTERM) ends the solver's group.
extern volatile sig_atomic_t runningSolver;

// Outcome of runSolver.
struct SolverExit {
    enum class Kind {
        Ran,         // the solver ran; killedBy says how it ended
        NotStarted,  // the program could not be executed (errno in `error`)
        Failed,      // the run could not be carried out: pipe, spawn, read or
                     // result-file write failed (errno in `error`, `what`)
        TimedOut     // the solver outlived its time limit and was stopped
    };
    Kind kind = Kind::Ran;
    int killedBy = 0;
    int error = 0;
    const char* what = "";
};

// Runs `solver` with the single argument `arg` (standard input /dev/null,
// standard error inherited), filters its standard output through `out` and
// writes the result-file bytes to `optFd`.  Waits for the solver to end, then
// kills what is left of its process group (helpers it did not wait for; their
// open copies of the output do not keep the run waiting).  The solver's exit
// status is not examined.  With `timeoutSeconds` > 0, a solver
// still running that long after its start is stopped with its whole process
// group (SIGTERM, then SIGKILL after `graceSeconds`) and the run is TimedOut.
constexpr int graceSeconds = 1;
SolverExit runSolver(const std::string& solver, const std::string& arg, SolverOutputFilter& out, int optFd,
                     int timeoutSeconds = 0);

// Ends the process group of a running solver, if there is one: SIGTERM, up
// to graceSeconds for the solver to end, then SIGKILL to whatever of the
// group is left.  Async-signal-safe, for handlers and fatal exits.
void endSolverGroup();

// Installs the handlers that end the solver's group with the program:
// SIGINT and SIGXCPU end the program with status SolverOrInterrupt; SIGTERM,
// SIGHUP and SIGPIPE end it by the same signal, as they would by default.
void installSolverTeardown();

}  // namespace Minisat

#endif
