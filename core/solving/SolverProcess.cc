// The solver's processes: start the program without a shell in a process
// group of its own, with a parent-death signal, stream its standard output
// through the filter into the bounded result lines, wait for it under an
// optional deadline, stop its whole group and every descendant left, and,
// from the signal handlers, end them with the program.  While a solver runs
// its pid is in `runningSolver`, and only then.
#include "core/solving/SolverProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/run/OutputFiles.h"
#include "utils/EndingSignals.h"
#include "utils/Fatal.h"

extern char** environ;

namespace Minisat {

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a pid must fit in a sig_atomic_t");

volatile sig_atomic_t runningSolver = 0;

// ---------------------------------------------------------------------------
// Running the solver

// Reaps the solver `pid`, which has ended, after killing what is left of its
// process group: helpers it started and did not wait for would otherwise
// outlive the program.  Until the solver is reaped its pid cannot be reused,
// so the group id still names its group only.  Returns the wait status.
static int reapEnded(pid_t pid) {
    kill(-pid, SIGKILL);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    runningSolver = 0;
    return st;
}

static void noteEnding(SolverExit& r, int st) {
    r.killedBy = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    r.exitStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 0;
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

// What the child of spawnSolver needs, all prepared by the parent.
struct ChildPlan {
    const char* const* places;
    size_t nbPlaces;
    char** argv;
    int devNull, outFd, errFd;
    int stderrFd;  // the solver's standard error, -1 to inherit it
    pid_t parent;
};

// The child between vfork and the solver: system calls only.
[[noreturn]] __attribute__((noinline)) static void startInChild(const ChildPlan& plan) {
    // The solver starts with the default actions, SIGXFSZ included,
    // which the program ignores; an ending signal the program was started
    // with ignored stays ignored.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int s : {SIGINT, SIGXCPU, SIGXFSZ}) sigaction(s, &dfl, nullptr);
    int ending[maxEndingSignals];
    for (int i = 0, n = endingSignals(ending); i < n; ++i) {
        struct sigaction now;
        if (sigaction(ending[i], nullptr, &now) == 0 && ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_IGN))
            sigaction(ending[i], &dfl, nullptr);
    }
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != plan.parent) _exit(127);  // the program is already gone
    dup2(plan.devNull, 0);
    dup2(plan.outFd, 1);
    if (plan.stderrFd >= 0) dup2(plan.stderrFd, 2);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // As execvp: a missing file or folder lets the search go on, a
    // file found but not executable is remembered (EACCES), any other
    // failure ends it.
    int err = ENOENT;
    bool denied = false;
    for (size_t i = 0; i < plan.nbPlaces; ++i) {
        execve(plan.places[i], plan.argv, environ);
        err = errno;
        if (err == EACCES) {
            denied = true;
            continue;
        }
        if (err != ENOENT && err != ENOTDIR && err != ESTALE && err != ENODEV && err != ETIMEDOUT) break;
    }
    if (denied && (err == ENOENT || err == ENOTDIR || err == ESTALE || err == ENODEV || err == ETIMEDOUT)) err = EACCES;
    ssize_t w = write(plan.errFd, &err, sizeof err);
    (void)w;
    _exit(127);
}

// Starts the solver in a process group of its own, its standard output on
// `outFd`, with SIGKILL as its parent-death signal.  vfork: the child shares
// the program's memory (no copy of a large clause set) and makes only system
// calls until it executes the solver; an exec failure comes back through a
// close-on-exec pipe.  Every signal stays blocked from before the child
// exists until its pid is recorded, so that an interrupt never leaves an
// unrecorded solver behind, and no handler of the program runs in the child.
static int spawnSolver(const std::string& solver, const std::string& arg, int outFd, int stderrFd, pid_t& pid) {
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) return errno;
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0) {
        int err = errno;
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return err;
    }
    char* argv[] = {const_cast<char*>(solver.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    // The places to try, found before the child exists (it must not
    // allocate): the name itself when it holds a '/', else each folder of
    // PATH.  Unlike execvp, a file that is no program is not handed to the
    // shell.
    std::vector<std::string> places;
    if (solver.find('/') != std::string::npos) {
        places.push_back(solver);
    } else {
        const char* path = getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/local/bin:/bin:/usr/bin";
        size_t from = 0;
        for (;;) {
            size_t colon = folders.find(':', from);
            std::string folder = folders.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
            places.push_back((folder.empty() ? std::string(".") : folder) + "/" + solver);
            if (colon == std::string::npos) break;
            from = colon + 1;
        }
    }
    std::vector<const char*> placeNames;
    for (const std::string& p : places) placeNames.push_back(p.c_str());
    const ChildPlan plan = {placeNames.data(), placeNames.size(), argv, devNull, outFd, errPipe[1], stderrFd, getpid()};
    noteProcessStart();
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    pid_t child = vfork();
    if (child == 0) startInChild(plan);
    int forkError = errno;
    if (child > 0) runningSolver = child;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    ::close(errPipe[1]);
    ::close(devNull);
    if (child < 0) {
        ::close(errPipe[0]);
        return forkError;
    }
    int execError = 0;
    ssize_t n;
    while ((n = ::read(errPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(errPipe[0]);
    if (n == (ssize_t)sizeof execError) {
        reapEnded(child);
        return execError;
    }
    pid = child;
    return 0;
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

// The solver's standard error, when it is captured: read as it comes (a
// solver blocked on a full pipe would never end), its last bytes kept.
struct ErrorCapture {
    int fd = -1;  // non-blocking read end, -1 once closed or when not captured
    std::string tail;

    // Reads what there is; closes the pipe at its end.
    void drain() {
        char buf[4096];
        while (fd >= 0) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;  // nothing more for now
            if (n <= 0) {
                ::close(fd);
                fd = -1;
                return;
            }
            tail.append(buf, (size_t)n);
            if (tail.size() > 2 * SolverExit::maxErrorBytes) tail.erase(0, tail.size() - SolverExit::maxErrorBytes);
        }
    }
    // Once every process that could write has ended.
    void finish(SolverExit& r) {
        drain();
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (tail.size() > SolverExit::maxErrorBytes) tail.erase(0, tail.size() - SolverExit::maxErrorBytes);
        r.errors = std::move(tail);
    }
};

// Whether the solver `pid` ends before `deadline`; if so it is reaped and
// `status` is its wait status, as waitFor gives.  The captured standard
// error, if any, is read meanwhile.
static bool endsBefore(pid_t pid, const timespec& deadline, int& status, ErrorCapture* errors = nullptr) {
    for (;;) {
        if (hasEnded(pid)) {
            status = reapEnded(pid);
            return true;
        }
        if (millisecondsLeft(deadline) == 0) return false;
        if (errors != nullptr) errors->drain();
        pause10ms();
    }
}

// Stops the solver's process group: SIGTERM to the group, a grace period for
// the solver to end, then SIGKILL to whatever of the group is left.  The
// solver itself is reaped; its other descendants are ended afterwards.
static void stopGroup(pid_t pid, ErrorCapture& errors) {
    kill(-pid, SIGTERM);
    int status = 0;
    bool ended = endsBefore(pid, deadlineAfter(graceSeconds), status, &errors);
    kill(-pid, SIGKILL);
    if (!ended) waitFor(pid);
}

// Waits until the solver's output has something to read, or the deadline;
// the captured standard error is read meanwhile.  Returns 1 readable, 0
// deadline passed, -1 poll failed (errno).
static int readableBefore(int fd, const timespec& deadline, ErrorCapture& errors) {
    for (;;) {
        int ms = millisecondsLeft(deadline);
        if (ms == 0) return 0;
        pollfd p[2] = {{fd, POLLIN, 0}, {errors.fd, POLLIN, 0}};
        int rc = poll(p, errors.fd >= 0 ? 2 : 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        if (errors.fd >= 0 && p[1].revents != 0) errors.drain();
        if (p[0].revents != 0) return 1;
    }
}

// Every way out of a solver run ends the descendants it left; then nothing
// writes on the captured standard error any more.
static SolverExit ended(SolverExit r, ErrorCapture& errors) {
    endDescendants();
    errors.finish(r);
    return r;
}

SolverExit runSolver(const std::string& solver, const std::string& arg, SolverOutputFilter& out, CostRing& costs,
                     int timeoutSeconds, bool captureErrors) {
    SolverExit r;
    int fds[2], errFds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.kind = SolverExit::Kind::Failed;
        r.error = errno;
        r.what = "pipe";
        return r;
    }
    if (captureErrors && pipe2(errFds, O_CLOEXEC) != 0) {
        r.kind = SolverExit::Kind::Failed;
        r.error = errno;
        r.what = "pipe";
        ::close(fds[0]);
        ::close(fds[1]);
        return r;
    }
    // Only the read end is non-blocking.
    if (errFds[0] >= 0) fcntl(errFds[0], F_SETFL, O_NONBLOCK);
    ErrorCapture errors;
    errors.fd = errFds[0];
    pid_t pid = 0;
    int rc = spawnSolver(solver, arg, fds[1], errFds[1], pid);
    ::close(fds[1]);
    if (errFds[1] >= 0) ::close(errFds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        if (errors.fd >= 0) ::close(errors.fd);
        r.kind = rc == EAGAIN || rc == ENOMEM ? SolverExit::Kind::Failed : SolverExit::Kind::NotStarted;
        // A folder cannot be executed: said so rather than "Permission denied".
        struct stat st;
        if (rc == EACCES && solver.find('/') != std::string::npos && stat(solver.c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode))
            rc = EISDIR;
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
        int ready = readableBefore(fds[0], deadlineFirst ? deadline : nextCheck, errors);
        if (ready >= 0 && millisecondsLeft(nextCheck) == 0) {
            nextCheck = deadlineAfterMs(checkIntervalMs);
            if (hasEnded(pid)) {
                if (leftoversKilled && ready == 0) break;
                kill(-pid, SIGKILL);
                endDescendants();
                leftoversKilled = true;
            }
        }
        if (ready == 0 && !deadlineFirst) continue;
        if (ready == 0) {
            ::close(fds[0]);
            stopGroup(pid, errors);
            r.kind = SolverExit::Kind::TimedOut;
            return ended(r, errors);
        }
        ssize_t n = ready < 0 ? -1 : ::read(fds[0], buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n > 0) {
            out.feed(buf.data(), (size_t)n, opt);
            costs.add(opt);
            opt.clear();
            continue;
        }
        // Reading the pipe failed: stop the solver.
        r.kind = SolverExit::Kind::Failed;
        r.error = errno;
        r.what = ready < 0 ? "poll" : "read";
        ::close(fds[0]);
        stopGroup(pid, errors);
        return ended(r, errors);
    }
    ::close(fds[0]);
    out.finish(opt);
    costs.add(opt);
    // A solver that closed its output may still run: the limit holds until
    // it ends.
    int status = 0;
    if (!limited && errors.fd < 0) {
        status = waitFor(pid);
    } else if (!endsBefore(pid, limited ? deadline : deadlineAfter(INT32_MAX / 2), status, &errors)) {
        stopGroup(pid, errors);
        r.kind = SolverExit::Kind::TimedOut;
        return ended(r, errors);
    }
    noteEnding(r, status);
    return ended(r, errors);
}

}  // namespace Minisat
