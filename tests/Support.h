// Shared test helpers: temporary folders, files, running the built program
// (or any other) with its standard output and error captured, the solvers of
// the tests, fake solver scripts, and the names of table-driven cases.
#ifndef vantrel_tests_Support_h
#define vantrel_tests_Support_h

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "utils/ClauseSet.h"

namespace test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// A fresh folder under /tmp, removed with its contents on destruction.
class TempDir {
   public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

   private:
    std::string dir;
};

// What a run may change in the child before it starts the program: resource
// limits (setrlimit of `resource` to `value`, soft and hard), and a file that
// receives standard output instead of the capture (`out` stays empty).
struct RunSetup {
    struct Limit {
        int resource;
        unsigned long long value;
    };
    std::vector<Limit> limits;
    std::string stdoutPath;
};

// Runs `argv` (argv[0] is the program path) in folder `cwd`, standard input
// from /dev/null.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd = ".", const RunSetup& setup = RunSetup());

// Runs the built vantrel binary with `args`.
RunResult runVantrel(const std::vector<std::string>& args, const std::string& cwd = ".",
                     const RunSetup& setup = RunSetup());

// Runs `body` in a forked child of the test process with standard output and
// error captured; the status is the child's exit status (0 when `body`
// returns, 128 + signal when killed), so code that ends the process through
// its fatal path can be checked in place.
RunResult inChild(const std::function<void()>& body);

// Whether the program under test is built with AddressSanitizer, which
// reserves terabytes of address space: an address-space limit cannot apply.
bool underAddressSanitizer();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// Path of a file of the source tree, e.g. sourcePath("examples/agents.txt").
std::string sourcePath(const std::string& rel);

// ---------------------------------------------------------------------------
// Solvers

// The exact MaxSAT solver built with the tests (tests/ExactMaxSat.cc): the
// solver of every test that needs a correct one, whatever is installed.
const std::string& exactMaxSat();

// A real solver for the RealSolver group: "clasp" (found in PATH) or
// "sat4j" (a script running sat4j's MaxSAT jar with the java of PATH).  When
// it cannot be found, the calling test fails, loudly, and "" is returned:
// the group exists to run those solvers, never to skip them.
std::string realSolver(const std::string& name);

// The shipped solver, scripts/clasp-maxsat, set (through the environment
// the runs inherit) to run the portfolio program of this build tree.
std::string shippedSolver();

// Path of program `name` in the folders of PATH, "" when none has it.
std::string findInPath(const std::string& name);

// Writes an executable shell script: "#!/bin/sh" and `body` (a fake solver).
void writeScript(const std::string& path, const std::string& body);

// ---------------------------------------------------------------------------
// Clause sets and table-driven cases

using Clauses = std::vector<std::vector<int>>;

// The clauses of a clause set, in order, as plain vectors.
Clauses toVectors(const Minisat::ClauseSet& cls);

// A solver script in `dir` that prints `output` (printf escapes allowed) and
// exits 0; returns its path.
std::string fakeSolver(const TempDir& dir, const std::string& output);

// Whether process `pid` still runs: it exists and is not a zombie (read
// from /proc by pid; an orphan may wait a moment to be reaped).
bool processRunning(int pid);
// Polls `done` every 5 ms until it holds (true) or 20 s have passed (false).
bool eventually(const std::function<bool()>& done);

// `text` as a test name: gtest allows letters, digits and '_' only.
std::string caseName(const std::string& text);

// Name generator of a table whose rows have a `name`:
// INSTANTIATE_TEST_SUITE_P(Table, Suite, ValuesIn(rows), test::ByName()).
// Each row type also has its
//   void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
// beside it, so that ctest -N and failure messages show the row's name
// rather than its bytes.
struct ByName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace test

#endif
