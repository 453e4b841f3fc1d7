// The aggregators' files and the solver protocol: the exact WCNF and CNF
// texts, write failures, and computeOptim against fake solvers (tiny shell
// scripts written at test time), and the RealSolver group: clasp and sat4j.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/encoding/Agregator.h"
#include "core/solving/SolverProcess.h"
#include "tests/Support.h"

using Minisat::Agregator;
using Minisat::ClauseSet;
using Minisat::Weight;

namespace {

// Opens the protected file and solver operations to the tests.
class Probe : public Agregator {
   public:
    Probe() : Agregator(Minisat::RunOptions(), 0) {}
    // The tests don't call agregate; the empty override is there so that a Probe can be created
    // and its file and solver operations used directly.
    void agregate(std::vector<std::vector<int>>&, std::vector<int>&, ClauseSet&, const char*, const char*, int&,
                  bool) override {}
    using Agregator::computeOptim;
    // The fake solvers print no model line: one soft literal stands for "the
    // problem has soft clauses".
    Weight computeOptim(const char* solver, const std::string& base, bool hasSoft = true) {
        // Whether this list is empty decides how a run without a cost line ends: with no soft
        // clause the optimum is 0, with one it is an error (see the "no cost" rows of
        // protocolCases).
        return Agregator::computeOptim(solver, base, hasSoft ? std::vector<int>{1} : std::vector<int>{});
    }
    using Agregator::printCnfFormula;
    using Agregator::printWcnfFormula;
};

// Counts newline characters, so text after the last newline doesn't count as a line.
size_t countLines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// ---------------------------------------------------------------------------
// Writers

TEST(AgregatorFiles, WcnfAndCnfTexts) {
    test::TempDir dir;
    Probe p;
    ClauseSet hard;
    hard.add(0, {1, -2});
    hard.add(0, std::vector<int>{});  // the empty clause: weight then "0"
    // A nonzero first argument becomes the leading literal of the clause, here -5 3; 0 adds none,
    // which is why the clause above stays empty.
    hard.add(-5, {3});
    // The header holds the given variable count 7, then 3 hard + 2 soft = 5 clauses, then the top
    // weight 3 + 4 + 1 = 8. One more than the sum of the soft weights makes breaking a hard clause
    // cost more than breaking every soft one. Hard lines come first, then weight i with soft
    // literal i.
    p.printWcnfFormula(dir.file("a.wcnf"), 7, {-1, 2}, {3, 4}, hard);
    EXPECT_EQ(test::readFile(dir.file("a.wcnf")),
              "p wcnf 7 5 8\n"
              "8 1 -2 0\n"
              "8 0\n"
              "8 -5 3 0\n"
              "3 -1 0\n"
              "4 2 0\n");
    // The same hard clauses without weights: the empty clause becomes a line with just the
    // terminating 0, and still counts in the header.
    p.printCnfFormula(dir.file("a.cnf"), 7, hard);
    EXPECT_EQ(test::readFile(dir.file("a.cnf")),
              "p cnf 7 3\n"
              "1 -2 0\n"
              "0\n"
              "-5 3 0\n");
}

TEST(AgregatorFiles, WcnfEdgeCases) {
    test::TempDir dir;
    Probe p;
    ClauseSet hard;
    hard.add(0, {2});
    // No soft clause: top weight 1 on every hard line.
    p.printWcnfFormula(dir.file("n.wcnf"), 3, {}, {}, hard);
    EXPECT_EQ(test::readFile(dir.file("n.wcnf")), "p wcnf 3 1 1\n1 2 0\n");
    // Weights and their sum beyond 32 bits, up to the largest top weight.
    const Weight big = INT64_MAX / 2;
    // INT64_MAX / 2 is 4611686018427387903; twice that plus 1 is exactly INT64_MAX, the last top
    // weight that fits.
    p.printWcnfFormula(dir.file("b.wcnf"), 4, {-1, -3}, {big, big}, hard);
    EXPECT_EQ(test::readFile(dir.file("b.wcnf")),
              "p wcnf 4 3 9223372036854775807\n9223372036854775807 2 0\n4611686018427387903 -1 0\n"
              "4611686018427387903 -3 0\n");
    // Nothing at all.
    ClauseSet none;
    p.printWcnfFormula(dir.file("e.wcnf"), 1, {}, {}, none);
    EXPECT_EQ(test::readFile(dir.file("e.wcnf")), "p wcnf 1 0 1\n");
    p.printCnfFormula(dir.file("e.cnf"), 1, none);
    EXPECT_EQ(test::readFile(dir.file("e.cnf")), "p cnf 1 0\n");
}

TEST(AgregatorFiles, WeightSumBeyond64BitsIsRefused) {
    test::TempDir dir;
    Probe p;
    ClauseSet hard;
    // The two vectors overflow at different steps. INT64_MAX + 1 already overflows in the sum. In
    // the second, 4611686018427387904 + 4611686018427387903 is exactly INT64_MAX, so the sum fits
    // but the top weight, one more, does not.
    for (std::vector<Weight> weights :
         {std::vector<Weight>{INT64_MAX, 1}, std::vector<Weight>{INT64_MAX / 2 + 1, INT64_MAX / 2}}) {
        // The refusal ends the process with status 3, so the call runs in a child whose status and
        // standard error can be examined.
        test::RunResult r = test::inChild([&] { p.printWcnfFormula(dir.file("o.wcnf"), 3, {1, 2}, weights, hard); });
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "c The soft-clause weights of " + dir.file("o.wcnf") + " sum beyond the 64-bit range\n");
        // The weights must be checked before the file is opened, or a refused problem would leave
        // a partial file behind.
        EXPECT_FALSE(test::fileExists(dir.file("o.wcnf")));
    }
}

TEST(AgregatorFiles, WriteFailureNamesTheFile) {
    Probe p;
    ClauseSet hard;
    // Roughly two megabytes of text, so that writes fail while clauses are still being produced
    // and not just when the file is closed. The largest variable is 99999 + 3 = 100002, below the
    // declared 100003.
    for (int i = 0; i < 100000; ++i) hard.add(0, {i + 1, -(i + 2), i + 3});
    for (bool wcnf : {true, false}) {
        // /dev/full can be opened like a normal file, but every write to it fails with "No space
        // left on device".
        test::RunResult r = test::inChild([&] {
            if (wcnf)
                p.printWcnfFormula("/dev/full", 100003, {1}, {1}, hard);
            else
                p.printCnfFormula("/dev/full", 100003, hard);
        });
        EXPECT_EQ(r.status, 1);
        // However many writes are attempted, the failure is reported once.
        EXPECT_EQ(countLines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(AgregatorFiles, LargeFileMatchesPrintf) {
    // Crosses the writer's buffer several times.
    test::TempDir dir;
    Probe p;
    ClauseSet hard;
    std::string want = "p cnf 2000001 600000\n";
    char line[64];
    for (int i = 0; i < 600000; ++i) {
        // Signs and digit counts vary from line to line. The longest line has 27 characters with
        // its newline, well within the 64-byte buffer.
        int a = i * 3 + 1, b = -(i * 3 + 2), c = 2000000 - i;
        hard.add(0, {a, b, c});
        snprintf(line, sizeof line, "%d %d %d 0\n", a, b, c);
        want += line;
    }
    p.printCnfFormula(dir.file("l.cnf"), 2000001, hard);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts, which run to many
    // megabytes.
    EXPECT_TRUE(test::readFile(dir.file("l.cnf")) == want);
}

// ---------------------------------------------------------------------------
// Solver protocol with fake solvers

struct ProtocolCase {
    const char* name;
    std::string script;  // body of the fake solver (after "#!/bin/sh")
    bool hasSoft;
    // Otherwise the exit status of the process: 2 when the solver run itself failed, 3 when the
    // run ended but gave no usable optimum.
    int status;  // 0: computeOptim returns `optimum`
    Weight optimum;
    std::string opt;     // expected content of the .opt file
    // An empty string is found in any text, so rows with "" put no condition on standard error.
    std::string errHas;  // substring of standard error
};

// Start of the message that goes with status 3; the path of the .opt file follows it.
const std::string collec = "c An error occurs when we collec the optimal solution ";

// Each cost line adds the text between its first and second space to the .opt file, and the last
// one gives the optimum. So "o  7" stores an empty line, which is an error when it comes last but
// harmless when "o 4" follows. A cost beyond 64 bits is stored as printed and read as INT64_MAX.
// After a signal, or exit 1 without a status line, the .opt file stays empty even though a cost
// was printed; exit 30 after a cost is accepted.
const ProtocolCase protocolCases[] = {
    {"several costs, the last is used", "printf 'c x\\no 7\\nv 1 0\\no 5\\ns OPTIMUM FOUND\\n'\n", true, 0, 5, "7\n5\n",
     ""},
    {"cost line with two spaces", "printf 'o  7\\n'\n", true, 3, 0, "\n", "holds a 64-bit integer"},
    {"two spaces then a number", "printf 'o  9\\no 4\\n'\n", true, 0, 4, "\n4\n", ""},
    {"no cost, optimum found, no soft clause", "echo 's OPTIMUM FOUND'\n", false, 0, 0, "", ""},
    {"no cost, optimum found, soft clauses", "echo 's OPTIMUM FOUND'\n", true, 3, 0, "", "printed no line"},
    {"no cost, satisfiable, no soft clause", "printf 'v -1 0\\ns SATISFIABLE\\n'\nexit 10\n", false, 0, 0, "", ""},
    {"unsatisfiable", "echo 's UNSATISFIABLE'\nexit 20\n", true, 3, 0, "",
     "c The solver reported \"s UNSATISFIABLE\": the hard clauses have no model"},
    {"unknown", "printf 'o 3\\ns UNKNOWN\\n'\n", true, 3, 0, "3\n", "\"s UNKNOWN\" instead of"},
    {"killed by a signal", "printf 'o 3\\n'\nkill -9 $$\n", true, 2, 0, "", "killed by signal 9"},
    {"costs then a failing exit", "printf 'o 5\\n'\nexit 1\n", true, 2, 0, "", "exit status 1 without a status line"},
    {"costs then exit 30", "printf 'o 4\\n'\nexit 30\n", true, 0, 4, "4\n", ""},
    {"exit status ignored", "printf 'o 6\\ns OPTIMUM FOUND\\n'\nexit 30\n", true, 0, 6, "6\n", ""},
    {"no final newline", "printf 'o 12'\n", true, 0, 12, "12\n", ""},
    {"64-bit costs", "printf 'o 9223372036854775807\\no 99999999999999999999\\n'\n", true, 0, INT64_MAX,
     "9223372036854775807\n99999999999999999999\n", ""},
    {"stderr shown when the run fails", "echo 'solver says hi' >&2\nprintf 'o 3\\ns UNKNOWN\\n'\n", true, 3, 0, "3\n",
     "c solver stderr: solver says hi\nc The solver reported \"s UNKNOWN\""},
    {"garbage and long lines",
     "printf 'c \\000\\377\\001 binary\\n'\nhead -c 3000000 /dev/zero | tr '\\000' 7\necho\n"
     "printf 'v '; head -c 2000000 /dev/zero | tr '\\000' ' '; echo\nprintf 'o 8\\n'\n",
     true, 0, 8, "8\n", ""},
    {"solver reads no input", "cat\necho 'o 2'\n", true, 0, 2, "2\n", ""},
};

// GoogleTest finds this overload by argument type and shows the row's name in place of a dump of
// its bytes.
void PrintTo(const ProtocolCase& row, std::ostream* os) { *os << row.name; }

class Protocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(Protocol, FakeSolver) {
    const ProtocolCase& c = GetParam();
    test::TempDir dir;
    std::string solver = dir.file("solver.sh"), base = dir.file("pb");
    test::writeScript(solver, c.script);
    test::writeFile(base + ".wcnf", "p wcnf 1 0 1\n");
    // A failing computeOptim ends the process, so it runs in a child; on success the optimum comes
    // back through the child's standard output.
    test::RunResult r = test::inChild([&] {
        Probe p;
        Weight opt = p.computeOptim(solver.c_str(), base, c.hasSoft);
        printf("optimum %lld\n", (long long)opt);
    });
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
        EXPECT_EQ(r.out, "optimum " + std::to_string(c.optimum) + "\n") << r.err;
    } else if (c.status == 3) {
        EXPECT_NE(r.err.find(collec + base + ".opt\n"), std::string::npos) << r.err;
    } else {
        // A failed solver run: one line naming how the solver ended.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    // Checked for failing rows too: the costs read stay in the file with status 3, while a failed
    // run leaves it empty.
    EXPECT_EQ(test::readFile(base + ".opt"), c.opt);
}

INSTANTIATE_TEST_SUITE_P(Table, Protocol, ::testing::ValuesIn(protocolCases), test::ByName());

TEST(Protocol, SolverThatCannotRun) {
    test::TempDir dir;
    std::string base = dir.file("pb");
    std::string notExecutable = dir.file("plain.sh");
    test::writeFile(notExecutable, "#!/bin/sh\necho 'o 1'\n");
    // With no execute bit at all, even root is refused, so this case doesn't depend on who runs
    // the tests.
    chmod(notExecutable.c_str(), 0644);
    std::string noInterpreter = dir.file("bare.sh");  // no "#!" line: not a program
    // A shell, or execvp, would fall back to interpreting such a file with /bin/sh; here the run
    // must fail with "Exec format error" instead.
    test::writeFile(noInterpreter, "echo 'o 1'\n");
    chmod(noInterpreter.c_str(), 0755);
    struct {
        std::string path, reason;
    } cases[] = {{dir.file("missing"), "No such file or directory"},
                 {noInterpreter, "Exec format error"},
                 {notExecutable, "Permission denied"},
                 {dir.path(), "Is a directory"}};
    for (const auto& c : cases) {
        // A cost left by an earlier run must not survive a run that never started, or it could be
        // taken for the new result.
        test::writeFile(base + ".opt", "stale\n");
        test::RunResult r = test::inChild([&] { Probe().computeOptim(c.path.c_str(), base); });
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.err, "c Could not run the solver " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(test::readFile(base + ".opt"), "") << "the result file is truncated";
    }
}

TEST(Protocol, ResultFileThatCannotBeWritten) {
    test::TempDir dir;
    std::string solver = dir.file("solver.sh");
    test::writeScript(solver, "echo 'o 1'\n");
    const std::string execution = "c An error occurs during the execution of ";

    // Cannot be created: a folder stands where the .opt file should be.
    std::string base = dir.file("folder");
    // Opening a folder for writing fails, so two lines are expected: the cause, then the command
    // that was to be run.
    mkdir((base + ".opt").c_str(), 0755);
    test::RunResult r = test::inChild([&] { Probe().computeOptim(solver.c_str(), base); });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "c Could not create " + base + ".opt: Is a directory\n" + execution + solver + " " + base + ".wcnf\n");

    // Read-only (does not stop root, who may write anyway).
    base = dir.file("readonly");
    test::writeFile(base + ".opt", "");
    chmod((base + ".opt").c_str(), 0444);
    // The permission bits don't bind root, so the checks run only when the file is really
    // unwritable for this user.
    if (access((base + ".opt").c_str(), W_OK) != 0) {
        r = test::inChild([&] { Probe().computeOptim(solver.c_str(), base); });
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Permission denied\n" + execution), std::string::npos) << r.err;
    }

    // Created, but writing fails (a full disk): one line naming the file,
    // status 1, as for every output that cannot be written.
    base = dir.file("full");
    // Through the link the .opt file opens normally and the error appears only on writing, which
    // gives status 1 instead of the 2 of a file that can't be opened.
    ASSERT_EQ(symlink("/dev/full", (base + ".opt").c_str()), 0);
    r = test::inChild([&] { Probe().computeOptim(solver.c_str(), base); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR! Could not write file: " + base + ".opt (write failed: No space left on device)\n");
}

TEST(Protocol, HostileNamesAreNamesNotShellText) {
    test::TempDir dir;
    // Each touch command would leave a marker file if a shell ever expanded the name; the spaces,
    // quotes, semicolons and & would split or break an unquoted command line.
    std::string odd = dir.file("a b 'q\" $(touch pwned) ; touch pwned2 `touch pwned3` &");
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    std::string solver = odd + "/so lver;$(touch pwned4).sh";
    // The fake solver records the argument it received and checks the file.
    test::writeScript(solver, "printf '%s' \"$1\" > \"$(dirname \"$0\")/argument\"\n[ -f \"$1\" ] && echo 'o 3'\n");
    std::string base = odd + "/pb $(touch pwned5); x";
    test::writeFile(base + ".wcnf", "p wcnf 1 0 1\n");
    test::RunResult r = test::inChild([&] { printf("%lld\n", (long long)Probe().computeOptim(solver.c_str(), base)); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    EXPECT_EQ(test::readFile(odd + "/argument"), base + ".wcnf");
    EXPECT_EQ(test::readFile(base + ".opt"), "3\n");
    // A marker would appear in the working directory of whichever shell ran the command, so the
    // current folder, the temporary folder and the odd folder are all searched.
    for (const char* f : {"pwned", "pwned2", "pwned3", "pwned4", "pwned5"}) {
        EXPECT_FALSE(test::fileExists(f));
        EXPECT_FALSE(test::fileExists(dir.file(f)));
        EXPECT_FALSE(test::fileExists(odd + "/" + f));
    }
}

TEST(Protocol, LongNames) {
    test::TempDir dir;
    std::string deep = dir.path();
    // Six levels of 201 characters give paths of over 1400 characters with the base name, while
    // each component stays under the usual limit of 255, even "z" 200 times plus ".wcnf".
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(200, (char)('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    std::string solver = deep + "/solver.sh", base = deep + "/" + std::string(200, 'z');
    test::writeScript(solver, "echo 'o 11'\n");
    Probe p;
    ClauseSet hard;
    hard.add(0, {1});
    p.printWcnfFormula(base + ".wcnf", 2, {-1}, {11}, hard);
    EXPECT_EQ(p.computeOptim(solver.c_str(), base), 11);
    EXPECT_EQ(test::readFile(base + ".opt"), "11\n");
}

// The solver runs in a process group of its own, recorded while it runs.
pid_t seenRunning = 0;
// Runs while computeOptim is still waiting for the solver. That is the moment to sample
// runningSolver, since it is back to 0 once computeOptim returns.
void recordRunning(int) { seenRunning = Minisat::runningSolver; }

TEST(Protocol, SolverRunsInItsOwnRecordedProcessGroup) {
    test::TempDir dir;
    std::string solver = dir.file("solver.sh");
    // The script records its own pid, then its process group, which is field 5 of /proc/PID/stat,
    // and signals its parent, the test process. The sleep keeps it alive while the handler samples
    // runningSolver.
    test::writeScript(solver,
                      "echo $$ > \"$(dirname \"$0\")/pid\"\n"
                      "cut -d' ' -f5 /proc/$$/stat > \"$(dirname \"$0\")/pgid\"\n"
                      "kill -USR1 $PPID\nsleep 0.2\necho 'o 1'\n");
    struct sigaction sa {
    }, old{};
    // The rest of sa is zero, so SA_RESTART is off and the signal may interrupt a blocking call
    // with EINTR; computeOptim must still return the cost 1.
    sa.sa_handler = recordRunning;
    sigaction(SIGUSR1, &sa, &old);
    seenRunning = 0;
    EXPECT_EQ(Probe().computeOptim(solver.c_str(), dir.file("pb")), 1);
    sigaction(SIGUSR1, &old, nullptr);
    int pid = atoi(test::readFile(dir.file("pid")).c_str());
    EXPECT_GT(pid, 0);
    // A process group id equal to the pid means the solver leads its own group, so a signal sent
    // to that group reaches the solver and its children but not the tests.
    EXPECT_EQ(atoi(test::readFile(dir.file("pgid")).c_str()), pid);
    EXPECT_EQ(seenRunning, pid);
    EXPECT_EQ(Minisat::runningSolver, 0);
}

// ---------------------------------------------------------------------------
// Real solvers

// hard: (1 2) (-1 -3) (2 3); soft: -1 w3, -2 w2, -3 w4, 1 w1.  Optimum 3:
// {2} costs 2 + 1 = 3, {1,2} costs 3 + 2 = 5, {2,3} 2+4+1, {1} needs 2 or 3.
void writeSmallProblem(const std::string& name, Weight scale) {
    Probe p;
    ClauseSet hard;
    hard.add(0, {1, 2});
    hard.add(0, {-1, -3});
    hard.add(0, {2, 3});
    // Multiplying every weight by the same factor keeps the best model and multiplies the optimum,
    // so callers expect 3 * scale.
    p.printWcnfFormula(name, 4, {-1, -2, -3, 1}, {3 * scale, 2 * scale, 4 * scale, 1 * scale}, hard);
}

TEST(RealSolver, Clasp) {
    const std::string claspPath = test::realSolver("clasp");
    if (claspPath.empty()) return;  // failed already
    const char* clasp = claspPath.c_str();
    test::TempDir dir;
    std::string base = dir.file("pb");
    writeSmallProblem(base + ".wcnf", 1);
    EXPECT_EQ(Probe().computeOptim(clasp, base), 3);
    std::string opt = test::readFile(base + ".opt");
    // Without two characters, size() - 2 below would wrap around and substr would throw.
    ASSERT_GE(opt.size(), 2u);
    // The solver may print the costs of worse models first, so only the end of the file is
    // compared.
    EXPECT_EQ(opt.substr(opt.size() - 2), "3\n");
    // A bare program name is looked up in PATH, as a shell would.
    EXPECT_EQ(Probe().computeOptim("clasp", base), 3);

    // No soft clause: clasp says "s SATISFIABLE" and prints no cost.
    Probe p;
    ClauseSet hard;
    hard.add(0, {1, 2});
    p.printWcnfFormula(base + ".wcnf", 3, {}, {}, hard);
    EXPECT_EQ(p.computeOptim(clasp, base, false), 0);
    EXPECT_EQ(test::readFile(base + ".opt"), "");

    // Soft clauses that the hard clauses already satisfy: clasp again says
    // "s SATISFIABLE" without a cost; its model satisfies every soft literal,
    // so the optimum is 0.
    ClauseSet forced;
    forced.add(0, {1});
    forced.add(0, {-2});
    p.printWcnfFormula(base + ".wcnf", 3, {1, -2}, {3, 4}, forced);
    EXPECT_EQ(p.computeOptim(clasp, base, std::vector<int>{1, -2}), 0);
    // A model that leaves a soft literal false proves nothing.
    test::writeScript(dir.file("liar"), "echo 'v 1 2 0'\necho 's SATISFIABLE'\n");
    test::RunResult liar = test::inChild([&] {
        Probe().computeOptim(dir.file("liar").c_str(), base, std::vector<int>{1, -2});
    });
    EXPECT_EQ(liar.status, 3) << liar.err;

    // Inconsistent hard clauses.
    hard.add(0, {-1});
    // Together with the clause (1 2) added earlier, the units -1 and -2 leave no model.
    hard.add(0, {-2});
    p.printWcnfFormula(base + ".wcnf", 3, {1}, {1}, hard);
    test::RunResult r = test::inChild([&] { Probe().computeOptim(clasp, base); });
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("\"s UNSATISFIABLE\": the hard clauses have no model"), std::string::npos) << r.err;
}

TEST(RealSolver, Sat4jWithWeightsBeyond32Bits) {
    const std::string solver = test::realSolver("sat4j");
    if (solver.empty()) return;  // failed already
    test::TempDir dir;
    std::string base = dir.file("pb");
    // Even the smallest weight, 2^33 = 8589934592, needs more than 32 bits; the expected optimum
    // is 3 * 2^33 = 25769803776.
    const Weight scale = (Weight)1 << 33;
    writeSmallProblem(base + ".wcnf", scale);
    EXPECT_EQ(Probe().computeOptim(solver.c_str(), base), 3 * scale);
}

}  // namespace
