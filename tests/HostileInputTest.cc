// Hostile input and a hostile environment: variable numbers at the edge of
// the int range, instances that need more memory or more variables than
// there are, file-size limits and full disks.  Whatever happens, the program
// ends with one clear line and a defined status, and never leaves a
// truncated file that looks complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/encoding/Agregator.h"
#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/Distance.h"
#include "tests/Support.h"
#include "utils/Cardinality.h"
#include "utils/Writer.h"

using Minisat::ClauseSet;

namespace {

off_t fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// n sources "s 1 / 1 0" over variable 1, after a header announcing N
// variables: a tiny file whose lexicographic encoding grows with n^2.
std::string manySources(int n, int N = 1) {
    std::string text = "p cnf " + std::to_string(N) + " " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += "s 1\n1 0\n";
    return text;
}

const std::string tooManyVariables =
    "c ERROR! The encoding needs more than 2147483646 variables, the most a DIMACS file can number\n";

// ---------------------------------------------------------------------------
// Variable numbers

struct RangeCase {
    const char* name;
    std::string input;
    std::string err;  // the whole of standard error
};

const RangeCase rangeCases[] = {
    // -INT_MIN is no int: the literal used to overflow while its variable was
    // computed.
    {"literal INT_MIN", "1 -2147483648 0\n", "PARSE ERROR! Variable out of range: 2147483648\n"},
    // Variable INT_MAX would make the count of variables INT_MAX + 1.
    {"literal INT_MAX", "2147483647 0\n", "PARSE ERROR! Variable out of range: 2147483647\n"},
    {"weight line naming INT_MAX", "w 2147483647 3\n", "PARSE ERROR! Variable out of range: 2147483647\n"},
    {"weight range up to INT_MAX", "w [1 2147483647] 3\n", "PARSE ERROR! Variable out of range: 2147483647\n"},
    {"literal beyond 32 bits", "4294967297 0\n",
     "PARSEINT ERROR! Line 1: Integer out of the 32-bit range: 4294967297\n"},
};

void PrintTo(const RangeCase& row, std::ostream* os) { *os << row.name; }

class VariableRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VariableRange, RefusedWithOneLine) {
    const RangeCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in"), c.input);
    for (auto args : {std::vector<std::string>{dir.file("in"), "-info"},
                      std::vector<std::string>{dir.file("in"), dir.file("out"), "-d", "hamming", "-a", "sum"}}) {
        test::RunResult r = test::runVantrel(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, c.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, VariableRange, ::testing::ValuesIn(rangeCases), test::ByName());

// Every encoder takes its variables through the checked counter: with
// exactly enough room left it ends on INT_MAX, the largest count a header can
// announce; with one variable less it stops (status 3) instead of wrapping.
TEST(VariableCount, EncodersStopAtTheIntRange) {
    using Minisat::AgregatorLexico;
    using Minisat::ParallelCounter;
    struct Case {
        const char* name;
        std::function<void(int&, ClauseSet&)> encode;
    } cases[] = {
        {"drastic distance",
         [](int& v, ClauseSet& cls) {
             std::vector<int> bits;
             Minisat::DistanceMax().encodeDistance({1, 2, 3}, {1, 2, 5}, cls, v, bits);
         }},
        {"hamming distance",
         [](int& v, ClauseSet& cls) {
             std::vector<int> bits;
             Minisat::DistanceSum().encodeDistance({1, 2, 3, 4}, {1, 3, 2, 7}, cls, v, bits);
         }},
        {"constant adder",
         [](int& v, ClauseSet& cls) {
             ParallelCounter().encodeSumBitVector(cls, v, {1, 2, 3, 4}, 5, {5, 6, 7, 8}, 0);
         }},
        {"comparator",
         [](int& v, ClauseSet& cls) {
             AgregatorLexico::bitVectorGreaterEqual({1, 2, 3}, {4, 5, 6}, 3, v, cls);
         }},
        {"matrix of fresh variables",
         [](int& v, ClauseSet&) {
             Minisat::Matrix m;
             AgregatorLexico::builtMatrixFreshVar(m, 3, 4, v);
         }},
        {"sorting and groups",
         [](int& v, ClauseSet& cls) {
             AgregatorLexico lex(Minisat::RunOptions(), 0, true);
             Minisat::LexicoEncoding enc;
             lex.encodeSorting({{1, 2}, {3, 4}, {5}}, {1, 2, 1}, cls, v, enc);
             lex.encodeGroups({1, 2, 1}, cls, v, enc);
         }},
        {"compact sorting and groups",
         [](int& v, ClauseSet& cls) {
             AgregatorLexico lex(Minisat::RunOptions(), 0, false, Minisat::LexEncoding::compact);
             Minisat::LexicoEncoding enc;
             lex.encodeSorting({{1, 2}, {3, 4}, {5}}, {1, 2, 1}, cls, v, enc);
             lex.encodeGroups({1, 2, 1}, cls, v, enc);
         }},
    };
    for (const Case& c : cases) {
        ClauseSet cls;
        int v = 100;
        c.encode(v, cls);
        const int taken = v - 100;
        ASSERT_GT(taken, 0) << c.name;

        test::RunResult fits = test::inChild([&] {
            ClauseSet cls2;
            int u = INT_MAX - taken;
            c.encode(u, cls2);
            printf("%d", u);
        });
        EXPECT_EQ(fits.status, 0) << c.name << fits.err;
        EXPECT_EQ(fits.out, std::to_string(INT_MAX)) << c.name;

        test::RunResult over = test::inChild([&] {
            ClauseSet cls2;
            int u = INT_MAX - taken + 1;
            c.encode(u, cls2);
        });
        EXPECT_EQ(over.status, 3) << c.name;
        EXPECT_EQ(over.err, tooManyVariables) << c.name;
    }
}

// 46341 sources need 46341^2 > 2^31 placement variables: refused at once,
// before any of them is built and before any file is written.
TEST(VariableCount, LexicographicEncodingTooLargeIsRefusedUpFront) {
    test::TempDir dir;
    test::writeFile(dir.file("in"), manySources(46341));
    for (const char* a : {"leximin", "leximax"}) {
        test::RunResult r = test::runVantrel({dir.file("in"), dir.file("out"), "-d", "drastic", "-a", a});
        EXPECT_EQ(r.status, 3) << a;
        EXPECT_EQ(r.err, tooManyVariables) << a;
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf"))) << a;
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf"))) << a;
    }
}

// ---------------------------------------------------------------------------
// Truncated input

// `text` gzip-compressed and cut short at its end: the stream is flushed to
// a byte boundary, so that it decompresses to exactly `text`, but the end of
// the stream and its trailer are missing.
std::string gzipCutShort(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // 15 + 16: gzip wrapper
    std::string out(deflateBound(&z, (uLong)text.size()) + 64, '\0');
    z.next_in = (Bytef*)text.data();
    z.avail_in = (uInt)text.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A gzip file cut short at a line end used to read as a shorter instance,
// with status 0: it is refused.
TEST(TruncatedInput, GzipCutShortIsRefused) {
    test::TempDir dir;
    std::string instance = "p cnf 3 2\n-1 -2 0\ns 1\n1 0\ns 2\n2 3 0\n";
    std::string cnf = "p cnf 3 2\n1 2 0\n-1 0\n";
    test::writeFile(dir.file("in.gz"), gzipCutShort(instance.substr(0, instance.find("s 2"))));
    test::writeFile(dir.file("cnf.gz"), gzipCutShort(cnf.substr(0, cnf.find("-1"))));
    const std::string err = "ERROR! Could not read the input: ";
    struct {
        std::vector<std::string> args;
        std::string file;
    } cases[] = {
        {{dir.file("in.gz"), "-info"}, dir.file("in.gz")},
        {{dir.file("in.gz"), dir.file("out"), "-d", "drastic", "-a", "leximin"}, dir.file("in.gz")},
        {{dir.file("cnf.gz"), dir.file("out"), "-split", "50", "50", "1", "0"}, dir.file("cnf.gz")},
    };
    for (const auto& c : cases) {
        test::RunResult r = test::runVantrel(c.args);
        EXPECT_EQ(r.status, 3) << c.args[1];
        EXPECT_EQ(r.err, err + c.file + ": unexpected end of file\n") << c.args[1];
    }
    EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    EXPECT_FALSE(test::fileExists(dir.file("out.cnfs")));
}

// ---------------------------------------------------------------------------
// Memory

struct MemoryCase {
    const char* name;
    std::string input;
    std::vector<std::string> args;  // after the input file; "@out" is the output base
    std::string err;                // the whole of standard error
};

const MemoryCase memoryCases[] = {
    {"weight line, information mode",
     "p cnf 2000000000 0\nw 2000000000 3\n",
     {"-info"},
     "c ERROR! Out of memory: variable 2000000000 needs 7629 MB of weights\n"},
    {"weight range, merging mode",
     "p cnf 2000000000 0\nw [1 2000000000] 3\n",
     {"@out", "-d", "hamming", "-a", "sum"},
     "c ERROR! Out of memory: variable 2000000000 needs 7629 MB of weights\n"},
    {"literal",
     "p cnf 2000000000 1\ns 1\n1 -2000000000 0\n",
     {"@out", "-d", "drastic", "-a", "leximax"},
     "c ERROR! Out of memory: variable 2000000000 needs 7629 MB of weights\n"},
    // One million variables and 500 sources: the frame needs a billion
    // clauses, and says so before it builds any.
    {"frame of a billion clauses",
     manySources(500, 1000000) + "w 1000000 1\n",
     {"@out", "-d", "hamming", "-a", "sum"},
     "c ERROR! Out of memory: the clause store needs 11446 MB\n"},
    // 20000 sources: 400 million placement variables do not fit in 1 GB.
    {"lexicographic matrices",
     manySources(20000),
     {"@out", "-d", "hamming", "-a", "leximin"},
     "c ERROR! Out of memory (an allocation failed)\n"},
    {"split mode, variables of the solver",
     "p cnf 1073741823 1\n1073741823 0\n",
     {"@out", "-split", "10", "10", "2", "50"},
     "c ERROR! Out of memory: the solver cannot hold 1073741823 variables\n"},
};

void PrintTo(const MemoryCase& row, std::ostream* os) { *os << row.name; }

class OutOfMemory : public ::testing::TestWithParam<MemoryCase> {};

// Under an address-space limit of 1 GB the instance cannot be held: one
// line on standard error, status 3, no abort and no core dump.
TEST_P(OutOfMemory, OneLineAndStatus3) {
    if (test::underAddressSanitizer()) GTEST_SKIP() << "an address-space limit does not work under ASan";
    const MemoryCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in"), c.input);
    std::vector<std::string> args{dir.file("in")};
    for (const std::string& a : c.args) args.push_back(a == "@out" ? dir.file("out") : a);
    test::RunSetup setup;
    setup.limits.push_back({RLIMIT_AS, 1ULL << 30});
    setup.limits.push_back({RLIMIT_CORE, 0});
    test::RunResult r = test::runVantrel(args, ".", setup);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Table, OutOfMemory, ::testing::ValuesIn(memoryCases), test::ByName());

// ---------------------------------------------------------------------------
// Solvers that print anything

struct SolverCase {
    const char* name;
    const char* aggregator;
    std::string script;  // body of the fake solver, after "#!/bin/sh"
    std::string errHas;  // substring of standard error; the status is 3
};

const SolverCase solverCases[] = {
    // A cost is read bit by bit by the lexicographic optimisation: one that
    // no sum of the soft weights can make used to give a wrong result with
    // status 0.
    {"negative cost, leximin", "leximin", "echo 'o -1'\necho 's OPTIMUM FOUND'\n",
     "c ERROR! The solver reported the optimum -1, outside 0 .. "},
    {"cost beyond the soft weights, leximax", "leximax", "echo 'o 9223372036854775807'\necho 's OPTIMUM FOUND'\n",
     "c ERROR! The solver reported the optimum 9223372036854775807, outside 0 .. "},
    {"negative cost, sum", "sum", "echo 'o -1'\necho 's OPTIMUM FOUND'\n",
     "c ERROR! The solver reported the optimum -1, outside 0 .. "},
    {"cost beyond 64 bits", "sum", "echo 'o 99999999999999999999999'\necho 's OPTIMUM FOUND'\n",
     "No line \"o COST\" of the solver holds a 64-bit integer"},
    {"20 MB of binary without line end", "leximin", "head -c 20000000 /dev/zero | tr '\\000' '\\377'\n",
     "The solver printed no line \"o COST\""},
    {"cost field of 10 MB", "sum", "printf 'o '\nhead -c 10000000 /dev/zero | tr '\\000' 9\necho\n",
     "No line \"o COST\" of the solver holds a 64-bit integer"},
    // Control bytes of the solver reach the error line escaped: it stays one
    // whole line.
    {"NUL byte in the status line", "sum", "printf 'o 1\\ns OPTIMUM\\000FOUND\\n'\n",
     "c The solver reported \"s OPTIMUM\\x00FOUND\" instead of \"s OPTIMUM FOUND\"\n"},
    {"escape sequence in the status line", "leximin", "printf 's \\033[2J\\rUNKNOWN\\n'\n",
     "c The solver reported \"s \\x1b[2J\\x0dUNKNOWN\" instead of \"s OPTIMUM FOUND\"\n"},
};

void PrintTo(const SolverCase& row, std::ostream* os) { *os << row.name; }

class HostileSolver : public ::testing::TestWithParam<SolverCase> {};

TEST_P(HostileSolver, EndsWithTheProtocolError) {
    const SolverCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in"), "p cnf 3 2\n-1 -2 0\ns 1\n1 0\ns 2\n2 3 0\nw 3 2\n");
    std::string solver = dir.file("solver.sh");
    test::writeScript(solver, c.script);
    test::RunResult r =
        test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", c.aggregator, "-path", solver});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSolver, ::testing::ValuesIn(solverCases), test::ByName());

// The solver's standard error is kept back (clasp's "INTERRUPTED by signal!"
// when the time limit stops it) and shown, its last 10 lines, when the run
// fails; with -verbose 1 it passes through as the solver writes it.  A run
// stopped at its time limit says the best cost and lower bound it saw.
TEST(HostileSolver, StandardErrorAndTimeLimitLines) {
    const std::string noise = "echo '*** Info : (clasp): INTERRUPTED by signal!' >&2\n";
    std::string many;
    for (int i = 1; i <= 12; ++i) many += "echo 'line " + std::to_string(i) + "' >&2\n";
    const std::string last10 = [] {
        std::string t;
        for (int i = 3; i <= 12; ++i) t += "c solver stderr: line " + std::to_string(i) + "\n";
        return t;
    }();
    const std::string stopped = "c The solver ran out of its 1 s: stopped\n";
    const std::string killed =
        "c The solver was killed by signal 9 (Killed) without a status line \"s ...\": its costs are not believed (";
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> more;
        int status;
        std::string errStarts;  // standard error starts with it
    } cases[] = {
        {"time limit, cost and bound",
         "echo 'o 7'\necho 'c LB 3'\n" + noise + "exec sleep 30\n",
         {"-timeout", "1"},
         2,
         "c best cost found: 7, lower bound: 3\n" + stopped},
        {"time limit, cost only",
         "echo 'o 9'\n" + noise + "exec sleep 30\n",
         {"-timeout", "1"},
         2,
         "c best cost found: 9, lower bound: none\n" + stopped},
        {"time limit, nothing known",
         noise + "exec sleep 30\n",
         {"-timeout", "1"},
         2,
         "c best cost found: none, lower bound: none\n" + stopped},
        {"time limit, verbose",
         "echo 'o 7'\n" + noise + "exec sleep 30\n",
         {"-timeout", "1", "-verbose", "1"},
         2,
         "*** Info : (clasp): INTERRUPTED by signal!\nc best cost found: 7, lower bound: none\n" + stopped},
        {"success keeps it back", "echo 'chatter' >&2\necho 'o 2'\necho 's OPTIMUM FOUND'\n", {}, 0, ""},
        {"success, verbose",
         "echo 'chatter' >&2\necho 'o 2'\necho 's OPTIMUM FOUND'\n",
         {"-verbose", "1"},
         0,
         "chatter\n"},
        {"failure shows the last 10 lines",
         "echo 'o 5'\n" + many + "printf 'bin\\001ary' >&2\nkill -9 $$\n",
         {},
         2,
         last10.substr(last10.find('\n') + 1) + "c solver stderr: bin\\x01ary\n" + killed},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::writeFile(dir.file("in"), "p cnf 3 2\n-1 -2 0\ns 1\n1 0\ns 2\n2 3 0\n");
        std::string solver = dir.file("solver.sh");
        test::writeScript(solver, c.script);
        std::vector<std::string> args{dir.file("in"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", solver};
        args.insert(args.end(), c.more.begin(), c.more.end());
        test::RunResult r = test::runVantrel(args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStarts.size()), c.errStarts) << c.name;
        if (c.status == 0 || c.more.size() == 2) {
            EXPECT_EQ(r.err.size(), c.errStarts.size()) << c.name << ": " << r.err;
        }
    }
}

// A solver that cannot be started is a failed solver run: status 2 and one
// line naming the solver and why (it used to end with status 3 and a second
// line about the result file).
TEST(HostileSolver, ThatCannotStartFailsTheRun) {
    test::TempDir dir;
    test::writeFile(dir.file("in"), "p cnf 3 2\n-1 -2 0\ns 1\n1 0\ns 2\n2 3 0\nw 3 2\n");
    test::writeFile(dir.file("plain.sh"), "#!/bin/sh\necho 'o 1'\n");  // not executable
    mkdir(dir.file("folder").c_str(), 0755);
    const struct {
        std::string path, reason;
    } cases[] = {{dir.file("missing"), "No such file or directory"},
                 {dir.file("plain.sh"), "Permission denied"},
                 {dir.file("folder"), "Is a directory"}};
    for (const auto& c : cases) {
        test::RunResult r =
            test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.err, "c Could not run the solver " + c.path + ": " + c.reason + "\n");
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }
}

// A solver that claims an optimum below the true one, well formed: with a
// consistent instance the merged base is never empty, so a result CNF
// without model is refused naming the claim (one line, status 3, no result).
// Sources {x} and {-x}: every aggregation's optimum is 1, leximin's and
// leximax's sorted distances "0 1" / "1 0"; the claims are 0 and "0*2".
struct ClaimCase {
    const char* name;
    const char* aggregator;
    const char* cost;  // the solver's one "o" line
    std::string instance;
    int status;
    std::string err;  // the whole of standard error
};

const std::string twoSources = "p cnf 1 2\ns 1\n1 0\ns 1\n-1 0\n";
const std::string falseClaim =
    "c ERROR! The solver claimed the optimum 0, which cannot be true: the result CNF has no model\n";
const std::string falseVector =
    "c ERROR! The solver claimed the optimal sorted distances 0*2, which cannot be true: the result CNF has no model\n";

const ClaimCase claimCases[] = {
    {"sum", "sum", "0", twoSources, 3, falseClaim},
    {"max", "max", "0", twoSources, 3, falseClaim},
    {"psum", "psum", "0", twoSources, 3, falseClaim},
    // Weight bits first (2: the group of both sources), distance bits above:
    // leximin pays for weight bits that are false, leximax for those true.
    {"leximin", "leximin", "1", twoSources, 3, falseVector},
    {"leximax", "leximax", "2", twoSources, 3, falseVector},
    // The true optimum passes; an inconsistent source is named as before.
    {"true optimum", "sum", "1", twoSources, 0, ""},
    {"source without model", "sum", "0", "p cnf 1 2\ns 1\n1 0\ns 1\n1 0\n-1 0\n", 3,
     "c ERROR! The hard clauses have no model: source 2 has no model\n"},
};

void PrintTo(const ClaimCase& row, std::ostream* os) { *os << row.name; }

class FalseOptimum : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(FalseOptimum, IsRefusedWithoutResult) {
    const ClaimCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in"), c.instance);
    std::string solver = test::fakeSolver(dir, std::string("o ") + c.cost + "\\ns OPTIMUM FOUND\\n");
    test::RunResult r =
        test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", c.aggregator, "-path", solver});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(test::fileExists(dir.file("out.cnf")), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FalseOptimum, ::testing::ValuesIn(claimCases), test::ByName());

// The check of the claim against the model that the solver printed: a model
// that extends to the result CNF shows it has one, with no search (the
// -verbose 1 line says which way); a model that does not (a false claim, a
// model breaking a hard clause) leaves the decision to the search, which
// refuses a false claim with the same line as without model.  The solver is
// exact-maxsat (EXACT in the scripts), the instance twoSources; variable 2,
// source 1's copy of x, is fixed true by a hard unit clause.
struct ModelCheckCase {
    const char* name;
    const char* aggregator;
    const char* script;
    int status;
    std::string err;
    const char* check;  // the line of -verbose 1 up to its time, "" for none
};

const char* const byModel = "c check: the solver's model extends to the result CNF, ";
const char* const bySearch = "c check: MiniSat found a model of the result CNF, ";

const ModelCheckCase modelCheckCases[] = {
    {"sum, literals", "sum", "exec EXACT -model literals \"$1\"", 0, "", byModel},
    {"sum, bits", "sum", "exec EXACT -model bits \"$1\"", 0, "", byModel},
    {"max, bits", "max", "exec EXACT -model bits \"$1\"", 0, "", byModel},
    {"psum, literals", "psum", "exec EXACT -model literals \"$1\"", 0, "", byModel},
    {"leximin, bits", "leximin", "exec EXACT -model bits \"$1\"", 0, "", byModel},
    {"leximax, literals", "leximax", "exec EXACT -model literals \"$1\"", 0, "", byModel},
    {"no model", "sum", "exec EXACT \"$1\"", 0, "", bySearch},
    {"model breaking a hard clause", "sum", "EXACT -model literals \"$1\"\necho 'v -2 0'", 0, "", bySearch},
    {"leximin, model breaking a hard clause", "leximin", "EXACT -model bits \"$1\" | sed 's/^v \\(.\\)./v \\10/'", 0,
     "", bySearch},
    {"false claim, literals", "sum", "EXACT -model literals \"$1\" | sed 's/^o .*/o 0/'", 3, falseClaim, ""},
    {"false claim, bits", "max", "EXACT -model bits \"$1\" | sed 's/^o .*/o 0/'", 3, falseClaim, ""},
    {"false vector, bits", "leximin", "EXACT -model bits \"$1\" | sed 's/^o .*/o 1/'", 3, falseVector, ""},
    {"false vector, literals", "leximax", "EXACT -model literals \"$1\" | sed 's/^o .*/o 2/'", 3, falseVector, ""},
};

void PrintTo(const ModelCheckCase& row, std::ostream* os) { *os << row.name; }

class OptimumCheck : public ::testing::TestWithParam<ModelCheckCase> {};

TEST_P(OptimumCheck, UsesTheSolversModelWhenItExtends) {
    const ModelCheckCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in"), twoSources);
    std::string script = c.script;
    for (size_t at; (at = script.find("EXACT")) != std::string::npos;) script.replace(at, 5, test::exactMaxSat());
    test::writeScript(dir.file("solver"), script + "\n");
    test::RunResult r = test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", c.aggregator, "-path",
                                          dir.file("solver"), "-verbose", "1"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    const size_t at = r.out.find("c check: ");
    if (*c.check == 0) {
        EXPECT_EQ(at, std::string::npos) << r.out;
    } else {
        EXPECT_EQ(r.out.compare(at == std::string::npos ? 0 : at, strlen(c.check), c.check), 0) << r.out;
    }
    EXPECT_EQ(test::fileExists(dir.file("out.cnf")), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Table, OptimumCheck, ::testing::ValuesIn(modelCheckCases), test::ByName());

// ---------------------------------------------------------------------------
// Files

// A write that fails part way leaves an empty file, not a prefix that could
// pass for a whole one (a cut at a line end is still valid DIMACS).
TEST(WriteFailure, WriterEmptiesItsFile) {
    test::TempDir dir;
    std::string path = dir.file("big.cnf");
    test::RunResult r = test::inChild([&] {
        struct rlimit lim = {100000, 100000};
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_IGN);
        Minisat::Writer out(path);
        for (int i = 0; i < 2000000; ++i) out.putClause(&i, 1);
        out.close();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR! Could not write file: " + path + " (write failed: File too large)\n");
    EXPECT_EQ(fileSize(path), 0);
}

// The program under a file-size limit: the write fails and is reported
// (status 1) instead of SIGXFSZ killing it with a half-written file.
TEST(WriteFailure, FileSizeLimitEndsTheRunWithOneLine) {
    test::TempDir dir;
    std::string text = "p cnf 3000 1\ns 1\n";
    for (int v = 1; v <= 3000; ++v) text += std::to_string(v) + " 0\n";
    test::writeFile(dir.file("in"), text);
    struct {
        const char* aggregator;
        const char* file;
    } cases[] = {{"sum", "out.wcnf"}, {"leximin", "out.cnf"}};
    for (const auto& c : cases) {
        test::RunSetup setup;
        setup.limits.push_back({RLIMIT_FSIZE, 50000});
        test::RunResult r =
            test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", c.aggregator}, ".", setup);
        EXPECT_EQ(r.status, 1) << c.aggregator;
        EXPECT_EQ(r.err, "ERROR! Could not write file: " + dir.file(c.file) + " (write failed: File too large)\n");
        EXPECT_EQ(fileSize(dir.file(c.file)), -1) << c.aggregator << ": no file under the final name";
    }
}

// The solver's cost lines overflow the file-size limit of the result file:
// the run fails with one line naming the file, as every write that fails
// (status 1), and no .opt file is left.
TEST(WriteFailure, ResultFileOfAFailedRunIsEmptied) {
    test::TempDir dir;
    test::writeFile(dir.file("in"), "p cnf 2 1\ns 1\n1 2 0\n");
    std::string solver = dir.file("solver.sh");
    test::writeFile(solver,
                    "#!/bin/sh\ni=0\nwhile [ $i -lt 20000 ]; do echo 'o 123456789'; i=$((i+1)); done\n"
                    "echo 's OPTIMUM FOUND'\n");
    chmod(solver.c_str(), 0755);
    test::RunSetup setup;
    setup.limits.push_back({RLIMIT_FSIZE, 20000});
    test::RunResult r =
        test::runVantrel({dir.file("in"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", solver}, ".", setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR! Could not write file: " + dir.file("out.opt") + " (write failed: File too large)\n");
    EXPECT_EQ(fileSize(dir.file("out.opt")), -1);
}

// The lexicographic optimisation edits each group's WCNF in place from the
// previous one: an edit cut short leaves a file without its header, never
// one that looks like a complete problem.
TEST(WriteFailure, EditedWcnfCutShortHasNoHeader) {
    struct Probe : Minisat::Agregator {
        Probe() : Agregator(Minisat::RunOptions(), 0) {}
        void agregate(std::vector<std::vector<int>>&, std::vector<int>&, ClauseSet&, const char*, const char*, int&,
                      bool) override {}
        using Agregator::printWcnfFormula;
        using Agregator::WcnfTrace;
    };
    test::TempDir dir;
    std::string path = dir.file("series.wcnf");
    test::RunResult r = test::inChild([&] {
        Probe p;
        Probe::WcnfTrace trace;
        ClauseSet hard;
        // 10000 clauses, then 15000: the header keeps its length, so the
        // file is edited, and the edit outgrows the file-size limit.
        for (int i = 1; i <= 10000; ++i) hard.add(0, {i, -(i + 1)});
        p.printWcnfFormula(path, 100000, {1, 2}, {1, 2}, hard, &trace);
        rlim_t size = (rlim_t)fileSize(path) + 2000;
        struct rlimit lim = {size, size};
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, SIG_IGN);
        for (int i = 1; i <= 5000; ++i) hard.add(0, {i});
        p.printWcnfFormula(path, 100000, {1, 2}, {1, 2}, hard, &trace);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR! Could not write file: " + path + " (write failed: File too large)\n");
    EXPECT_NE(test::readFile(path).compare(0, 2, "p "), 0) << "an unfinished edit looks complete";
}

// A report whose standard output cannot be written is no success.
TEST(WriteFailure, StandardOutputOnAFullDisk) {
    test::TempDir dir;
    test::writeFile(dir.file("in"), "p cnf 2 1\n1 0\ns 1\n2 0\n");
    test::RunSetup setup;
    setup.stdoutPath = "/dev/full";
    test::RunResult r = test::runVantrel({dir.file("in"), "-info"}, ".", setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR! Could not write the standard output: No space left on device\n");
}

// Nor are the help and the version that did not reach it.
TEST(WriteFailure, HelpAndVersionOnAFullDisk) {
    test::RunSetup setup;
    setup.stdoutPath = "/dev/full";
    for (const char* word : {"--help", "--version"}) {
        test::RunResult r = test::runVantrel({word}, ".", setup);
        EXPECT_EQ(r.status, 1) << word;
        EXPECT_EQ(r.err, "ERROR! Could not write the standard output: No space left on device\n") << word;
    }
}

}  // namespace
