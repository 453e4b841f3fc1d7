#include "core/solving/CallContainment.h"

#include <sys/prctl.h>

#include <atomic>

#include "core/run/OutputFiles.h"
#include "core/solving/SolverProcess.h"

namespace Minisat {

// From SIGQUIT on, the other ending signals: held only when the caller
// leaves them at their default action (a handler of the caller's, such as
// a traceback dump on SIGUSR1, does not end the solver).
static constexpr int handled[] = {SIGINT,  SIGXCPU, SIGTERM, SIGHUP,    SIGPIPE, SIGXFSZ, SIGQUIT,
                                  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO};
static constexpr int firstAtDefaultOnly = 6;
static constexpr int nbHandled = sizeof handled / sizeof handled[0];
static struct sigaction callerAction[nbHandled];
static volatile sig_atomic_t interruptSeen = 0;
static std::atomic<unsigned> interruptCount{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

static void interruptCall(int sig) {
    interruptSeen = sig;
    interruptCount.fetch_add(1);
    endSolverGroup();
}

// The solver's group and the descendants end; the caller's disposition of
// the signal then applies, as if the call had not held it.
static void forwardToCaller(int sig) {
    endSolverGroup();
    removeTemporaries();
    for (int i = 0; i < nbHandled; ++i)
        if (handled[i] == sig) {
            // The default disposition ends the process: the call's private
            // folder goes with it.  A handler of the caller's lets the call
            // go on, and the call removes its folder as it ends.
            const struct sigaction& caller = callerAction[i];
            if (!(caller.sa_flags & SA_SIGINFO) && caller.sa_handler == SIG_DFL) removeTemporaryFolder();
            sigaction(sig, &caller, nullptr);
        }
    raise(sig);
}

static int callerSubreaper = 0;

CallContainment::CallContainment() {
    interruptSeen = 0;
    beginContainedCall();
    prctl(PR_GET_CHILD_SUBREAPER, &callerSubreaper);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (int i = 0; i < nbHandled; ++i) {
        struct sigaction action = {};
        sigemptyset(&action.sa_mask);
        const int sig = handled[i];
        const bool forwarded = sig != SIGXFSZ && sig != SIGINT && sig != SIGXCPU;
        sigaction(sig, nullptr, &callerAction[i]);
        // A signal the caller ignores (SIGPIPE in an interpreter, SIGHUP
        // under nohup) stays ignored: forwarded, it would do nothing, and
        // the solver must not end for it.
        if (forwarded && !(callerAction[i].sa_flags & SA_SIGINFO) && callerAction[i].sa_handler == SIG_IGN) continue;
        if (i >= firstAtDefaultOnly &&
            ((callerAction[i].sa_flags & SA_SIGINFO) || callerAction[i].sa_handler != SIG_DFL))
            continue;
        action.sa_handler = sig == SIGXFSZ ? SIG_IGN : forwarded ? forwardToCaller : interruptCall;
        sigaction(sig, &action, nullptr);
    }
}

CallContainment::~CallContainment() {
    endSolverGroup();
    for (int i = 0; i < nbHandled; ++i) sigaction(handled[i], &callerAction[i], nullptr);
    prctl(PR_SET_CHILD_SUBREAPER, callerSubreaper);
    endContainedCall();
    clearExemptChildren();
}

bool CallContainment::interrupted() { return interruptSeen != 0; }

int CallContainment::interruptSignal() { return interruptSeen; }

unsigned CallContainment::interruptions() { return interruptCount.load(); }

}  // namespace Minisat
