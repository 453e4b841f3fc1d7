// The solver's processes: start the program without a shell in a process
// group of its own, stream its standard output through the filter into the
// result file, wait for it under an optional deadline, stop its whole group,
// and, from the signal handlers, end that group with the program.  While a
// solver runs its pid is in `runningSolver`, and only then.
#include "core/SolverProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "utils/Fatal.h"

extern char** environ;

namespace Minisat {

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a pid must fit in a sig_atomic_t");

volatile sig_atomic_t runningSolver = 0;

// ---------------------------------------------------------------------------
// Running the solver

static bool writeAll(int fd, const std::string& s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

// Reaps the solver `pid`, which has ended, after killing what is left of its
// process group: helpers it started and did not wait for would otherwise
// outlive the program.  Until the solver is reaped its pid cannot be reused,
// so the group id still names its group only.
static int reapEnded(pid_t pid) {
    kill(-pid, SIGKILL);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    runningSolver = 0;
    return WIFSIGNALED(st) ? WTERMSIG(st) : 0;
}

// Whether the solver has ended; it is not reaped.
static bool hasEnded(pid_t pid) {
    siginfo_t info;
    info.si_pid = 0;
    int rc;
    while ((rc = waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    return rc < 0 || info.si_pid == pid;  // ECHILD: nothing left to wait for
}

static int waitFor(pid_t pid) {
    siginfo_t info;
    while (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    return reapEnded(pid);
}

// Starts the solver in a process group of its own, its standard output on
// `outFd`.  The interrupt signals stay blocked from the start until its pid is
// recorded, so that an interrupt never leaves an unrecorded solver behind.
static int spawnSolver(const std::string& solver, const std::string& arg, int outFd, pid_t& pid) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // The solver starts with the default actions, SIGXFSZ included, which
    // the program ignores.
    for (int s : {SIGINT, SIGXCPU, SIGPIPE, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    sigset_t interrupts, old;
    sigemptyset(&interrupts);
    for (int s : {SIGINT, SIGXCPU, SIGTERM, SIGHUP}) sigaddset(&interrupts, s);
    sigprocmask(SIG_BLOCK, &interrupts, &old);
    char* argv[] = {const_cast<char*>(solver.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    int rc = posix_spawnp(&pid, solver.c_str(), &fa, &attr, argv, environ);
    if (rc == 0) runningSolver = pid;
    sigprocmask(SIG_SETMASK, &old, nullptr);

    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

// Milliseconds left until `deadline` (CLOCK_MONOTONIC), 0 once it has passed.
static int millisecondsLeft(const timespec& deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t ms = (int64_t)(deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    if (ms <= 0) return 0;
    return ms > INT32_MAX ? INT32_MAX : (int)ms;
}

static timespec deadlineAfter(int seconds) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += seconds;
    return t;
}

static timespec deadlineAfterMs(int ms) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_nsec += (long)(ms % 1000) * 1000000;
    t.tv_sec += ms / 1000 + t.tv_nsec / 1000000000;
    t.tv_nsec %= 1000000000;
    return t;
}

static bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// How often the solver is checked for having ended while its output is open.
static constexpr int checkIntervalMs = 200;

static void pause10ms() {
    timespec t = {0, 10 * 1000 * 1000};
    nanosleep(&t, nullptr);
}

// Whether the solver `pid` ends before `deadline`; if so it is reaped and
// `killedBy` tells how it ended, as waitFor does.
static bool endsBefore(pid_t pid, const timespec& deadline, int& killedBy) {
    for (;;) {
        if (hasEnded(pid)) {
            killedBy = reapEnded(pid);
            return true;
        }
        if (millisecondsLeft(deadline) == 0) return false;
        pause10ms();
    }
}

// Stops the solver's process group: SIGTERM to the group, a grace period for
// the solver to end, then SIGKILL to whatever of the group is left.  The
// solver itself is reaped.
static void stopGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    int killedBy = 0;
    bool ended = endsBefore(pid, deadlineAfter(graceSeconds), killedBy);
    kill(-pid, SIGKILL);
    if (!ended) waitFor(pid);
}

// Waits until the solver's output has something to read, or the deadline.
// Returns 1 readable, 0 deadline passed, -1 poll failed (errno).
static int readableBefore(int fd, const timespec& deadline) {
    for (;;) {
        int ms = millisecondsLeft(deadline);
        if (ms == 0) return 0;
        pollfd p = {fd, POLLIN, 0};
        int rc = poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        if (rc > 0) return 1;
    }
}

SolverExit runSolver(const std::string& solver, const std::string& arg, SolverOutputFilter& out, int optFd,
                     int timeoutSeconds) {
    SolverExit r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.kind = SolverExit::Kind::Failed;
        r.error = errno;
        r.what = "pipe";
        return r;
    }
    pid_t pid = 0;
    int rc = spawnSolver(solver, arg, fds[1], pid);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        r.kind = rc == EAGAIN || rc == ENOMEM ? SolverExit::Kind::Failed : SolverExit::Kind::NotStarted;
        r.error = rc;
        r.what = "spawn";
        return r;
    }
    const bool limited = timeoutSeconds > 0;
    const timespec deadline = limited ? deadlineAfter(timeoutSeconds) : timespec{0, 0};

    std::vector<char> buf(1 << 16);
    std::string opt;
    // Every checkIntervalMs: has the solver itself ended while helpers it
    // left behind keep its output open?  They are killed, which closes the
    // output; if it still stays open and silent, reading stops.
    timespec nextCheck = deadlineAfterMs(checkIntervalMs);
    bool leftoversKilled = false;
    for (;;) {
        bool deadlineFirst = limited && before(deadline, nextCheck);
        int ready = readableBefore(fds[0], deadlineFirst ? deadline : nextCheck);
        if (ready >= 0 && millisecondsLeft(nextCheck) == 0) {
            nextCheck = deadlineAfterMs(checkIntervalMs);
            if (hasEnded(pid)) {
                if (leftoversKilled && ready == 0) break;
                kill(-pid, SIGKILL);
                leftoversKilled = true;
            }
        }
        if (ready == 0 && !deadlineFirst) continue;
        if (ready == 0) {
            ::close(fds[0]);
            stopGroup(pid);
            r.kind = SolverExit::Kind::TimedOut;
            return r;
        }
        ssize_t n = ready < 0 ? -1 : ::read(fds[0], buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n > 0) {
            out.feed(buf.data(), (size_t)n, opt);
            if (writeAll(optFd, opt)) {
                opt.clear();
                continue;
            }
        }
        // Reading the pipe or writing the result file failed: stop the solver.
        r.kind = SolverExit::Kind::Failed;
        r.error = errno;
        r.what = ready < 0 ? "poll" : n < 0 ? "read" : "write";
        ::close(fds[0]);
        stopGroup(pid);
        return r;
    }
    ::close(fds[0]);
    out.finish(opt);
    bool written = writeAll(optFd, opt);
    int err = errno;
    // A solver that closed its output may still run: the limit holds until
    // it ends.
    if (!limited) {
        r.killedBy = waitFor(pid);
    } else if (!endsBefore(pid, deadline, r.killedBy)) {
        stopGroup(pid);
        r.kind = SolverExit::Kind::TimedOut;
        return r;
    }
    if (!written) {
        r.kind = SolverExit::Kind::Failed;
        r.error = err;
        r.what = "write";
    }
    return r;
}

// ---------------------------------------------------------------------------
// Teardown with the program

// A solver that ignores SIGTERM does not outlive the program either.  Only
// kill, waitpid and nanosleep: safe in a signal handler.
void endSolverGroup() {
    pid_t solver = runningSolver;
    if (solver <= 0) return;
    kill(-solver, SIGTERM);
    const timespec tick = {0, 10 * 1000 * 1000};
    for (int i = 0; i < graceSeconds * 100 && waitpid(solver, nullptr, WNOHANG) == 0; ++i) nanosleep(&tick, nullptr);
    kill(-solver, SIGKILL);
}

// SIGINT and SIGXCPU: the solver's group ends with the program, status 2.
static void SIGINT_interrupt(int) {
    endSolverGroup();
    _exit(static_cast<int>(ExitStatus::SolverOrInterrupt));
}

// SIGTERM, SIGHUP and SIGPIPE keep their meaning, the process ends by the
// signal, but they take the solver along instead of leaving it running.
static void forwardTermination(int sig) {
    endSolverGroup();
    signal(sig, SIG_DFL);
    raise(sig);
}

void installSolverTeardown() {
    signal(SIGINT, SIGINT_interrupt);
    signal(SIGXCPU, SIGINT_interrupt);
    signal(SIGTERM, forwardTermination);
    signal(SIGHUP, forwardTermination);
    signal(SIGPIPE, forwardTermination);  // standard output read by a pipe that closed
}

}  // namespace Minisat
