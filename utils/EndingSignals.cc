// The list of the ending signals and their handlers.
#include "utils/EndingSignals.h"

#include <signal.h>

namespace Minisat {

int endingSignals(int* signals) {
    static constexpr int fixed[] = {
        SIGHUP,    SIGTERM, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    int n = 0;
    for (int sig : fixed) signals[n++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && n < maxEndingSignals; ++sig) signals[n++] = sig;
    return n;
}

void catchEndingSignals(void (*handler)(int)) {
    int signals[maxEndingSignals];
    const int n = endingSignals(signals);
    for (int i = 0; i < n; ++i) {
        struct sigaction now;
        if (sigaction(signals[i], nullptr, &now) != 0) continue;
        // Ignored, or with a handler of someone else's (a profiler's SIGPROF).
        if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL) continue;
        signal(signals[i], handler);
    }
}

}  // namespace Minisat
