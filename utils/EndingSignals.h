// The signals that end a process by their default action and that a run
// turns into its cleanup (the solver's processes ended, the temporary files
// and the lock file removed) before it ends by the same signal, as it would
// have without the cleanup.
//
// They are SIGHUP, SIGTERM, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGIO, SIGSTKFLT, SIGPWR and the real-time signals
// SIGRTMIN .. SIGRTMAX.  SIGQUIT dumps core by default and still does after
// the cleanup.  Not among them: SIGINT and SIGXCPU, an interrupt of the
// merging run with a status of its own; SIGXFSZ, which the program ignores;
// the faults of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGSYS, SIGTRAP), whose core shows the state untouched, the
// solver then dying by its parent-death signal; SIGKILL and SIGSTOP, which
// cannot be caught.
//
// A signal that the program finds ignored when it starts (nohup, a
// background job of a shell) stays ignored: the caller asked for it.
#ifndef vantrel_utils_EndingSignals_h
#define vantrel_utils_EndingSignals_h

namespace Minisat {

// Enough room for every ending signal.
constexpr int maxEndingSignals = 64;

// Writes the ending signals into `signals` (room for maxEndingSignals);
// returns how many.  Only plain code: a vfork child may call it.
int endingSignals(int* signals);

// Installs `handler` for each ending signal that has its default action.
void catchEndingSignals(void (*handler)(int));

}  // namespace Minisat

#endif
