// Nothing lost, nothing misleading: the output files of a run and the
// processes of its solver, end to end.  Each case of the table reproduces a
// way a run used to destroy data or report a wrong merged base as a success,
// and checks the sound outcome: the input is never written over, a second
// run of the same output name is refused while the first one's result stays
// right, a solver that fails without a status line fails the run, no process
// of the solver's family outlives the run, and no incomplete file stands
// under a final name.  Then the files an earlier run leaves: its results and
// its report go at the start of a rerun, its temporary files under the lock,
// and a lock file that stood before a run stays after it.
//
// Processes started here are checked through /proc by their pids, and only
// those are ever signalled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/Support.h"

extern char** environ;

namespace {

// The pid a fake solver recorded in "FILE" (through FILE.tmp and mv), 0 if
// none within 20 s.
pid_t pidIn(const std::string& file) {
    bool written = test::eventually([&] { return test::fileExists(file); });
    return written ? atoi(test::readFile(file).c_str()) : 0;
}

// Records the shell's pid in "$0.NAME" atomically.
std::string recordPid(const std::string& name) {
    return "echo $$ > \"$0." + name + ".tmp\"\nmv \"$0." + name + ".tmp\" \"$0." + name + "\"\n";
}

// vantrel started in the background, its standard output and error into
// files of `dir`.
struct Background {
    pid_t pid = 0;
    std::string outFile, errFile;

    Background(const test::TempDir& dir, const std::string& tag, const std::vector<std::string>& args) {
        outFile = dir.file(tag + ".stdout");
        errFile = dir.file(tag + ".stderr");
        std::vector<std::string> all{VANTREL_BIN};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
    }
    // The wait status once it ends; -1 (and killed) if it runs 30 s more.
    int wait() {
        int st = 0;
        for (int i = 0; i < 6000; ++i) {
            if (waitpid(pid, &st, WNOHANG) == pid) return st;
            usleep(5000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    std::string out() const { return test::readFile(outFile); }
    std::string err() const { return test::readFile(errFile); }
};

int exitStatusOf(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1; }

// Files of `dir` whose name holds ".tmp.": temporary files left behind.
std::vector<std::string> temporariesIn(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".tmp.") != std::string::npos) left.push_back(name);
    }
    return left;
}

// A WCNF or CNF file is complete when its header's clause count matches
// the clause lines that follow it.
bool completeDimacs(const std::string& text) {
    size_t p = text.find("p ");
    if (p != 0) return false;
    size_t eol = text.find('\n');
    if (eol == std::string::npos) return false;
    std::string header = text.substr(0, eol);
    std::vector<std::string> words;
    for (size_t i = 0; i < header.size();) {
        size_t j = header.find(' ', i);
        if (j == std::string::npos) j = header.size();
        words.push_back(header.substr(i, j - i));
        i = j + 1;
    }
    if (words.size() < 4) return false;
    long long announced = atoll(words[3].c_str());
    long long lines = 0;
    for (size_t i = eol + 1; i < text.size(); ++i) lines += text[i] == '\n';
    return lines == announced && (text.empty() || text.back() == '\n');
}

const std::string agents = "p cnf 3 3\n-1 -2 0\ns 1\n1 0\n2 0\n3 0\ns 1\n1 0\n-3 0\ns 2\n2 0\n3 0\nw 3 2\n";

// ---------------------------------------------------------------------------
// The five reproductions

struct Reproduction {
    const char* name;
    std::function<void(const test::TempDir&)> check;
};
void PrintTo(const Reproduction& row, std::ostream* os) { *os << row.name; }

// 1. The input named like an output: refused, one line naming both, the
// input's bytes unchanged and nothing written.
void inputIsNeverOverwritten(const test::TempDir& dir) {
    struct {
        std::string input;
        std::vector<std::string> args;  // after the input
    } cases[] = {
        {"inst.cnf", {"inst", "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat()}},
        {"x.wcnf", {"x", "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat()}},
        {"x.wcnf", {"x", "-d", "hamming", "-a", "leximax"}},
        {"y.opt", {"y", "-d", "drastic", "-a", "max", "-path", test::exactMaxSat()}},
        {"z.cnfs", {"z", "-split", "20", "40", "3", "50"}},
        // The JSON report named as the input: not even the refusal is reported.
        {"r.json", {"o", "-d", "hamming", "-a", "sum", "-report", "@input"}},
    };
    for (const auto& c : cases) {
        const std::string input = dir.file(c.input);
        const std::string text =
            c.input == "z.cnfs" ? test::readFile(test::sourcePath("examples/php-4-3.cnf")) : agents;
        test::writeFile(input, text);
        std::vector<std::string> args{input};
        for (const std::string& a : c.args) args.push_back(a == c.args[0] ? dir.file(a) : a == "@input" ? input : a);
        test::RunResult r = test::runVantrel(args);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(test::readFile(input), text) << c.input << ": the input was changed";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("The output file " + input + " is the input file " + input), std::string::npos) << r.err;
        std::filesystem::remove(input);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.input << ": something was written";
    }
}

// 2. Two runs with one output name at once: the second is refused at once
// (status 1, one line) and touches nothing; the first ends with the result it
// has alone.
void oneRunPerOutputName(const test::TempDir& dir) {
    for (const char* aggregator : {"sum", "leximax"}) {
        // A has its own optimum; B, a different instance, would print another.
        test::writeFile(dir.file("A.txt"), agents);
        test::writeFile(dir.file("B.txt"), "p cnf 3 2\ns 1\n-1 0\n-2 0\ns 3\n1 0\n2 0\n3 0\n");
        const std::string slow = dir.file("slow.sh");
        test::writeScript(slow, recordPid("started") + "sleep 0.5\nexec " + test::exactMaxSat() + " \"$1\"\n");
        test::RunResult alone = test::runVantrel(
            {dir.file("A.txt"), dir.file("alone"), "-d", "hamming", "-a", aggregator, "-path", test::exactMaxSat()});
        ASSERT_EQ(alone.status, 0) << alone.err;
        const std::string aloneCnf = test::readFile(dir.file("alone.cnf"));
        for (int round = 0; round < 3; ++round) {
            std::filesystem::remove(dir.file("slow.sh.started"));
            Background first(dir, "first",
                             {dir.file("A.txt"), dir.file("same"), "-d", "hamming", "-a", aggregator, "-path", slow});
            ASSERT_GT(pidIn(dir.file("slow.sh.started")), 0) << "the first run's solver never started";
            test::RunResult second = test::runVantrel(
                {dir.file("B.txt"), dir.file("same"), "-d", "hamming", "-a", aggregator, "-path", test::exactMaxSat()});
            EXPECT_EQ(second.status, 1) << aggregator;
            EXPECT_EQ(second.err, "c ERROR! Another run is writing " + dir.file("same") + ": " + dir.file("same") +
                                      ".lock is locked\n");
            EXPECT_EQ(second.out.find("Problem Statistics"), std::string::npos) << second.out;
            int st = first.wait();
            EXPECT_EQ(exitStatusOf(st), 0) << first.err();
            // The same report as alone, output name aside, and the same CNF.
            std::string report = first.out(), expected = alone.out;
            for (std::string* s : {&report, &expected}) {
                size_t from = s->find("[ Problem Statistics ]"), to = s->find("c Compilation time");
                *s = from == std::string::npos ? *s : s->substr(from, to - from);
                for (size_t p; (p = s->find(dir.file("alone"))) != std::string::npos;)
                    s->replace(p, dir.file("alone").size(), dir.file("same"));
            }
            EXPECT_EQ(report, expected) << aggregator;
            EXPECT_EQ(test::readFile(dir.file("same.cnf")), aloneCnf) << aggregator;
            EXPECT_FALSE(test::fileExists(dir.file("same.lock"))) << "the lock file stays after the run";
        }
    }
}

// 3. A solver printing "o 5" and exiting with status 1, no status line: a
// failed solver run, status 2, one line naming the exit status; no result.
void failedSolverIsNotBelieved(const test::TempDir& dir) {
    test::writeFile(dir.file("in.txt"), agents);
    struct {
        const char* body;
        const char* says;
    } cases[] = {{"echo 'o 5'\nexit 1\n", "exit status 1"}, {"echo 'o 5'\nkill -9 $$\n", "killed by signal 9"}};
    for (const auto& c : cases) {
        test::writeScript(dir.file("fails.sh"), c.body);
        test::RunResult r = test::runVantrel(
            {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", dir.file("fails.sh")});
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("optimal value"), std::string::npos) << r.out;
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }
}

// 4. Descendants of the solver in other process groups and sessions (setsid,
// the timeout wrapper): none outlives a normal end, an interrupt or the time
// limit.  When the program itself is killed (SIGKILL), the solver dies by
// its parent-death signal; its escaped descendants are the documented limit
// and are ended here by their recorded pids.
void solversAreContained(const test::TempDir& dir) {
    test::writeFile(dir.file("in.txt"), agents);
    const std::string family = "setsid sh -c '" + recordPid("session") +
                               "exec sleep 60' \"$0\" >/dev/null 2>&1 </dev/null &\n"
                               "timeout 60 sh -c '" +
                               recordPid("wrapped") +
                               "exec sleep 60' \"$0\" >/dev/null 2>&1 </dev/null &\n"
                               "while [ ! -f \"$0.session\" ] || [ ! -f \"$0.wrapped\" ]; do sleep 0.01; done\n" +
                               recordPid("solver");
    // The instance's true optimum (a false one is refused, status 3).
    const std::string answer = "echo 'o 4'\necho 's OPTIMUM FOUND'\n";
    struct {
        const char* ending;
        std::string tail;  // after the family is started
        std::vector<std::string> extra;
        int signal;  // sent to vantrel once the family runs, 0 none
        int status;  // exit status of vantrel (128 + signal if killed)
    } cases[] = {
        {"normal end", answer, {}, 0, 0},
        {"SIGINT", "exec sleep 60\n", {}, SIGINT, 2},
        {"SIGTERM", "exec sleep 60\n", {}, SIGTERM, 128 + SIGTERM},
        {"time limit", "exec sleep 60\n", {"-timeout", "1"}, 0, 2},
        {"SIGKILL of the program", "exec sleep 60\n", {}, SIGKILL, 128 + SIGKILL},
    };
    for (const auto& c : cases) {
        for (const char* f : {"solver", "session", "wrapped"})
            std::filesystem::remove(dir.file(std::string("family.sh.") + f));
        test::writeScript(dir.file("family.sh"), family + c.tail);
        std::vector<std::string> args{dir.file("in.txt"),   dir.file("out"), "-d", "hamming", "-a", "sum", "-path",
                                      dir.file("family.sh")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Background run(dir, "family", args);
        pid_t solver = pidIn(dir.file("family.sh.solver")), session = pidIn(dir.file("family.sh.session")),
              wrapped = pidIn(dir.file("family.sh.wrapped"));
        ASSERT_TRUE(solver > 0 && session > 0 && wrapped > 0) << c.ending << ": the family never started";
        if (c.signal != 0) kill(run.pid, c.signal);
        int st = run.wait();
        EXPECT_EQ(exitStatusOf(st), c.status) << c.ending << ": " << run.err();
        EXPECT_TRUE(test::eventually([&] { return !test::processRunning(solver); }))
            << c.ending << ": the solver outlived the run";
        if (c.signal != SIGKILL) {
            EXPECT_FALSE(test::processRunning(session))
                << c.ending << ": a descendant in its own session outlived the run";
            EXPECT_FALSE(test::processRunning(wrapped)) << c.ending << ": a descendant under timeout outlived the run";
        }
        for (pid_t p : {solver, session, wrapped})
            if (test::processRunning(p)) kill(p, SIGKILL);  // the documented limit, or a failure reported above
    }
}

// 5. An interrupt during a large write leaves no incomplete file under a
// final name, and no temporary file; a failed rerun leaves no result of the
// earlier run beside its own files.
void wholeFilesOrNone(const test::TempDir& dir) {
    // 40 sources over 20000 variables: a WCNF of some tens of MB.
    std::string text = "p cnf 20000 40\n";
    for (int k = 0; k < 40; ++k) text += "s 1\n" + std::to_string(k + 1) + " 0\n";
    text += "w 20000 1\n";
    test::writeFile(dir.file("big.txt"), text);
    test::writeScript(dir.file("sleeps.sh"), "exec sleep 60\n");
    bool caughtWriting = false;
    for (int round = 0; round < 3; ++round) {
        Background run(
            dir, "big",
            {dir.file("big.txt"), dir.file("big"), "-d", "hamming", "-a", "leximax", "-path", dir.file("sleeps.sh")});
        // The interrupt as soon as the temporary WCNF appears.
        bool writing = test::eventually(
            [&] { return !temporariesIn(dir.path()).empty() || test::fileExists(dir.file("big.wcnf")); });
        caughtWriting |= writing && !test::fileExists(dir.file("big.wcnf"));
        kill(run.pid, SIGINT);
        EXPECT_EQ(exitStatusOf(run.wait()), 2) << run.err();
        EXPECT_TRUE(temporariesIn(dir.path()).empty()) << "temporary files left";
        if (test::fileExists(dir.file("big.wcnf"))) {
            EXPECT_TRUE(completeDimacs(test::readFile(dir.file("big.wcnf")))) << "an incomplete file under the name";
        }
        EXPECT_FALSE(test::fileExists(dir.file("big.cnf")));
        std::filesystem::remove(dir.file("big.wcnf"));
    }
    EXPECT_TRUE(caughtWriting) << "no interrupt came during a write";

    // A run that succeeds, then a rerun whose solver fails.
    test::writeFile(dir.file("in.txt"), agents);
    test::RunResult ok = test::runVantrel(
        {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat()});
    ASSERT_EQ(ok.status, 0) << ok.err;
    ASSERT_TRUE(test::fileExists(dir.file("out.cnf")) && test::fileExists(dir.file("out.opt")));
    test::writeScript(dir.file("fails.sh"), "exit 3\n");
    test::RunResult failed = test::runVantrel(
        {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", dir.file("fails.sh")});
    EXPECT_EQ(failed.status, 2) << failed.err;
    EXPECT_FALSE(test::fileExists(dir.file("out.cnf"))) << "the earlier run's result stands beside the new files";
    EXPECT_FALSE(test::fileExists(dir.file("out.opt")));
    EXPECT_TRUE(completeDimacs(test::readFile(dir.file("out.wcnf"))));
}

const Reproduction reproductions[] = {
    {"the input is never overwritten", inputIsNeverOverwritten},
    {"one run per output name", oneRunPerOutputName},
    {"a failed solver is not believed", failedSolverIsNotBelieved},
    {"solvers are contained", solversAreContained},
    {"whole files or none", wholeFilesOrNone},
};

class Reproductions : public ::testing::TestWithParam<Reproduction> {};

TEST_P(Reproductions, SoundOutcome) {
    test::TempDir dir;
    GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, Reproductions, ::testing::ValuesIn(reproductions), test::ByName());

// ---------------------------------------------------------------------------
// What an earlier run left

// A rerun that fails leaves nothing of the earlier run of its name: not its
// problem (a rerun that never writes one), not its report (a rerun that is
// interrupted writes none).
TEST(EarlierRun, ARerunThatFailsLeavesNothingOfIt) {
    struct {
        const char* ending;
        std::string input;
        bool interrupted;  // SIGINT once the sleeping solver runs
        int status;
        std::vector<std::string> left;  // besides in.txt and the solvers
    } cases[] = {
        {"malformed input", "p cnf 2 1\ns 1\n1 0\nw 1 2 3\n", false, 3, {"r.json"}},
        {"interrupted", agents, true, 2, {"out.wcnf"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), agents);
        test::RunResult first = test::runVantrel(
            {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat(), "-report", "r.json"},
            dir.path());
        ASSERT_EQ(first.status, 0) << first.err;
        test::writeFile(dir.file("in.txt"), c.input);
        test::writeScript(dir.file("sleeps.sh"), recordPid("started") + "exec sleep 60\n");
        Background rerun(dir, "rerun",
                         {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path",
                          dir.file(c.interrupted ? "sleeps.sh" : "none"), "-report", dir.file("r.json")});
        if (c.interrupted) {
            ASSERT_GT(pidIn(dir.file("sleeps.sh.started")), 0) << "the solver never started";
            kill(rerun.pid, SIGINT);
        }
        EXPECT_EQ(exitStatusOf(rerun.wait()), c.status) << c.ending << ": " << rerun.err();
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            std::string name = e.path().filename().string();
            if (name.rfind("in.txt", 0) != 0 && name.rfind("sleeps.sh", 0) != 0 && name.rfind("rerun.", 0) != 0)
                left.push_back(name);
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.ending;
        if (test::fileExists(dir.file("r.json"))) {
            EXPECT_NE(test::readFile(dir.file("r.json")).find("\"status\": " + std::to_string(c.status)),
                      std::string::npos)
                << c.ending;
        }
    }
}

// A lock file that stood before the run (the user's, or one a killed run
// left) still locks, and stays after the run with what it held.
TEST(LockFile, OneThatStoodBeforeTheRunStays) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    test::writeFile(dir.file("out.lock"), "mine\n");
    test::writeScript(dir.file("slow.sh"),
                      recordPid("started") + "sleep 0.5\nexec " + test::exactMaxSat() + " \"$1\"\n");
    Background first(dir, "first",
                     {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", dir.file("slow.sh")});
    ASSERT_GT(pidIn(dir.file("slow.sh.started")), 0) << "the first run's solver never started";
    test::RunResult second = test::runVantrel(
        {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat()});
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_EQ(second.err,
              "c ERROR! Another run is writing " + dir.file("out") + ": " + dir.file("out") + ".lock is locked\n");
    EXPECT_EQ(exitStatusOf(first.wait()), 0) << first.err();
    EXPECT_TRUE(test::fileExists(dir.file("out.cnf")));
    EXPECT_EQ(test::readFile(dir.file("out.lock")), "mine\n");
}

// The hidden temporary files an earlier run of the same base name left
// (killed by SIGKILL while writing) go under the lock, in either mode; the
// names of other base names, other files or other forms stay.
TEST(EarlierRun, ItsTemporaryFilesGo) {
    const std::vector<std::string> itsOwn = {".out.wcnf.tmp.4242", ".out.opt.tmp.1", ".out.cnf.tmp.99",
                                             ".out.cnfs.tmp.7"};
    const std::vector<std::string> others = {".out.wcnf.tmp.12x", ".out.wcnf.tmp.", ".outx.cnf.tmp.5",
                                             ".out.json.tmp.3",   "out.wcnf.tmp.5", ".other.cnf.tmp.8"};
    struct {
        const char* mode;
        bool absolute;                  // the output name as an absolute path, else relative to the run's folder
        std::vector<std::string> args;  // after the input and the output name
    } cases[] = {
        {"merging", false, {"-d", "hamming", "-a", "leximax", "-path", test::exactMaxSat()}},
        {"split", true, {"-split", "20", "40", "3", "50"}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string input = dir.file("in.cnf");
        test::writeFile(input,
                        c.args[0] == "-split" ? test::readFile(test::sourcePath("examples/php-4-3.cnf")) : agents);
        for (const std::string& name : itsOwn) test::writeFile(dir.file(name), "left\n");
        for (const std::string& name : others) test::writeFile(dir.file(name), "kept\n");
        std::vector<std::string> args{input, c.absolute ? dir.file("out") : "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 0) << c.mode << ": " << r.err;
        for (const std::string& name : itsOwn) EXPECT_FALSE(test::fileExists(dir.file(name))) << c.mode << ": " << name;
        for (const std::string& name : others)
            EXPECT_EQ(test::readFile(dir.file(name)), "kept\n") << c.mode << ": " << name;
    }
}

// A solver printing cost lines without end: the result file keeps the last
// 10 000 of them.
TEST(ChattySolver, ResultFileKeepsTheLastCostLines) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    test::writeScript(dir.file("chatty.sh"), "seq 25000 -1 4 | sed 's/^/o /'\necho 's OPTIMUM FOUND'\n");
    test::RunResult r = test::runVantrel(
        {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", dir.file("chatty.sh")});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string opt = test::readFile(dir.file("out.opt"));
    EXPECT_EQ(std::count(opt.begin(), opt.end(), '\n'), 10000);
    EXPECT_EQ(opt.substr(0, 6), "10003\n");
    EXPECT_EQ(opt.substr(opt.size() - 2), "4\n");
}

}  // namespace
