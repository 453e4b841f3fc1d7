// An interrupt while the external solver runs ends the program with status 2
// and takes the solver with it: no solver is left running behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/Support.h"

extern char** environ;

namespace {

// Whether process `pid` still runs (exists and is not a zombie).
bool running(pid_t pid) {
    std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Polls `done` every 10 ms for up to 20 s.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

TEST(Interrupt, EndsTheRunningSolverWithTheProgram) {
    for (int sig : {SIGINT, SIGXCPU}) {
        test::TempDir dir;
        std::string input = dir.file("in.txt"), solver = dir.file("solver.sh"), pidFile = solver + ".pid";
        test::writeFile(input, "p cnf 3 2\n-1 -2 0\n1 0\n2 3 0\ns 1\n1 0\ns 2\n-3 0\n");
        test::writeFile(solver, "#!/bin/sh\necho $$ > \"$0.pid.tmp\"\nmv \"$0.pid.tmp\" \"$0.pid\"\nexec sleep 60\n");
        chmod(solver.c_str(), 0755);

        std::string bin = VANTREL_BIN, out = dir.file("out");
        std::vector<char*> argv;
        for (const std::string* a : {&bin, &input, &out})
            argv.push_back(const_cast<char*>(a->c_str()));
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

        bool started = eventually([&] { return test::fileExists(pidFile); });
        pid_t solverPid = started ? atoi(test::readFile(pidFile).c_str()) : 0;
        if (solverPid <= 0) {
            kill(vantrel, SIGKILL);
            waitpid(vantrel, nullptr, 0);
            FAIL() << "the solver never started";
        }
        EXPECT_TRUE(running(solverPid));

        kill(vantrel, sig);
        int st = 0;
        waitpid(vantrel, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << "signal " << sig << ", wait status " << st;
        EXPECT_TRUE(eventually([&] { return !running(solverPid); })) << "the solver outlived the program";
        if (running(solverPid)) kill(solverPid, SIGKILL);
    }
}

}  // namespace
