// Containment of the solver runs of one library call.  For the length of the
// call the process is the subreaper of its descendants and holds the
// handlers that end the solver's group and every descendant: SIGINT and
// SIGXCPU end them and mark the call interrupted (the call then throws
// instead of the process ending); SIGTERM, SIGHUP and SIGPIPE end them and
// go on to the caller's own disposition (its default: the call's private
// folder is removed first, see recordTemporaryFolder), unless the caller
// ignores them (then they stay ignored and end nothing); so do SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF and SIGIO, when the caller
// leaves them at their default action.  SIGXFSZ is ignored, so that a
// file-size limit fails a write instead of killing the caller.  When the
// call ends, every descendant left is ended and the caller's handlers and
// subreaper setting are put back.
#ifndef vantrel_core_CallContainment_h
#define vantrel_core_CallContainment_h

#include <signal.h>

namespace Minisat {

class CallContainment {
   public:
    CallContainment();
    ~CallContainment();
    CallContainment(const CallContainment&) = delete;
    CallContainment& operator=(const CallContainment&) = delete;
    // Whether SIGINT or SIGXCPU came during the last call (read after it too),
    // and which (0: none).
    static bool interrupted();
    static int interruptSignal();
    // How many interrupts came during calls since the process started: a
    // call that was waiting for another when one came is interrupted too.
    static unsigned interruptions();
};

}  // namespace Minisat

#endif
