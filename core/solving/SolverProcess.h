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
//
// Containment of everything a solver starts: the program is the child
// subreaper of its descendants (prctl PR_SET_CHILD_SUBREAPER), so that
// processes the solver leaves behind, in any process group or session, are
// reparented to it rather than to init; whenever a solver run ends (normally,
// by failure, by the time limit or by an interrupt) every remaining
// descendant, found by its parent chain in /proc, gets SIGTERM, a grace
// period, then SIGKILL, and is reaped.  For the one ending the program does
// not control, its own SIGKILL, the solver has a parent-death signal
// (SIGKILL); descendants of the solver are then reparented to init and
// outlive the program: the one remaining limit.
//
// Starting and watching a run are in SolverProcess.cc, ending what is left
// (the /proc walk and the signal handlers) in SolverTeardown.cc.
#ifndef vantrel_core_SolverProcess_h
#define vantrel_core_SolverProcess_h

#include <signal.h>

#include <string>

#include "core/solving/SolverOutput.h"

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
    int killedBy = 0;    // the signal that killed the solver, 0 if it exited
    int exitStatus = 0;  // the solver's exit status when it exited
    int error = 0;
    const char* what = "";
    // What the solver wrote on its standard error, when it was captured:
    // the last maxErrorBytes bytes.
    std::string errors;
    static constexpr size_t maxErrorBytes = 4096;
};

// Runs `solver` with the single argument `arg` (standard input /dev/null,
// standard error inherited, or with `captureErrors` read into `errors`),
// filters its standard output through `out` and keeps the result-file bytes
// in `costs`.  Waits for the solver to end, then
// ends every descendant left (helpers it did not wait for, in its group or
// not; their open copies of the output do not keep the run waiting).  With
// `timeoutSeconds` > 0, a solver still running that long after its start is
// stopped with its whole process group and every descendant (SIGTERM, then
// SIGKILL after `graceSeconds`) and the run is TimedOut.
constexpr int graceSeconds = 1;
SolverExit runSolver(const std::string& solver, const std::string& arg, SolverOutputFilter& out, CostRing& costs,
                     int timeoutSeconds = 0, bool captureErrors = false);

// Ends every descendant of the program: SIGTERM, up to graceSeconds for them
// to end, then SIGKILL until none is left, and reaps them.  Found through
// /proc by parent chains.  Async-signal-safe.
void endDescendants();

// A library call leaves alone the children its caller already has: they
// and their descendants are out of the walk of endDescendants until
// clearExemptChildren.
void exemptPresentChildren();
void clearExemptChildren();

// A library call that may start no process at all (the engine solves in
// the process) walks /proc only when it starts one: beginContainedCall at
// its start; the first process started lists the caller's children then
// (exemptPresentChildren); until one is started, endSolverGroup has
// nothing of the call to end and walks nothing.  endContainedCall at its
// end says whether a process was started.
void beginContainedCall();
bool endContainedCall();
// Called before every process the program starts.
void noteProcessStart();

// Ends the process group of a running solver, if there is one, and every
// descendant of the program: SIGTERM, up to graceSeconds for them to end,
// then SIGKILL to whatever is left.  Async-signal-safe, for handlers and
// fatal exits.
void endSolverGroup();

// Makes the program the subreaper of its descendants and installs the
// handlers that end the solver's group and every descendant with the
// program, and remove the temporary output files: SIGINT and SIGXCPU end the
// program with status SolverOrInterrupt; SIGTERM, SIGHUP, SIGPIPE and the
// other ending signals (utils/EndingSignals.h) end it by the same signal, as
// they would by default, unless the program started with them ignored.
void installSolverTeardown();

}  // namespace Minisat

#endif
