// An interrupt while the external solver runs ends the program with status 2
// and takes the solver with it: no solver is left running behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/Support.h"

extern char** environ;

namespace {

TEST(Interrupt, EndsTheRunningSolverWithTheProgram) {
    for (int sig : {SIGINT, SIGXCPU}) {
        test::TempDir dir;
        std::string input = dir.file("in.txt"), solver = dir.file("solver.sh"), pidFile = solver + ".pid";
        test::writeFile(input, "p cnf 3 2\n-1 -2 0\n1 0\n2 3 0\ns 1\n1 0\ns 2\n-3 0\n");
        test::writeScript(solver, "echo $$ > \"$0.pid.tmp\"\nmv \"$0.pid.tmp\" \"$0.pid\"\nexec sleep 60\n");

        std::string bin = VANTREL_BIN, out = dir.file("out");
        std::vector<char*> argv;
        for (const std::string* a : {&bin, &input, &out}) argv.push_back(const_cast<char*>(a->c_str()));
        const char* rest[] = {"-d", "hamming", "-a", "sum", "-path"};
        for (const char* a : rest) argv.push_back(const_cast<char*>(a));
        argv.push_back(const_cast<char*>(solver.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t vantrel;
        ASSERT_EQ(posix_spawn(&vantrel, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);

        bool started = test::eventually([&] { return test::fileExists(pidFile); });
        pid_t solverPid = started ? atoi(test::readFile(pidFile).c_str()) : 0;
        if (solverPid <= 0) {
            kill(vantrel, SIGKILL);
            waitpid(vantrel, nullptr, 0);
            FAIL() << "the solver never started";
        }
        EXPECT_TRUE(test::processRunning(solverPid));

        kill(vantrel, sig);
        int st = 0;
        waitpid(vantrel, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << "signal " << sig << ", wait status " << st;
        EXPECT_TRUE(test::eventually([&] { return !test::processRunning(solverPid); }))
            << "the solver outlived the program";
        if (test::processRunning(solverPid)) kill(solverPid, SIGKILL);
    }
}

// A vantrel run started in the background on a small instance, with a fake
// solver whose pid (and the pid of a helper it starts, if any) it records.
struct BackgroundRun {
    test::TempDir dir;
    pid_t vantrel = 0;
    pid_t solver = 0;
    pid_t helper = 0;

    // `solverBody` follows "#!/bin/sh"; it must write its pid to "$0.pid"
    // (and a helper's to "$0.helper") through a temporary file and mv.
    // Standard output of vantrel: /dev/null, or this descriptor.
    int stdoutFd = -1;
    std::vector<std::string> extraArgs;
    // A signal vantrel starts with at its default action, and one it
    // starts with ignored (0: none).
    int defaultSignal = 0, ignoredSignal = 0;

    void start(const std::string& solverBody) {
        std::string input = dir.file("in.txt"), script = dir.file("solver.sh"), out = dir.file("out");
        test::writeFile(input, "p cnf 3 2\n-1 -2 0\n1 0\n2 3 0\ns 1\n1 0\ns 2\n-3 0\n");
        test::writeScript(script, solverBody);
        std::vector<std::string> args{VANTREL_BIN, input, out, "-d", "hamming", "-a", "sum", "-path", script};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
        else
            posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t reset;
        sigemptyset(&reset);
        if (defaultSignal != 0) sigaddset(&reset, defaultSignal);
        posix_spawnattr_setsigdefault(&attr, &reset);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        // An ignored disposition is inherited through the spawn.
        struct sigaction ignore = {}, before = {};
        ignore.sa_handler = SIG_IGN;
        if (ignoredSignal != 0) sigaction(ignoredSignal, &ignore, &before);
        int rc = posix_spawn(&vantrel, argv[0], &fa, &attr, argv.data(), environ);
        if (ignoredSignal != 0) sigaction(ignoredSignal, &before, nullptr);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        ASSERT_EQ(rc, 0);
        // No core file from a signal that dumps one.
        const struct rlimit noCore = {0, 0};
        prlimit(vantrel, RLIMIT_CORE, &noCore, nullptr);
    }
    pid_t pidIn(const std::string& file) {
        std::string path = dir.file("solver.sh." + file);
        bool written = test::eventually([&] { return test::fileExists(path); });
        return written ? atoi(test::readFile(path).c_str()) : 0;
    }
    // The wait status of vantrel once it ends, -1 if it is still running
    // after 20 s (it is then killed).
    int waitStatus() {
        int st = 0;
        bool ended = test::eventually([&] { return waitpid(vantrel, &st, WNOHANG) == vantrel; });
        if (ended) return st;
        kill(vantrel, SIGKILL);
        waitpid(vantrel, nullptr, 0);
        return -1;
    }
    ~BackgroundRun() {
        for (pid_t p : {solver, helper})
            if (p > 0 && test::processRunning(p)) kill(p, SIGKILL);
    }
};

const std::string recordPid = "echo $$ > \"$0.pid.tmp\"\nmv \"$0.pid.tmp\" \"$0.pid\"\n";
const std::string startHelper =
    "sleep 60 >/dev/null 2>&1 &\necho $! > \"$0.helper.tmp\"\nmv \"$0.helper.tmp\" \"$0.helper\"\n";

struct SignalCase {
    const char* name;
    int sig;
    std::string solverBody;
    int status;  // exit status, or 128 + signal when the program ends by the signal
};

// Whatever the signal and however the solver behaves, the solver's whole
// process group ends with the program.
const SignalCase signalCases[] = {
    {"SIGTERM ends the program by the signal", SIGTERM, recordPid + "exec sleep 60\n", 128 + SIGTERM},
    {"SIGHUP ends the program by the signal", SIGHUP, recordPid + "exec sleep 60\n", 128 + SIGHUP},
    {"a solver ignoring SIGTERM is killed", SIGINT, "trap '' TERM\n" + recordPid + "exec sleep 60\n", 2},
    {"helpers of the solver end too", SIGXCPU, startHelper + recordPid + "exec sleep 60\n", 2},
};

void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }

class InterruptSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptSignal, TakesTheSolverGroupAlong) {
    const SignalCase& c = GetParam();
    BackgroundRun run;
    run.start(c.solverBody);
    run.solver = run.pidIn("pid");
    if (c.solverBody.find("helper") != std::string::npos) run.helper = run.pidIn("helper");
    ASSERT_GT(run.solver, 0) << "the solver never started";
    kill(run.vantrel, c.sig);
    int st = run.waitStatus();
    ASSERT_NE(st, -1) << "the program outlived the signal";
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), c.status);
    for (pid_t p : {run.solver, run.helper}) {
        if (p > 0) {
            EXPECT_TRUE(test::eventually([&] { return !test::processRunning(p); }))
                << "process " << p << " outlived the program";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InterruptSignal, ::testing::ValuesIn(signalCases), test::ByName());

// Every signal that ends a process by default ends the program by that
// signal, as SIGTERM does, after the same cleanup: the solver's group and its
// descendants in other sessions end with the program (none is left, holding
// its output open), and neither the result file's temporary nor the lock
// file stays behind.
struct EndingCase {
    const char* name;
    int sig;
};

const EndingCase endingCases[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},   {"SIGQUIT", SIGQUIT},     {"SIGUSR1", SIGUSR1},
    {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM}, {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
    {"SIGIO", SIGIO},     {"SIGPWR", SIGPWR},   {"SIGRTMIN", 0},          {"SIGRTMAX", -1},
};

void PrintTo(const EndingCase& row, std::ostream* os) { *os << row.name; }

// Files of the run's folder that a run may not leave: temporaries and the lock.
std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".tmp.") != std::string::npos || name == "out.lock") left.push_back(name);
    }
    return left;
}

const std::string startEscaped =
    "setsid sleep 60 &\necho $! > \"$0.escaped.tmp\"\nmv \"$0.escaped.tmp\" \"$0.escaped\"\n";

class EndingSignal : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignal, CleansUpAsSigtermDoes) {
    const int sig = GetParam().sig == 0 ? SIGRTMIN : GetParam().sig == -1 ? SIGRTMAX : GetParam().sig;
    BackgroundRun run;
    run.defaultSignal = sig;
    run.start(startHelper + startEscaped + recordPid + "exec sleep 60\n");
    run.solver = run.pidIn("pid");
    run.helper = run.pidIn("helper");
    const pid_t escaped = run.pidIn("escaped");
    ASSERT_TRUE(run.solver > 0 && run.helper > 0 && escaped > 0) << "the solver never started";
    ASSERT_TRUE(test::eventually([&] { return test::fileExists(run.dir.file("out.lock")); }));
    kill(run.vantrel, sig);
    int st = run.waitStatus();
    ASSERT_NE(st, -1) << "the program outlived the signal";
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "wait status " << st;
    for (pid_t p : {run.solver, run.helper, escaped}) {
        EXPECT_TRUE(test::eventually([&] { return !test::processRunning(p); }))
            << "process " << p << " outlived the program";
        if (test::processRunning(p)) kill(p, SIGKILL);
    }
    EXPECT_EQ(leftovers(run.dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, EndingSignal, ::testing::ValuesIn(endingCases), test::ByName());

// A signal the program is started with ignored (nohup, a background job)
// stays ignored, for the program and its solver: the run goes on.
TEST(EndingSignal, IgnoredStaysIgnored) {
    for (int sig : {SIGHUP, SIGUSR1}) {
        BackgroundRun run;
        run.ignoredSignal = sig;
        run.start(recordPid + "while [ ! -f \"$0.go\" ]; do sleep 0.05; done\necho 'o 2'\necho 's OPTIMUM FOUND'\n");
        run.solver = run.pidIn("pid");
        ASSERT_GT(run.solver, 0) << "the solver never started";
        kill(run.vantrel, sig);
        kill(run.solver, sig);
        usleep(200 * 1000);
        test::writeFile(run.dir.file("solver.sh.go"), "");
        int st = run.waitStatus();
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "signal " << sig << ", wait status " << st;
    }
}

// The run fails (its time limit passes) while the solver ignores SIGTERM:
// the run stops it with SIGKILL after the grace period instead of waiting
// for it.
TEST(SolverLeftovers, FailedRunStopsASolverIgnoringSigterm) {
    BackgroundRun run;
    run.extraArgs = {"-timeout", "1"};
    run.start("trap '' TERM\n" + recordPid + "echo 'o 1'\nexec sleep 60\n");
    run.solver = run.pidIn("pid");
    ASSERT_GT(run.solver, 0) << "the solver never started";
    int st = run.waitStatus();
    ASSERT_NE(st, -1) << "the run waited for the solver";
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << "wait status " << st;
    EXPECT_TRUE(test::eventually([&] { return !test::processRunning(run.solver); })) << "the solver outlived the run";
}

// Standard output goes to a pipe whose reader goes away while the solver
// runs: the program dies of SIGPIPE as it reports the solver's cost, and
// takes the solver along.
TEST(SolverLeftovers, BrokenStandardOutputTakesTheSolverAlong) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);  // only vantrel's standard output keeps the write end
    BackgroundRun run;
    run.stdoutFd = fds[1];
    run.extraArgs = {"-verbose", "1"};
    run.start(recordPid + "while [ ! -f \"$0.go\" ]; do sleep 0.05; done\necho 'o 1'\nexec sleep 60\n");
    close(fds[1]);
    run.solver = run.pidIn("pid");
    ASSERT_GT(run.solver, 0) << "the solver never started";
    close(fds[0]);
    test::writeFile(run.dir.file("solver.sh.go"), "");
    int st = run.waitStatus();
    ASSERT_NE(st, -1) << "the program outlived its standard output";
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGPIPE) << "wait status " << st;
    EXPECT_TRUE(test::eventually([&] { return !test::processRunning(run.solver); }))
        << "the solver outlived the program";
}

// A solver that ends normally but leaves a helper behind: the helper does
// not outlive the run, and when it holds the solver's output open the run
// does not wait for it.
TEST(SolverLeftovers, HelpersEndWithTheSolver) {
    // The instance's true optimum (a false one is refused, status 3).
    const std::string answer = "echo 'o 2'\necho 's OPTIMUM FOUND'\n";
    struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"helper with its own output", startHelper + recordPid + answer},
        {"helper holding the solver's output",
         "sleep 60 &\necho $! > \"$0.helper.tmp\"\n"
         "mv \"$0.helper.tmp\" \"$0.helper\"\n" +
             recordPid + answer},
    };
    for (const auto& c : cases) {
        BackgroundRun run;
        run.start(c.body);
        run.helper = run.pidIn("helper");
        ASSERT_GT(run.helper, 0) << c.name;
        int st = run.waitStatus();
        ASSERT_NE(st, -1) << c.name << ": the run waited for the helper";
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << c.name << ", wait status " << st;
        EXPECT_TRUE(test::eventually([&] { return !test::processRunning(run.helper); }))
            << c.name << ": the helper outlived the run";
    }
}

}  // namespace
