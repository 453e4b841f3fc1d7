// The shipped solver's portfolio (portfolio/) with fake set-ups: shell
// scripts that print what a solver would, record their pids and sleep.  The
// protocol of the answers (who proved what, the last "o" line, the status
// line and exit status), the bounds shared on the way, the one-core choice,
// and that no set-up or process it started outlives the portfolio, however
// it ends (checked by pid through /proc).  Then the parts read in the
// process: a set-up's output lines and the weights of a WCNF file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "portfolio/SetUpOutput.h"
#include "portfolio/WcnfWeights.h"
#include "tests/Support.h"

extern char** environ;

namespace {

// A problem file for the set-ups: its weights fit clasp's bound.
const char* const smallWcnf = "p wcnf 2 3 4\n4 1 2 0\n1 -1 0\n2 -2 0\n";

struct FakeSetUp {
    std::string name;
    std::string body;  // shell commands; PID and CHILD name files for pids
};

// Writes the fake set-ups into `dir` and sets the environment that makes
// the shipped solver run them, on as many cores as set-ups unless `cores`.
void useSetUps(const test::TempDir& dir, const std::vector<FakeSetUp>& setUps, int cores = 0) {
    std::string list;
    for (const FakeSetUp& s : setUps) {
        std::string path = dir.file(s.name + ".sh");
        std::string body = s.body;
        for (const std::string& word : {std::string("PID"), std::string("CHILD")}) {
            std::string file = dir.file(s.name + (word == "PID" ? ".pid" : ".child"));
            for (size_t at; (at = body.find(word)) != std::string::npos;) body.replace(at, word.size(), file);
        }
        test::writeScript(path, body);
        list += (list.empty() ? "" : ";") + s.name + "=" + path;
    }
    setenv("CLASP_MAXSAT_SETUPS", list.c_str(), 1);
    setenv("CLASP_MAXSAT_CORES", std::to_string(cores > 0 ? cores : (int)setUps.size()).c_str(), 1);
    test::writeFile(dir.file("pb.wcnf"), smallWcnf);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The pids a set-up recorded in `file` (one a line), when it has.
std::vector<int> pidsIn(const std::string& file) {
    std::vector<int> pids;
    for (const std::string& line : linesOf(test::readFile(file))) pids.push_back(std::stoi(line));
    return pids;
}

// Every pid the fake set-ups of `dir` recorded has ended.
void expectAllEnded(const test::TempDir& dir, const std::vector<FakeSetUp>& setUps) {
    for (const FakeSetUp& s : setUps)
        for (const char* ext : {".pid", ".child"})
            for (int pid : pidsIn(dir.file(s.name + ext)))
                EXPECT_TRUE(test::eventually([pid] { return !test::processRunning(pid); }))
                    << s.name << ext << " " << pid << " still runs";
}

// The "o" lines are the best costs as they improve: each below the one
// before, but for the last, the optimum printed again at the end; the
// "c LB" lines rise.
void expectMonotoneBounds(const std::vector<std::string>& lines) {
    std::vector<long long> costs, lowers;
    for (const std::string& l : lines) {
        if (l.rfind("o ", 0) == 0) costs.push_back(std::stoll(l.substr(2)));
        if (l.rfind("c LB ", 0) == 0) lowers.push_back(std::stoll(l.substr(5)));
    }
    for (size_t i = 1; i + 1 < costs.size(); ++i) EXPECT_LT(costs[i], costs[i - 1]);
    if (costs.size() >= 2) {
        EXPECT_LE(costs.back(), costs[costs.size() - 2]);
    }
    for (size_t i = 1; i < lowers.size(); ++i) EXPECT_GT(lowers[i], lowers[i - 1]);
}

// ---------------------------------------------------------------------------
// Answers

const char* const sleeps = "echo $$ >PID\nsleep 1000 &\necho $! >CHILD\nwait\n";

struct AnswerRow {
    std::string name;
    std::vector<FakeSetUp> setUps;
    std::vector<std::string> ending;  // the last lines of the output
    int status;
    bool missingFirst = false;  // a set-up that cannot run comes first
};
void PrintTo(const AnswerRow& row, std::ostream* os) { *os << row.name; }

const AnswerRow answerRows[] = {
    {"one proves the optimum, the other is ended",
     {{"prover", "echo $$ >PID\nprintf 'v 1 -2 0\\no 9\\nv -1 2 0\\no 5\\ns OPTIMUM FOUND\\n'\nexit 30\n"},
      {"sleeper", sleeps}},
     {"c clasp-maxsat: prover proved the optimum 5", "v -1 2 0", "o 5", "s OPTIMUM FOUND"},
     30},
    {"a cost meets another's lower bound",
     {{"upper", "echo $$ >PID\nprintf 'v 1 2 0\\no 7\\nv -1 2 0\\no 6\\n'\nexec sleep 1000\n"},
      {"lower",
       "echo $$ >PID\nprintf 'c Progression : [  2;inf]\\n'\nsleep 0.2\n"
       "printf 'c Progression : [  6;90] (Error: 14)\\n'\nexec sleep 1000\n"}},
     {"c clasp-maxsat: optimum 6: the cost of a model of upper meets the lower bound proved by lower", "v -1 2 0",
      "o 6", "s OPTIMUM FOUND"},
     30},
    {"the lower bound as a line c LB",
     {{"upper", "echo $$ >PID\nprintf 'o 8\\no 4\\n'\nexec sleep 1000\n"},
      {"lower", "echo $$ >PID\nsleep 0.2\nprintf 'c LB 4\\n'\nexec sleep 1000\n"}},
     {"c clasp-maxsat: optimum 4: the cost of a model of upper meets the lower bound proved by lower", "o 4",
      "s OPTIMUM FOUND"},
     30},
    {"one proves the hard clauses have no model",
     {{"sleeper", sleeps}, {"refuter", "echo $$ >PID\nsleep 0.2\necho 's UNSATISFIABLE'\nexit 20\n"}},
     {"c clasp-maxsat: refuter proved that the hard clauses have no model", "s UNSATISFIABLE"},
     20},
    {"a model without a cost to minimise",
     {{"sleeper", sleeps}, {"plain", "echo $$ >PID\nprintf 's SATISFIABLE\\nv 1 2 0\\n'\n"}},
     {"c clasp-maxsat: plain found a model and no cost to minimise", "v 1 2 0", "s SATISFIABLE"},
     10},
    {"a failed set-up leaves the others running",
     {{"crash", "echo $$ >PID\necho 'o 6'\nkill -SEGV $$\n"},
      {"prover", "echo $$ >PID\nsleep 0.5\nprintf 'o 4\\ns OPTIMUM FOUND\\n'\n"}},
     {"c clasp-maxsat: prover proved the optimum 4", "o 4", "s OPTIMUM FOUND"},
     30},
    {"no proof: the best model found",
     {{"first", "echo $$ >PID\nprintf 'v 1 0\\no 12\\n'\nexit 1\n"},
      {"second", "echo $$ >PID\nsleep 0.2\nprintf 'v -1 0\\no 15\\ns UNKNOWN\\n'\n"}},
     {"c clasp-maxsat: no set-up proved an optimum; the best cost found is 12, by first", "v 1 0", "o 12",
      "s SATISFIABLE"},
     10},
    {"no answer at all",
     {{"first", "echo $$ >PID\nexit 1\n"}, {"second", "echo $$ >PID\nsleep 0.2\nexit 2\n"}},
     {"c clasp-maxsat: no set-up answered", "s UNKNOWN"},
     1},
    {"a set-up that cannot be run",
     {{"prover", "echo $$ >PID\nsleep 0.2\nprintf 'o 0\\ns OPTIMUM FOUND\\n'\n"}},
     {"c clasp-maxsat: prover proved the optimum 0", "o 0", "s OPTIMUM FOUND"},
     30,
     true},
};

class PortfolioAnswer : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(PortfolioAnswer, TheProtocolAndNoSetUpLeft) {
    const AnswerRow& row = GetParam();
    test::TempDir dir;
    useSetUps(dir, row.setUps);
    if (row.missingFirst) {
        std::string list = std::string("missing=") + dir.file("no-such-solver") + ";" + getenv("CLASP_MAXSAT_SETUPS");
        setenv("CLASP_MAXSAT_SETUPS", list.c_str(), 1);
        setenv("CLASP_MAXSAT_CORES", "2", 1);
    }
    test::RunResult r = test::run({test::shippedSolver(), dir.file("pb.wcnf")});
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), row.ending.size()) << r.out;
    EXPECT_THAT(std::vector<std::string>(lines.end() - (long)row.ending.size(), lines.end()),
                ::testing::ElementsAreArray(row.ending))
        << r.out;
    EXPECT_THAT(lines[0], ::testing::StartsWith("c clasp-maxsat: ")) << r.out;
    expectMonotoneBounds(lines);
    if (row.missingFirst) {
        EXPECT_THAT(r.out, ::testing::HasSubstr("c clasp-maxsat: cannot run missing (" + dir.file("no-such-solver") +
                                                "): No such file or directory\n"));
    }
    expectAllEnded(dir, row.setUps);
}

INSTANTIATE_TEST_SUITE_P(Table, PortfolioAnswer, ::testing::ValuesIn(answerRows), test::ByName());

TEST(PortfolioAnswer, OneCoreRunsTheFirstSetUpAlone) {
    test::TempDir dir;
    const std::vector<FakeSetUp> setUps = {{"first", "echo $$ >PID\nprintf 'o 3\\ns OPTIMUM FOUND\\n'\nexit 30\n"},
                                           {"second", "echo $$ >PID\nexec sleep 1000\n"}};
    useSetUps(dir, setUps, 1);
    test::RunResult r = test::run({test::shippedSolver(), dir.file("pb.wcnf")});
    EXPECT_EQ(r.status, 30);
    EXPECT_EQ(r.out, "c clasp-maxsat: one core: first alone (" + dir.file("first.sh") + ")\no 3\ns OPTIMUM FOUND\n");
    EXPECT_FALSE(test::fileExists(dir.file("second.pid")));
}

// Soft weights that each fit clasp's bound but sum beyond it: the set-ups
// run first (clasp refuses such a problem only when it adds up weights on
// one literal), and Sat4j, a fake one here, when none answered nor found a
// model.  Within the bound, no Sat4j.
TEST(PortfolioAnswer, SumBeyondClaspsBoundFallsBackOnSat4j) {
    const std::string beyond = "p wcnf 2 3 5000000000\n5000000000 1 2 0\n2000000000 -1 0\n2000000000 -2 0\n";
    const std::string unknown = "echo $$ >PID\necho 's UNKNOWN'\n";
    const std::string fallback =
        "c clasp-maxsat: no answer, and the soft weights sum beyond clasp's bound 2147483647: "
        "solved by sat4j (";
    const struct {
        const char* name;
        std::string wcnf, setUp;
        int cores, status;
        bool sat4j;
    } cases[] = {
        {"set-ups answer nothing", beyond, unknown, 2, 30, true},
        {"one core answers nothing", beyond, unknown, 1, 30, true},
        {"a set-up proves the optimum", beyond, "echo $$ >PID\nprintf 'o 7\\ns OPTIMUM FOUND\\n'\n", 2, 30, false},
        {"a set-up finds a model", beyond, "echo $$ >PID\nprintf 'o 9\\n'\n", 2, 10, false},
        {"within the bound", smallWcnf, unknown, 2, 1, false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        useSetUps(dir, {{"first", c.setUp}, {"second", c.setUp}}, c.cores);
        test::writeFile(dir.file("pb.wcnf"), c.wcnf);
        test::writeScript(dir.file("sat4j.sh"), "printf 'o 2000000000\\ns OPTIMUM FOUND\\n'\nexit 30\n");
        setenv("CLASP_MAXSAT_SAT4J", dir.file("sat4j.sh").c_str(), 1);
        test::RunResult r = test::run({test::shippedSolver(), dir.file("pb.wcnf")});
        unsetenv("CLASP_MAXSAT_SAT4J");
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
        EXPECT_EQ(
            r.out.find(fallback + dir.file("sat4j.sh") + ")\no 2000000000\ns OPTIMUM FOUND\n") != std::string::npos,
            c.sat4j)
            << c.name << ": " << r.out;
        expectAllEnded(dir, {{"first", c.setUp}, {"second", c.setUp}});
    }
}

// ---------------------------------------------------------------------------
// Teardown

// Starts the shipped solver on `wcnf` without waiting for it.
pid_t startSolver(const std::string& wcnf, const std::string& outPath) {
    std::string solver = test::shippedSolver();
    std::vector<char*> args = {&solver[0], const_cast<char*>(wcnf.c_str()), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

struct SignalRow {
    std::string name;
    int sig;
    bool grandchildrenEnd;  // SIGKILL leaves the set-ups' own children
};
void PrintTo(const SignalRow& row, std::ostream* os) { *os << row.name; }

const SignalRow signalRows[] = {
    {"SIGTERM", SIGTERM, true},
    {"SIGINT", SIGINT, true},
    {"SIGHUP", SIGHUP, true},
    {"SIGKILL", SIGKILL, false},
};

class PortfolioTeardown : public ::testing::TestWithParam<SignalRow> {};

TEST_P(PortfolioTeardown, ASignalEndsEverySetUp) {
    const SignalRow& row = GetParam();
    test::TempDir dir;
    // One set-up ignores SIGTERM; each leaves a child of its own.
    const std::vector<FakeSetUp> setUps = {{"stubborn",
                                            "trap '' TERM\necho 'o 9'\nsleep 1000 &\necho $! >CHILD\n"
                                            "echo $$ >PID\nwhile :; do wait; done\n"},
                                           {"calm", sleeps}};
    useSetUps(dir, setUps);
    pid_t portfolio = startSolver(dir.file("pb.wcnf"), dir.file("out"));
    ASSERT_GT(portfolio, 0);
    // Each pid recorded whole, and the portfolio reading the set-ups.
    auto recorded = [&](const std::string& name) {
        std::string text = test::readFile(dir.file(name));
        return !text.empty() && text.back() == '\n';
    };
    ASSERT_TRUE(test::eventually([&] {
        return recorded("stubborn.pid") && recorded("stubborn.child") && recorded("calm.pid") &&
               recorded("calm.child") && test::readFile(dir.file("out")).find("o 9\n") != std::string::npos;
    }));
    kill(portfolio, row.sig);
    int st = 0;
    ASSERT_EQ(waitpid(portfolio, &st, 0), portfolio);
    ASSERT_TRUE(WIFSIGNALED(st));
    EXPECT_EQ(WTERMSIG(st), row.sig);
    for (const FakeSetUp& s : setUps) {
        int pid = pidsIn(dir.file(s.name + ".pid")).at(0);
        EXPECT_TRUE(test::eventually([pid] { return !test::processRunning(pid); })) << s.name << " still runs";
        int child = pidsIn(dir.file(s.name + ".child")).at(0);
        if (row.grandchildrenEnd) {
            EXPECT_TRUE(test::eventually([child] { return !test::processRunning(child); }))
                << s.name << "'s child still runs";
        } else if (test::processRunning(child)) {
            kill(child, SIGKILL);  // the documented limit: ours to end
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, PortfolioTeardown, ::testing::ValuesIn(signalRows), test::ByName());

// Out of time under vantrel: the run's report keeps the best cost and the
// best lower bound of the set-ups, and the program's containment ends them.
TEST(PortfolioTeardown, TimeoutKeepsTheTightestBounds) {
    test::TempDir dir;
    const std::vector<FakeSetUp> setUps = {
        {"upper", "echo $$ >PID\nprintf 'o 40\\no 36\\n'\nexec sleep 1000\n"},
        {"lower",
         "echo $$ >PID\nprintf 'c Progression : [ 31;inf]\\nc Progression : [ 34;80]\\n'\n" + std::string(sleeps)}};
    useSetUps(dir, setUps);
    test::RunResult r = test::runVantrel({test::sourcePath("examples/agents.txt"), "out", "-d", "hamming", "-a", "sum",
                                          "-path", test::shippedSolver(), "-timeout", "1", "-report", "r.json"},
                                         dir.path());
    EXPECT_EQ(r.status, 2) << r.err;
    nlohmann::json run = nlohmann::json::parse(test::readFile(dir.file("r.json")))["solver_runs"].at(0);
    EXPECT_EQ(run["verdict"], "timeout");
    EXPECT_EQ(run["best_cost"], 36);
    EXPECT_EQ(run["lower_bound"], 34);
    expectAllEnded(dir, setUps);
}

// ---------------------------------------------------------------------------
// A set-up's output

TEST(SetUpOutput, BoundsModelsAndStatusInAnySplit) {
    const std::string text =
        "c clasp version 3.3.5\nc Progression : [2;inf]\nc Answer: 1\nv 1 -2\nv 3 0\no 536\n"
        "c Progression : [  3;536] (Error: 177.667)\nv -1 -2\nv -3 0\no 252\nc LB 7\n"
        "c Progression : [  8;252]\no 18446744073709551616\no -3\no 12x\ns SATISFIABLE\r\nc Bounds : [8;252]";
    for (size_t chunk : {text.size(), (size_t)1, (size_t)7}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        portfolio::SetUpOutput out;
        for (size_t at = 0; at < text.size(); at += chunk)
            out.feed(text.data() + at, std::min(chunk, text.size() - at));
        out.finish();
        ASSERT_TRUE(out.hasCost());
        EXPECT_EQ(out.cost(), 252);  // the lines after are not 64-bit costs
        ASSERT_TRUE(out.hasLower());
        EXPECT_EQ(out.lower(), 8);
        EXPECT_EQ(out.modelOfCost(), "v -1 -2\nv -3 0\n");
        EXPECT_EQ(out.status(), "s SATISFIABLE");
        EXPECT_FALSE(out.answered());  // a cost and no proof: interrupted
    }
    portfolio::SetUpOutput sat4j;
    const std::string tail = "o 9\no 4\ns OPTIMUM FOUND\nv -1 2 -3 0\n";
    sat4j.feed(tail.data(), tail.size());
    EXPECT_TRUE(sat4j.answered());
    EXPECT_EQ(sat4j.lastModel(), "v -1 2 -3 0\n");
    EXPECT_EQ(sat4j.modelOfCost(), "");
}

// ---------------------------------------------------------------------------
// Weights of a WCNF file

TEST(WcnfWeights, LargestSoftWeight) {
    const uint64_t bound = 2147483647;
    struct Row {
        const char* name;
        const char* text;
        uint64_t largest;
    };
    const Row rows[] = {
        {"top within the bound: not read further", "p wcnf 2 2 100\n100 1 2 0\nnot a clause\n", 0},
        {"soft beyond", "c x\np wcnf 2 3 9000000000\n9000000000 1 2 0\n5 -1 0\n4294967296 -2 0\n", 4294967296},
        {"hard weights above top are hard", "p wcnf 1 2 3000000000\n3000000001 1 0\n7 -1 0\n", 7},
        {"no soft clause", "p wcnf 1 1 3000000000\n3000000000 1 0\n", 0},
        {"last line without newline", "p wcnf 1 2 9000000000\n1 1 0\n  \t8000000000 -1 0", 8000000000},
        {"no top: every clause is soft", "p wcnf 1 2\n3000000000 1 0\n2 -1 0\n", 3000000000},
        {"beyond 64 bits", "p wcnf 1 1\n99999999999999999999999 1 0\n", UINT64_MAX},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        test::writeFile(dir.file("pb.wcnf"), row.text);
        EXPECT_EQ(portfolio::largestSoftWeight(dir.file("pb.wcnf"), bound), row.largest) << row.name;
    }
    EXPECT_EQ(portfolio::largestSoftWeight(dir.file("missing.wcnf"), bound), 0u);
}

TEST(WcnfWeights, SoftWeightSum) {
    const uint64_t bound = 2147483647;
    struct Row {
        const char* name;
        const char* text;
        uint64_t sum;
    };
    const Row rows[] = {
        {"within the bound, top too", "p wcnf 2 3 100\n100 1 2 0\n40 1 0\n59 -2 0\n", 99},
        {"each fits, the sum does not", "p wcnf 1 3 5000000000\n2000000000 1 0\n2000000000 1 0\n", 4000000000},
        {"read until beyond the bound", "p wcnf 1 3 9000000000\n2147483647 1 0\n1 -1 0\n5 1 0\nnot a clause\n",
         2147483648},
        {"hard clauses do not count", "p wcnf 1 2 3000000000\n3000000000 1 0\n7 -1 0\n", 7},
        {"no top: every clause is soft", "p wcnf 1 2\n3000000000 1 0\n2 -1 0", 3000000000},
        {"beyond 64 bits", "p wcnf 1 1\n99999999999999999999999 1 0\n", UINT64_MAX},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        test::writeFile(dir.file("pb.wcnf"), row.text);
        EXPECT_EQ(portfolio::softWeightSum(dir.file("pb.wcnf"), bound), row.sum) << row.name;
    }
    EXPECT_EQ(portfolio::softWeightSum(dir.file("missing.wcnf"), bound), 0u);
}

// Every soft weight fits clasp's bound, but after propagating the hard unit
// -1 the soft clauses (1 3) are two on the literal 3, and the units -2 three
// on -2, whose weights clasp adds up beyond its bound: clasp answers
// "s UNKNOWN".  The shipped solver then gives the problem to Sat4j, whose
// optimum is the brute force's.
TEST(RealSolver, ShippedSolverTakesASumOfWeightsBeyondClaspsBound) {
    if (test::realSolver("sat4j").empty() || test::realSolver("clasp").empty()) return;  // failed already
    const uint64_t top = 9000000000;
    const std::vector<std::pair<uint64_t, std::vector<int>>> clauses = {
        {top, {-1}},        {top, {-3, 2}}, {2000000000, {1, 3}}, {2000000000, {1, 3}}, {2000000000, {-2}},
        {2000000000, {-2}}, {1, {-2}},
    };
    std::string text = "p wcnf 3 " + std::to_string(clauses.size()) + " " + std::to_string(top) + "\n";
    for (const auto& c : clauses) {
        text += std::to_string(c.first);
        for (int l : c.second) text += " " + std::to_string(l);
        text += " 0\n";
    }
    uint64_t best = UINT64_MAX;
    for (int m = 0; m < 8; ++m) {
        uint64_t cost = 0;
        bool hardHolds = true;
        for (const auto& c : clauses) {
            bool sat = false;
            for (int l : c.second) sat |= ((m >> (std::abs(l) - 1)) & 1) == (l > 0);
            if (!sat && c.first == top) hardHolds = false;
            if (!sat && c.first < top) cost += c.first;
        }
        if (hardHolds) best = std::min(best, cost);
    }
    ASSERT_EQ(best, 4000000000u);
    test::TempDir dir;
    test::writeFile(dir.file("pb.wcnf"), text);
    test::RunResult clasp = test::run({test::realSolver("clasp"), dir.file("pb.wcnf")});
    EXPECT_THAT(clasp.out, ::testing::HasSubstr("s UNKNOWN")) << "clasp solves it now: the routing may be relaxed";
    unsetenv("CLASP_MAXSAT_SETUPS");
    // On two cores the clasp set-ups alone: refused, then sat4j.
    setenv("CLASP_MAXSAT_CORES", "2", 1);
    test::RunResult r = test::run({test::shippedSolver(), dir.file("pb.wcnf")});
    EXPECT_THAT(r.out, ::testing::HasSubstr("c clasp-maxsat: no answer, and the soft weights sum beyond clasp's "
                                            "bound 2147483647: solved by sat4j"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("\no " + std::to_string(best) + "\n"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("\ns OPTIMUM FOUND\n"));
    // From four cores on the program's engine, with its 64-bit weights, is
    // among them: the optimum comes without sat4j.
    setenv("CLASP_MAXSAT_CORES", "4", 1);
    r = test::run({test::shippedSolver(), dir.file("pb.wcnf")});
    EXPECT_THAT(r.out, ::testing::HasSubstr("c clasp-maxsat: engine proved the optimum " + std::to_string(best)));
    EXPECT_THAT(r.out, ::testing::HasSubstr("\ns OPTIMUM FOUND\n"));
    unsetenv("CLASP_MAXSAT_CORES");
}

}  // namespace
