// The processes of the portfolio and the sharing of their bounds.  The pids
// and pipes of the set-ups are in fixed static tables, so that the signal
// handlers can end them with async-signal-safe calls only.
#include "portfolio/Portfolio.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "portfolio/SetUpOutput.h"

namespace portfolio {

// ---------------------------------------------------------------------------
// Output

static void writeAll(const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(1, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // a closed output ends the portfolio by SIGPIPE
        data += w;
        n -= (size_t)w;
    }
}

void printLine(const std::string& line) {
    std::string text = line + "\n";
    writeAll(text.data(), text.size());
}

void printComment(const std::string& text) { printLine("c clasp-maxsat: " + text); }

// ---------------------------------------------------------------------------
// The set-ups' processes, for the handlers

static volatile sig_atomic_t nbStarted = 0;
static pid_t startedPid[maxSetUps];
static int startedFd[maxSetUps];
static int startedIn[maxSetUps];  // the bounds sent to its standard input, -1 for none
static volatile sig_atomic_t startedReaped[maxSetUps];

static const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

static void blockEndings(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endingSignals) sigaddset(&set, sig);
    sigprocmask(how, &set, nullptr);
}

static void signalGroup(int i, int sig) {
    kill(-startedPid[i], sig);
    kill(startedPid[i], sig);  // in case it has not made its session yet
}

// Whether set-up i has not exited; it stays unreaped either way.
static bool stillRunning(int i) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    if (waitid(P_PID, (id_t)startedPid[i], &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

// Ends every set-up started: async-signal-safe.  `gently`: SIGTERM first
// and up to graceSeconds to end (when the portfolio itself is ended, so
// that the set-ups may stop as they would alone); else SIGKILL at once (the
// answer is printed: what the others would print is of no use).
static void endSetUps(bool gently) {
    const int n = nbStarted;
    for (int i = 0; i < n; ++i) {
        if (startedFd[i] >= 0) {
            ::close(startedFd[i]);  // a set-up still writing gets SIGPIPE
            startedFd[i] = -1;
        }
        if (startedIn[i] >= 0) {
            ::close(startedIn[i]);
            startedIn[i] = -1;
        }
    }
    for (int i = 0; i < n && gently; ++i)
        if (!startedReaped[i]) signalGroup(i, SIGTERM);
    const timespec tick = {0, 5 * 1000 * 1000};
    for (int round = 0; gently && round < graceSeconds * 200; ++round) {
        bool any = false;
        for (int i = 0; i < n && !any; ++i) any = !startedReaped[i] && stillRunning(i);
        if (!any) break;
        nanosleep(&tick, nullptr);
    }
    for (int i = 0; i < n; ++i)
        if (!startedReaped[i]) {
            signalGroup(i, SIGKILL);
            while (waitpid(startedPid[i], nullptr, 0) < 0 && errno == EINTR) {
            }
            startedReaped[i] = 1;
        }
}

static void endBySignal(int sig) {
    endSetUps(true);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void installTeardown() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = endBySignal;
    sigemptyset(&action.sa_mask);
    for (int sig : endingSignals) sigaddset(&action.sa_mask, sig);
    for (int sig : endingSignals) sigaction(sig, &action, nullptr);
}

// Starts `setUp` on `wcnf` as entry nbStarted of the tables; returns "" or
// why it could not start.
static std::string start(const SetUp& setUp, const std::string& wcnf) {
    std::vector<std::string> words = setUp.argv;
    words.push_back(wcnf);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int out[2], failure[2], bounds[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return strerror(errno);
    if (pipe2(failure, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return strerror(errno);
    }
    // A socket rather than a pipe: a set-up that ended makes a send fail
    // (MSG_NOSIGNAL), not raise SIGPIPE, which would end the portfolio.
    if (setUp.takesBounds && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, bounds) != 0) {
        for (int fd : {out[0], out[1], failure[0], failure[1]}) ::close(fd);
        return strerror(errno);
    }
    const pid_t parent = getpid();
    blockEndings(SIG_BLOCK);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        for (int sig : endingSignals) signal(sig, SIG_DFL);
        blockEndings(SIG_UNBLOCK);
        int in = setUp.takesBounds ? bounds[1] : ::open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0) _exit(127);
        execvp(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = ::write(failure[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    std::string error;
    if (pid < 0) {
        error = strerror(errno);
        ::close(out[0]);
    } else {
        const int i = nbStarted;
        startedPid[i] = pid;
        startedFd[i] = out[0];
        startedIn[i] = bounds[0];
        bounds[0] = -1;
        startedReaped[i] = 0;
        nbStarted = i + 1;
    }
    blockEndings(SIG_UNBLOCK);
    ::close(out[1]);
    ::close(failure[1]);
    for (int fd : bounds)
        if (fd >= 0) ::close(fd);
    int e = 0;
    ssize_t n;
    while ((n = ::read(failure[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    ::close(failure[0]);
    if (pid > 0 && n == (ssize_t)sizeof e) error = strerror(e);
    return error;
}

// ---------------------------------------------------------------------------
// Sharing the bounds

namespace {

struct Run {
    std::string name;
    int slot = -1;  // entry of the tables
    bool open = true;
    SetUpOutput out;
};

class Bounds {
   public:
    // Takes what `run` printed so far; prints the bounds that improved.
    // True when the best cost did.
    bool take(const Run& run) {
        bool better = false;
        if (run.out.hasCost() && (!costSeen || run.out.cost() < cost)) {
            better = true;
            costSeen = true;
            cost = run.out.cost();
            costModel = run.out.modelOfCost();
            costBy = run.name;
            printLine("o " + std::to_string(cost));
        }
        if (run.out.hasLower() && (!lowerSeen || run.out.lower() > lower)) {
            lowerSeen = true;
            lower = run.out.lower();
            lowerBy = run.name;
            printLine("c LB " + std::to_string(lower));
        }
        return better;
    }

    int64_t best() const { return cost; }

    bool meet() const { return costSeen && lowerSeen && cost == lower; }

    // The model of the best cost as the answer: an optimum when the bounds
    // meet, else the best model found.
    int answer(bool optimum) const {
        if (optimum && costBy == lowerBy)
            printComment(costBy + " proved the optimum " + std::to_string(cost));
        else if (optimum)
            printComment("optimum " + std::to_string(cost) + ": the cost of a model of " + costBy +
                         " meets the lower bound proved by " + lowerBy);
        else
            printComment("no set-up proved an optimum; the best cost found is " + std::to_string(cost) + ", by " +
                         costBy);
        writeAll(costModel.data(), costModel.size());
        printLine("o " + std::to_string(cost));
        printLine(optimum ? "s OPTIMUM FOUND" : "s SATISFIABLE");
        return optimum ? 30 : 10;
    }

    bool hasCost() const { return costSeen; }

   private:
    bool costSeen = false, lowerSeen = false;
    int64_t cost = 0, lower = 0;
    std::string costModel, costBy, lowerBy;
};

// The answer of `run`, which answered().
int answerOf(const Run& run) {
    const std::string& status = run.out.status();
    if (status == "s OPTIMUM FOUND")
        printComment(run.name + " proved the optimum " + (run.out.hasCost() ? std::to_string(run.out.cost()) : "0"));
    else if (status == "s UNSATISFIABLE")
        printComment(run.name + " proved that the hard clauses have no model");
    else
        printComment(run.name + " found a model and no cost to minimise");
    const std::string& model = run.out.lastModel();
    writeAll(model.data(), model.size());
    if (run.out.hasCost()) printLine("o " + std::to_string(run.out.cost()));
    printLine(status);
    return status == "s OPTIMUM FOUND" ? 30 : status == "s UNSATISFIABLE" ? 20 : 10;
}

// The best cost, `found` by a run, to every other run that takes bounds; a
// run that cannot take it now (ended, or its input full) goes without.
void sendBest(const std::vector<Run>& runs, const Run& found, int64_t cost) {
    const std::string line = "o " + std::to_string(cost) + "\n";
    for (const Run& r : runs)
        if (&r != &found && r.open && startedIn[r.slot] >= 0) {
            const ssize_t sent = send(startedIn[r.slot], line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            (void)sent;
        }
}

// Reads the set-ups until an answer; returns the exit status, or
// `unanswered` as runPortfolio says.
int share(std::vector<Run>& runs, int unanswered) {
    Bounds bounds;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Run*> polled;
        for (Run& r : runs)
            if (r.open) {
                fds.push_back({startedFd[r.slot], POLLIN, 0});
                polled.push_back(&r);
            }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].revents == 0) continue;
            Run& run = *polled[k];
            ssize_t n = ::read(fds[k].fd, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n > 0) {
                run.out.feed(buffer.data(), (size_t)n);
                if (bounds.take(run)) sendBest(runs, run, bounds.best());
                if (bounds.meet()) return bounds.answer(true);
                continue;
            }
            run.out.finish();
            run.open = false;
            ::close(startedFd[run.slot]);
            startedFd[run.slot] = -1;
            bounds.take(run);
            if (run.out.answered()) return answerOf(run);
            if (bounds.meet()) return bounds.answer(true);
            const std::string& status = run.out.status();
            printComment(run.name + " ended without an answer (" + (status.empty() ? "no status line" : status) + ")");
        }
    }
    if (bounds.hasCost()) return bounds.answer(false);
    if (unanswered != 1) return unanswered;
    printComment("no set-up answered");
    printLine("s UNKNOWN");
    return 1;
}

}  // namespace

int runPortfolio(const std::vector<SetUp>& setUps, const std::string& wcnf, int unanswered) {
    std::vector<Run> runs;
    for (const SetUp& s : setUps) {
        if (nbStarted == maxSetUps) break;
        std::string error = start(s, wcnf);
        std::string command;
        for (const std::string& w : s.argv) command += (command.empty() ? "" : " ") + w;
        if (!error.empty()) {
            printComment("cannot run " + s.name + " (" + command + "): " + error);
            continue;
        }
        Run run;
        run.name = s.name;
        run.slot = nbStarted - 1;
        runs.push_back(std::move(run));
    }
    int status = share(runs, unanswered);
    blockEndings(SIG_BLOCK);
    endSetUps(false);
    blockEndings(SIG_UNBLOCK);
    return status;
}

}  // namespace portfolio
