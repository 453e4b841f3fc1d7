// Ending the solver with the program.  The program is the subreaper of its
// descendants, so whatever the solver started, even in another process group
// or session, stays below the program; at the end of every solver run, and
// from the signal handlers, each descendant gets SIGTERM, a grace period, then
// SIGKILL until none is left.  The solver itself dies with the program by
// its parent-death signal (set where it is started).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "core/run/OutputFiles.h"
#include "core/solving/SolverProcess.h"
#include "utils/EndingSignals.h"
#include "utils/Fatal.h"

namespace Minisat {

// Descendants, found in /proc: every process whose chain of parents leads
// to the program.  Only system calls and fixed-size static tables, so that
// a signal handler may run it (a handler that interrupts the walk of the
// program ends the process after its own walk).

static constexpr int maxProcesses = 1 << 15;
static pid_t procPid[maxProcesses], procParent[maxProcesses];
static char procLive[maxProcesses], procMark[maxProcesses];
static int procCount = 0, procZombies = 0;

// Children of the program that are not the solver's business: those a
// library caller had before its call.  They and their descendants are left
// alone.
static pid_t exemptPid[maxProcesses];
static int exemptCount = 0;

static bool exemptAll = false;  // while the exempt children are listed

static bool exempt(pid_t pid) {
    if (exemptAll) return true;
    for (int i = 0; i < exemptCount; ++i)
        if (exemptPid[i] == pid) return true;
    return false;
}

// "PID (COMM) STATE PPID ...": COMM may hold anything, ')' included, so the
// fields are read after the last ')'.
static bool readStat(const char* pidText, pid_t& parent, bool& live) {
    char path[64] = "/proc/";
    size_t k = strlen(path);
    for (const char* p = pidText; *p && k < sizeof path - 6; ++p) path[k++] = *p;
    memcpy(path + k, "/stat", 6);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = 0;
    char* close = nullptr;
    for (char* p = buf; *p; ++p)
        if (*p == ')') close = p;
    if (close == nullptr || close[1] != ' ' || close[2] == 0 || close[3] != ' ') return false;
    char state = close[2];
    live = state != 'Z' && state != 'X' && state != 'x';
    long v = 0;
    for (char* p = close + 4; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
    parent = (pid_t)v;
    return true;
}

struct LinuxDirent64 {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Marks the descendants of the program; returns how many are alive.
static int markDescendants() {
    int fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int count = 0;
    alignas(8) char buf[8192];
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            LinuxDirent64* d = reinterpret_cast<LinuxDirent64*>(buf + off);
            off += d->reclen;
            if (d->name[0] < '1' || d->name[0] > '9' || count == maxProcesses) continue;
            long v = 0;
            const char* p = d->name;
            for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
            if (*p != 0) continue;
            pid_t parent;
            bool live;
            if (!readStat(d->name, parent, live)) continue;
            procPid[count] = (pid_t)v;
            procParent[count] = parent;
            procLive[count] = live;
            procMark[count] = 0;
            ++count;
        }
    }
    ::close(fd);
    const pid_t self = getpid();
    for (bool grown = true; grown;) {
        grown = false;
        for (int i = 0; i < count; ++i) {
            if (procMark[i]) continue;
            bool below = procParent[i] == self && !exempt(procPid[i]);
            for (int j = 0; !below && j < count; ++j) below = procMark[j] && procPid[j] == procParent[i];
            if (below) procMark[i] = grown = true;
        }
    }
    procCount = count;
    int live = 0;
    procZombies = 0;
    for (int i = 0; i < count; ++i) {
        live += procMark[i] && procLive[i];
        procZombies += procMark[i] && !procLive[i];
    }
    // Ended children (the solver's orphans are reparented to the program,
    // their subreaper) are reaped, the running solver excepted: its status
    // is read by the run.
    for (int i = 0; i < count; ++i)
        if (procMark[i] && !procLive[i] && procParent[i] == self && procPid[i] != (pid_t)runningSolver)
            waitpid(procPid[i], nullptr, WNOHANG);
    return live;
}

// Sends `sig` to every live descendant found; returns how many there were.
static int signalDescendants(int sig) {
    int live = markDescendants();
    for (int i = 0; live > 0 && i < procCount; ++i)
        if (procMark[i] && procLive[i]) kill(procPid[i], sig);
    return live;
}

void exemptPresentChildren() {
    // Nothing is marked, so nothing is reaped: a caller's ended child keeps
    // its status for the caller.
    exemptAll = true;
    markDescendants();
    exemptAll = false;
    exemptCount = 0;
    for (int i = 0; i < procCount; ++i)
        if (procParent[i] == getpid()) exemptPid[exemptCount++] = procPid[i];
}

void clearExemptChildren() { exemptCount = 0; }

static volatile sig_atomic_t callContained = 0, callStartedProcess = 0;

void beginContainedCall() {
    callStartedProcess = 0;
    callContained = 1;
}

bool endContainedCall() {
    const bool started = callStartedProcess != 0;
    callContained = 0;
    callStartedProcess = 0;
    return started;
}

void noteProcessStart() {
    if (callContained && !callStartedProcess) exemptPresentChildren();
    callStartedProcess = 1;
}

void endDescendants() {
    const timespec tick = {0, 10 * 1000 * 1000};
    if (signalDescendants(SIGTERM) == 0) return;
    for (int i = 0; i < graceSeconds * 100; ++i) {
        nanosleep(&tick, nullptr);
        if (markDescendants() == 0) break;
    }
    // SIGKILL until none is left: a process forked between two rounds is
    // found by the next one.
    for (int round = 0; round < 500 && signalDescendants(SIGKILL) > 0; ++round) nanosleep(&tick, nullptr);
    // The last ones are reaped as they come to the program, parent after
    // child.
    for (int round = 0; round < 100 && markDescendants() == 0 && procZombies > 0; ++round) nanosleep(&tick, nullptr);
}

// A solver that ignores SIGTERM does not outlive the program either.  Only
// kill, waitpid, nanosleep and the /proc walk: safe in a signal handler.
void endSolverGroup() {
    if (callContained && !callStartedProcess) return;
    pid_t solver = runningSolver;
    if (solver > 0) kill(-solver, SIGTERM);
    endDescendants();
    if (solver > 0) kill(-solver, SIGKILL);
}

// SIGINT and SIGXCPU: the solver's group ends with the program, status 2.
static void SIGINT_interrupt(int) {
    endSolverGroup();
    removeTemporaries();
    _exit(static_cast<int>(ExitStatus::SolverOrInterrupt));
}

// SIGTERM, SIGHUP, SIGPIPE and every other ending signal keep their meaning,
// the process ends by the signal, but they take the solver along instead of
// leaving it running.
static void forwardTermination(int sig) {
    endSolverGroup();
    removeTemporaries();
    signal(sig, SIG_DFL);
    raise(sig);
}

void installSolverTeardown() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    signal(SIGINT, SIGINT_interrupt);
    signal(SIGXCPU, SIGINT_interrupt);
    // SIGPIPE among them: standard output read by a pipe that closed.
    catchEndingSignals(forwardTermination);
}

}  // namespace Minisat
