// Merging with the program's own MaxSAT engine (-solver builtin): random
// small instances under every aggregation, both distances and both
// within-source aggregations, through the built program, against the
// brute-force oracle; the options around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

// One row of the comparison with the oracle: an aggregation over the sources and, if wanted, one
// inside each source. The second is kept as an int so that -1 can stand for its absence; the test
// decides by "< 0", so an enumerator whose value is 0 still counts as a choice.
struct EngineRound {
    test::AggregatorKind aggregation;
    int within;  // -1: none, else a test::WithinKind
};

// The first five rows leave out the within-source step and the last two add it, with Sum and Max
// each used once beside a different aggregation, instead of the full product of the two kinds.
const EngineRound engineRounds[] = {
    {test::AggregatorKind::Sum, -1},
    {test::AggregatorKind::Max, -1},
    {test::AggregatorKind::Psum, -1},
    {test::AggregatorKind::Leximin, -1},
    {test::AggregatorKind::Leximax, -1},
    {test::AggregatorKind::Sum, (int)test::WithinKind::Sum},
    {test::AggregatorKind::Leximin, (int)test::WithinKind::Max},
};

}  // namespace

TEST(EngineMerge, EveryAggregationMatchesTheOracle) {
    // One generator with a fixed seed runs through the three loops: 7 rows, 2 distances and 12
    // instances make 168 program runs. A row inserted in the middle shifts the draws, and so the
    // instances, of the rows after it.
    std::mt19937 rng(31);
    test::TempDir dir;
    for (const EngineRound& round : engineRounds)
        for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
            for (int i = 0; i < 12; ++i) {
                const test::Instance inst = test::randomInstance(rng);
                std::vector<std::string> args = {dir.file("in.txt"),
                                                 dir.file("out"),
                                                 "-d",
                                                 test::distanceWord(d),
                                                 "-a",
                                                 test::aggregatorWord(round.aggregation),
                                                 "-solver",
                                                 "builtin"};
                test::Merged expected;
                // The command line and the oracle call must describe the same merge, so the branch
                // that adds -within to the arguments also picks the oracle function that takes it.
                if (round.within < 0) {
                    expected = test::merge(inst, d, round.aggregation);
                } else {
                    const auto w = (test::WithinKind)round.within;
                    args.insert(args.end(), {"-within", test::withinWord(w)});
                    expected = test::mergeWithin(inst, d, w, round.aggregation);
                }
                // The trace carries the whole instance text, since the input file is overwritten
                // by the next round and its directory is temporary.
                SCOPED_TRACE(test::aggregatorWord(round.aggregation) + std::string(" ") + test::distanceWord(d) +
                             (round.within < 0 ? "" : " within") + "\n" + inst.text());
                test::writeFile(dir.file("in.txt"), inst.text());
                const test::RunResult r = test::runVantrel(args);
                // Fatal on purpose: the output name is the same in each round, so after a failed
                // run the next line could read the out.cnf of an earlier instance.
                ASSERT_EQ(r.status, 0) << r.out << r.err;
                // The result is compared as a set of models over the instance's inst.N variables,
                // not as text, so the program is free in how it writes its clauses.
                EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
            }
}

TEST(EngineMerge, OptionsAroundTheEngine) {
    test::TempDir dir;
    const std::string input = test::sourcePath("examples/council.profile");
    // A case gives the arguments that follow the common ones, the exit status, and a line looked
    // for in standard output and standard error joined, so the table need not say which stream
    // carries it.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* line;
    } cases[] = {
        // First: the usage errors after it leave its files alone.
        {"listing and report",
         {"-a", "max", "-solver", "builtin", "-models", "0", "-report", dir.file("r.json")},
         0,
         "c Number of merged models: 5\n"},
        {"another word", {"-a", "sum", "-solver", "clasp"}, 64, "c The value of -solver must be builtin: clasp\n"},
        {"with -path",
         {"-a", "sum", "-solver", "builtin", "-path", test::exactMaxSat()},
         64,
         "c The options -path and -solver name two solvers: give one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {input, dir.file("out"), "-d", "hamming"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::RunResult r = test::runVantrel(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.line), std::string::npos) << r.out << r.err;
    }
    // The report names the engine as the solver, with its costs and bounds;
    // OUT.opt holds the costs, as any solver's.
    const std::string report = test::readFile(dir.file("r.json"));
    EXPECT_NE(report.find("\"solver\": \"builtin\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"lower_bound\": 2"), std::string::npos) << report;
    const std::string costs = test::readFile(dir.file("out.opt"));
    // The last line is cut out by searching backwards from the second to last character, which
    // skips the final line feed. With "5\n2\n" the search starts at index 2, finds the line feed
    // at 1 and leaves "2\n"; with one line it finds nothing, and npos + 1 wraps to 0, which keeps
    // the whole text.
    EXPECT_EQ(costs.substr(costs.rfind('\n', costs.size() - 2) + 1), "2\n");
}

// Leximin and leximax solve their groups in one engine, with no file between
// them: the problem file left at the end, the result CNF and the group
// lines are those of a series of solver runs.
TEST(EngineMerge, LexicographicGroupsInOneEngineLeaveTheFilesOfASeries) {
    test::TempDir dir;
    const std::string input = test::sourcePath("examples/survey.profile");
    // Collects the run of "c " lines that starts at "c run:", and stops at the first line of
    // another kind or one that mentions "Encoding". Without a "c run:" the result is empty.
    auto groupLines = [](const std::string& out) {
        std::string lines;
        for (size_t at = out.find("c run:"); at != std::string::npos && at < out.size();) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            if (line.rfind("c ", 0) != 0 || line.find("Encoding") != std::string::npos) break;
            lines += line + "\n";
            at = end + 1;
        }
        return lines;
    };
    for (const char* aggregation : {"leximin", "leximax"})
        for (const char* encoding : {"pairwise", "compact"}) {
            SCOPED_TRACE(std::string(aggregation) + " " + encoding);
            // The two runs differ in the output name and in the choice of solver alone, so a
            // difference between their files comes from the way the groups are solved.
            const test::RunResult engine =
                test::runVantrel({input, dir.file("engine"), "-d", "hamming", "-a", aggregation, "-lex-encoding",
                                  encoding, "-solver", "builtin"});
            const test::RunResult series =
                test::runVantrel({input, dir.file("series"), "-d", "hamming", "-a", aggregation, "-lex-encoding",
                                  encoding, "-path", test::exactMaxSat()});
            ASSERT_EQ(engine.status, 0) << engine.out << engine.err;
            ASSERT_EQ(series.status, 0) << series.out << series.err;
            EXPECT_EQ(test::readFile(dir.file("engine.wcnf")), test::readFile(dir.file("series.wcnf")));
            EXPECT_EQ(test::readFile(dir.file("engine.cnf")), test::readFile(dir.file("series.cnf")));
            EXPECT_EQ(groupLines(engine.out), groupLines(series.out));
            // Two empty extracts would compare equal above; this makes sure that the engine's run
            // did print a line for a first group.
            EXPECT_NE(groupLines(engine.out).find("c   1:"), std::string::npos) << engine.out;
        }
}

namespace {

// An instance the engine takes long to solve: 100 variables, 10 sources of
// 200 clauses, each source satisfied by a hidden model of its own (a
// quarter of the variables flipped from a common one).
std::string hardInstance() {
    // The text is built from raw generator draws with % and &, without the library's
    // distributions, whose results may differ between implementations; the mt19937 sequence itself
    // is fixed by the standard, so the instance is the same on each platform.
    std::mt19937 rng(5);
    const int vars = 100, sources = 10, clauses = 200;
    std::vector<bool> common(vars + 1);
    for (int v = 1; v <= vars; ++v) common[v] = rng() & 1;
    std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(sources) + "\n";
    for (int s = 0; s < sources; ++s) {
        std::vector<bool> hidden = common;
        for (int v = 1; v <= vars; ++v)
            if (rng() % 4 == 0) hidden[v] = !hidden[v];
        text += "s 1\n";
        for (int c = 0; c < clauses; ++c) {
            int lits[3];
            for (int& l : lits) l = (int)(rng() % vars) + 1, l = rng() & 1 ? l : -l;
            // A literal is false when its sign disagrees with the hidden value. If the three are
            // false, turning the first one round makes the clause true: literal 5 with hidden[5]
            // false becomes -5. This keeps the hidden model a model of its source.
            if ((lits[0] > 0) != hidden[std::abs(lits[0])] && (lits[1] > 0) != hidden[std::abs(lits[1])] &&
                (lits[2] > 0) != hidden[std::abs(lits[2])])
                lits[0] = -lits[0];
            text += std::to_string(lits[0]) + " " + std::to_string(lits[1]) + " " + std::to_string(lits[2]) + " 0\n";
        }
    }
    return text;
}

// Lists what a stopped run must not leave: temporary files, the lock and a result CNF. The problem
// file out.wcnf is not among them, so its presence is no failure here.
std::vector<std::string> leftoversIn(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp.") != std::string::npos || name == "out.lock" || name == "out.cnf") left.push_back(name);
    }
    return left;
}

}  // namespace

// The time limit and Ctrl-C stop the engine at once, as they stop a solver
// process: status 2, the bounds so far on the terminal, nothing left behind.
TEST(EngineMerge, TimeoutAndInterruptStopTheEngineLeavingNothing) {
    test::TempDir dir;
    test::writeFile(dir.file("hard.txt"), hardInstance());
    const std::vector<std::string> args = {
        dir.file("hard.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-solver", "builtin"};
    std::vector<std::string> timed = args;
    timed.insert(timed.end(), {"-timeout", "1"});
    const test::RunResult r = test::runVantrel(timed);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("c The solver ran out of its 1 s: stopped"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("c best cost found: "), std::string::npos) << r.err;
    EXPECT_EQ(leftoversIn(dir.path()), std::vector<std::string>{});

    // The program is started by hand here, because the test needs its process id while it is still
    // running. The pointers in argv lead into the strings of words, so words must be complete
    // before they are taken and must not change until execv.
    std::vector<char*> argv;
    std::vector<std::string> words = {VANTREL_BIN};
    words.insert(words.end(), args.begin(), args.end());
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the child without running the exit handlers
        // and stream flushes copied from the test process, and 127 cannot pass for the expected
        // status 2.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Interrupted while it solves: once the problem file is there.
    EXPECT_TRUE(test::eventually([&] { return test::fileExists(dir.file("out.wcnf")); }));
    usleep(200 * 1000);
    kill(pid, SIGINT);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so the poll can give up; once it
    // returns pid, the child is reaped and status is filled in.
    const bool ended = test::eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    // A child that ignored the signal is killed and reaped before the assertion below leaves the
    // test, so no process stays behind.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the program outlived Ctrl-C";
    // The program has to handle the signal and exit by itself: death by SIGINT would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "wait status " << status;
    EXPECT_EQ(leftoversIn(dir.path()), std::vector<std::string>{});
}
