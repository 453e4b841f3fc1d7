// The solver-output filter and the verdict on a solver run, without running
// any solver: the filter against a line-by-line reference on random outputs
// cut into random chunks, the model it keeps in both forms of model line,
// the verdict rules as a table, and the extension of a partial model to a
// CNF against MiniSat on the same CNF with the model as unit clauses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "core/solving/Consistency.h"
#include "core/solving/SolverOutput.h"
#include "tests/Sat.h"
#include "tests/SolverOutputReference.h"
#include "tests/Support.h"
#include "utils/Cardinality.h"

using Minisat::judgeSolverRun;
using Minisat::OptimVerdict;
using Minisat::SolverOutputFilter;
using test::Reference;
using test::reference;

namespace {

// Feeds the text in random pieces of 0 to 8 bytes, so that a cut can fall inside a number, between
// the "o" and its blank, or just before a newline. What the filter hands on collects in opt, which
// the caller passes in empty.
void filterInChunks(const std::string& text, std::mt19937& rng, SolverOutputFilter& f, std::string& opt) {
    size_t at = 0;
    while (at < text.size()) {
        // A length of 0 is allowed and makes an empty feed, which must change nothing; the loop
        // still ends because later draws move on. The minimum keeps the last piece inside the
        // text.
        size_t n = std::min(text.size() - at, (size_t)(rng() % 9));
        f.feed(text.data() + at, n, opt);
        at += n;
    }
    // Needed even after the last byte: a text may stop without a newline, and finish then closes
    // the open line, as in the table row where "o 12" gives "12\n".
    f.finish(opt);
}

// Glues 0 to 39 random pieces together, so most lines are malformed in some way, while whole cost
// and status lines still turn up often enough to be compared.
std::string randomOutput(std::mt19937& rng) {
    // Repeated entries raise the odds of being drawn: "\n" stands alone three times among the 33
    // pieces. Pieces that begin with a newline force a line start, without which an "o" or "s"
    // would mostly land mid-line. The NUL byte is built with a length because a plain "\0" literal
    // would become an empty string.
    static const std::vector<std::string> pieces = {"o ",
                                                    "o ",
                                                    "o",
                                                    "s ",
                                                    "s",
                                                    " ",
                                                    " ",
                                                    "\n",
                                                    "\n",
                                                    "\n",
                                                    "0",
                                                    "7",
                                                    "42",
                                                    "-",
                                                    "+",
                                                    "\r",
                                                    std::string(1, '\0'),
                                                    "x",
                                                    "c comment",
                                                    "v 1 -2 0",
                                                    "OPTIMUM FOUND",
                                                    "UNSATISFIABLE",
                                                    "9223372036854775807",
                                                    "9223372036854775808",
                                                    "-9223372036854775808",
                                                    "00000000000000000000000000001",
                                                    std::string(70, 'A'),
                                                    "\xff\xfe",
                                                    "\no 5",
                                                    "\no -31\n",
                                                    "\no 123 4\n",
                                                    "\ns OPTIMUM FOUND\n",
                                                    "\ns UNKNOWN "};
    std::string s;
    int n = (int)(rng() % 40);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
}

TEST(SolverOutputFilter, MatchesLineByLineReferenceInAnyChunking) {
    // One fixed-seed generator drives both the texts and the cuts, so a failing round comes back
    // identically on the next run. An extra draw anywhere changes all later rounds.
    std::mt19937 rng(12345);
    // Count the rounds whose reference has a cost or a status. Without the check on them after the
    // loop, a generator that yields only junk would let the comparison pass while testing little.
    int withCost = 0, withStatus = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = randomOutput(rng);
        Reference want = reference(text);
        withCost += want.hasCost;
        withStatus += !want.status.empty();
        SolverOutputFilter f;
        std::string opt;
        filterInChunks(text, rng, f, opt);
        ASSERT_EQ(opt, want.opt) << "output: " << text;
        ASSERT_EQ(f.hasCost(), want.hasCost) << "output: " << text;
        if (want.hasCost) {
            ASSERT_EQ(f.cost(), want.cost) << "output: " << text;
        }
        ASSERT_EQ(f.costLines(), want.costLines) << "output: " << text;
        ASSERT_EQ(f.status(), want.status) << "output: " << text;
    }
    EXPECT_GT(withCost, 2000);  // the generator reaches the interesting cases
    EXPECT_GT(withStatus, 2000);
}

TEST(SolverOutputFilter, FieldsAndNumbers) {
    // opt is the expected text handed on: the second field of each "o" line plus a newline,
    // numeric or not. The cost follows numeric fields only: "o 6\no 5x\n" hands on "6\n5x\n" but
    // leaves the cost at 6. INT64_MIN is accepted, while one less gives no cost.
    struct Case {
        std::string output, opt;
        bool hasCost;
        int64_t cost;
    } cases[] = {
        {"o 7\no 5\n", "7\n5\n", true, 5},
        {"o  7\n", "\n", false, 0},              // two spaces: empty second field
        {"o 8 extra fields\n", "8\n", true, 8},  // only the second field
        {"o 12", "12\n", true, 12},              // no final newline
        {"o 6\no 5x\n", "6\n5x\n", true, 6},     // last *numeric* value
        {"o 9223372036854775807\no 9223372036854775808\n", "9223372036854775807\n9223372036854775808\n", true,
         INT64_MAX},
        {"o -9223372036854775808\n", "-9223372036854775808\n", true, INT64_MIN},
        {"o -9223372036854775809\n", "-9223372036854775809\n", false, 0},
        {"o 0000000000000000000000042\n", "0000000000000000000000042\n", true, 42},
        {"o 3\r\n", "3\r\n", false, 0},  // the carriage return belongs to the field
        {"oo 3\n o 3\nO 3\no\n3\n", "", false, 0},
        {"o \n", "\n", false, 0},
        {"o -\no +\n", "-\n+\n", false, 0},
        {"c o 1\nv o 2\no 4\n", "4\n", true, 4},
    };
    for (const Case& c : cases) {
        SolverOutputFilter f;
        std::string opt;
        // The whole output goes in as one chunk, so a failing row points to the field rules and
        // not to the cutting.
        f.feed(c.output.data(), c.output.size(), opt);
        f.finish(opt);
        EXPECT_EQ(opt, c.opt) << c.output;
        EXPECT_EQ(f.hasCost(), c.hasCost) << c.output;
        // In rows without a cost the 0 in the table is filler and is not compared.
        if (c.hasCost) {
            EXPECT_EQ(f.cost(), c.cost) << c.output;
        }
    }
}

TEST(SolverOutputFilter, HugeLinesStreamInBoundedMemory) {
    // A "v" line of 50 MB and a cost field of 5 MB pass through chunk by
    // chunk; the filter hands the field on as it comes instead of keeping it.
    SolverOutputFilter f;
    std::string opt, chunk(1 << 16, '1');
    std::string head = "v ";
    f.feed(head.data(), head.size(), opt);
    // 800 chunks of 65,536 bytes make one line of 52,428,800 bytes, and no newline has been fed
    // yet.
    for (int i = 0; i < 800; ++i) f.feed(chunk.data(), chunk.size(), opt);
    std::string next = "\no ";
    f.feed(next.data(), next.size(), opt);
    // Nothing may have come out so far: the "v" line adds nothing to opt, and the cost field just
    // opened has no character yet.
    EXPECT_EQ(opt, "");
    size_t longest = 0;
    for (int i = 0; i < 80; ++i) {
        f.feed(chunk.data(), chunk.size(), opt);
        longest = std::max(longest, opt.size());
        // Emptying opt after each feed makes its size the amount handed on by that feed alone. A
        // filter that held the field back and released it later would exceed one chunk, or never
        // reach it.
        opt.clear();
    }
    EXPECT_EQ(longest, chunk.size());
    std::string tail = "\ns OPTIMUM FOUND" + std::string(1 << 20, ' ') + "\n";
    f.feed(tail.data(), tail.size(), opt);
    f.finish(opt);
    // The digits were cleared away in the loop, so only the newline that ends the cost field is
    // left.
    EXPECT_EQ(opt, "\n");
    // A field of over five million digits does not fit 64 bits, so there is no cost, yet the line
    // still counts as a cost line.
    EXPECT_FALSE(f.hasCost());
    EXPECT_EQ(f.costLines(), 1u);
    EXPECT_EQ(f.status(), "s OPTIMUM FOUND...");  // cut: a long line is not the status
}

// Model lines are read for the watched variables only, in any chunking; a
// printed model that satisfies every watched literal proves cost 0.
TEST(SolverOutputFilter, ModelLinesProveCostZero) {
    struct Case {
        std::string output;
        bool zero;
    } cases[] = {
        {"v 1 -2 0\ns SATISFIABLE\n", true},
        {"v 1\nv -2 99999999999999999999 0\ns SATISFIABLE\n", true},
        {"v 1 2 0\ns SATISFIABLE\n", false},
        {"v 1 -2 0\nv -1 -2 0\ns SATISFIABLE\n", false},  // the last model counts
        {"v -1 -2 0\nv 1 -2 0\ns SATISFIABLE\n", true},
        {"v 1 0\ns SATISFIABLE\n", false},  // variable 2 never given
        {"vx 1 -2 0\nc v 1 -2\ns SATISFIABLE\n", false},
        {"v 1 -2 0\ns UNKNOWN\n", false},
        // One token of 0s and 1s: the values of variables 1, 2, ...
        {"v 10\ns SATISFIABLE\n", true},
        {"v 100\ns SATISFIABLE\n", true},
        {"v 11\ns SATISFIABLE\n", false},
        {"v 1\ns SATISFIABLE\n", false},  // one character: the literal 1
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SolverOutputFilter f;
        f.watch({1, -2});
        std::string opt;
        for (size_t at = 0; at < c.output.size();) {
            size_t n = std::min(c.output.size() - at, (size_t)(1 + rng() % 3));
            f.feed(c.output.data() + at, n, opt);
            at += n;
        }
        f.finish(opt);
        OptimVerdict v = judgeSolverRun(f, 0, true);
        EXPECT_EQ(v.found, c.zero) << c.output;
        if (c.zero) {
            EXPECT_EQ(v.optimum, 0) << c.output;
        }
    }
}

// The values kept for variables 1..4, from either form of model line, in
// any chunking.
TEST(SolverOutputFilter, KeepsTheModelInBothForms) {
    struct Case {
        std::string output;
        std::vector<int8_t> values;  // of variables 0..4
    } cases[] = {
        {"v 1 -2 3 -4 0\n", {0, 1, -1, 1, -1}},
        {"v 1 -2\nv 3 -4 0\n", {0, 1, -1, 1, -1}},
        {"v 1010\n", {0, 1, -1, 1, -1}},
        {"v  1010 \r\n", {0, 1, -1, 1, -1}},
        {"v 1010", {0, 1, -1, 1, -1}},
        {"v 101011111111111111111111111\n", {0, 1, -1, 1, -1}},  // beyond the variables kept
        {"v 10\n", {0, 1, -1, 0, 0}},
        {"v 0101\nv -2 0\n", {0, -1, -1, -1, 1}},  // a later value replaces an earlier one
        {"v 1\n", {0, 1, 0, 0, 0}},
        {"v 0\n", {0, 0, 0, 0, 0}},
        {"v 4\n", {0, 0, 0, 0, 1}},
        {"v 10 -3\n", {0, 0, 0, -1, 0}},  // literals: 10 is beyond the variables
        {"v 11 1\n", {0, 1, 0, 0, 0}},
        {"v 1x -2 99999999999999999999 -0 3\n", {0, 0, -1, 1, 0}},
        {"v -1\nc v 2\nvv 3\nv\n", {0, -1, 0, 0, 0}},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SolverOutputFilter f;
        f.keepModel(4);
        std::string opt;
        for (size_t at = 0; at < c.output.size();) {
            size_t n = std::min(c.output.size() - at, (size_t)(1 + rng() % 3));
            f.feed(c.output.data() + at, n, opt);
            at += n;
        }
        f.finish(opt);
        EXPECT_TRUE(f.modelPrinted()) << c.output;
        EXPECT_EQ(f.takeModel(), c.values) << c.output;
    }
    SolverOutputFilter none;
    none.keepModel(4);
    std::string opt, text = "o 3\nc v 1 2\ns OPTIMUM FOUND\n";
    none.feed(text.data(), text.size(), opt);
    none.finish(opt);
    EXPECT_FALSE(none.modelPrinted());
}

TEST(ModelExtension, SmallCases) {
    struct Case {
        test::Clauses cnf;
        std::vector<int8_t> values;
        bool extends;
    } cases[] = {
        {{{1, 2}, {-1, 3}}, {0, 1, -1, 1}, true},  // every clause true
        {{{1, 2}, {-1, 3}}, {0, 1, -1, -1}, false},
        {{{1, 2}, {-1, 3}}, {}, true},  // no value: the whole CNF
        {{{1}, {-1}}, {}, false},
        {{{1, 4}, {-4, 5}, {-5, -1}}, {0, -1}, true},  // 4 and 5 follow
        {{{1, 4}, {-4, 5}, {-5, -1}, {-5}}, {0, -1}, false},
        {{{1, 4}, {-4, 5}, {-5, 2}}, {0, -1, -1}, false},
        {{{7, 9}, {-9}}, {0, 0, 0, 0, 0, 0, 0, -1}, false},  // variables beyond the values have none
        {{{7, 9}, {-9}}, {0, 0, 0, 0, 0, 0, 0, 1}, true},
        {{{}}, {0, 1}, false},
    };
    for (const Case& c : cases) {
        Minisat::ClauseSet cnf;
        for (const std::vector<int>& cl : c.cnf) cnf.add(0, cl);
        EXPECT_EQ(Minisat::extendsToModel(cnf, c.values), c.extends) << ::testing::PrintToString(c.cnf);
    }
}

// The result of a sum: a weighted counter over the cost literals 1..4 with
// the output bits that are 0 in `opt` forbidden.  Every partial assignment
// of the literals (each true, false or without value) extends exactly when
// MiniSat finds a model of the CNF with it as unit clauses.
TEST(ModelExtension, AgreesWithTheSearchOnTheFixedCounter) {
    const std::vector<int> lits = {1, 2, 3, 4};
    const std::vector<Minisat::Weight> coeffs = {1, 2, 3, 1};
    int extended = 0;
    for (Minisat::Weight opt = 0; opt <= 7; ++opt) {
        Minisat::ClauseSet cnf;
        int next = 5;
        std::vector<int> out;
        Minisat::ParallelCounter().encodeWeightedParallelCounter(lits, coeffs, cnf, next, 0, out);
        for (size_t i = 0; i < out.size(); ++i)
            if (((opt >> i) & 1) == 0) cnf.add(0, {-out[i]});
        for (int a = 0; a < 81; ++a) {
            std::vector<int8_t> values(5, 0);
            std::vector<int> units;
            for (int v = 1, rest = a; v <= 4; ++v, rest /= 3) {
                values[v] = (int8_t)(rest % 3 - 1);
                if (values[v] != 0) units.push_back(values[v] > 0 ? v : -v);
            }
            test::Sat sat;
            sat.add(cnf);
            const bool want = sat.solve(units);
            ASSERT_EQ(Minisat::extendsToModel(cnf, values), want) << "opt " << opt << ", assignment " << a;
            extended += want;
        }
    }
    EXPECT_GT(extended, 100);
}

struct VerdictCase {
    const char* name;
    std::string output;
    // The signal that ended the solver, or 0 if none did. With 9, even a printed cost and "s
    // OPTIMUM FOUND" give no optimum.
    int killedBy;
    bool hasSoft;
    bool found;
    int64_t optimum;
    // Part of the expected reason, looked at only in rows where no optimum is found; optimum is
    // looked at only in the others.
    std::string reasonHas;
};

// Several rows differ in one input to isolate a rule: "s OPTIMUM FOUND" without a cost is an error
// with soft clauses, but optimum 0 without them.
const VerdictCase verdictCases[] = {
    {"last cost wins", "o 7\no 5\ns OPTIMUM FOUND\n", 0, true, true, 5, ""},
    {"costs without status line", "o 9\no 3\n", 0, true, true, 3, ""},
    {"optimum found, no cost, soft clauses", "s OPTIMUM FOUND\n", 0, true, false, 0, "printed no line \"o COST\""},
    {"optimum found, no cost, no soft clause", "s OPTIMUM FOUND\n", 0, false, true, 0, ""},
    {"satisfiable, no cost, no soft clause", "v 1 0\ns SATISFIABLE\n", 0, false, true, 0, ""},
    {"satisfiable, soft clauses", "o 4\ns SATISFIABLE\n", 0, true, false, 0, "\"s SATISFIABLE\" instead of"},
    {"nothing printed, no soft clause", "c hello\n", 0, false, false, 0, "printed no line"},
    {"unsatisfiable", "s UNSATISFIABLE\n", 0, true, false, 0, "hard clauses have no model"},
    {"unsatisfiable, no soft clause", "s UNSATISFIABLE\n", 0, false, false, 0, "integrity constraint or a source"},
    {"unknown despite costs", "o 3\ns UNKNOWN\n", 0, true, false, 0, "\"s UNKNOWN\" instead of"},
    {"status trailing blanks", "o 2\ns OPTIMUM FOUND \r\n", 0, true, true, 2, ""},
    {"killed after printing a cost", "o 3\ns OPTIMUM FOUND\n", 9, true, false, 0, "killed by signal 9"},
    {"only non-numeric cost", "o  7\n", 0, true, false, 0, "holds a 64-bit integer"},
    {"the last status line counts", "s UNKNOWN\no 1\ns OPTIMUM FOUND\n", 0, true, true, 1, ""},
};

// GoogleTest finds this overload through the namespace of VerdictCase; without it, a failing row
// would be shown as raw bytes.
void PrintTo(const VerdictCase& row, std::ostream* os) { *os << row.name; }

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, Rules) {
    const VerdictCase& c = GetParam();
    SolverOutputFilter f;
    std::string opt;
    f.feed(c.output.data(), c.output.size(), opt);
    f.finish(opt);
    OptimVerdict v = judgeSolverRun(f, c.killedBy, c.hasSoft);
    EXPECT_EQ(v.found, c.found) << v.reason;
    if (c.found) {
        EXPECT_EQ(v.optimum, c.optimum);
    } else {
        // Matching a fragment leaves the rest of the message free to change. It must not be empty
        // in a row without an optimum, since an empty string is found in any reason.
        EXPECT_NE(v.reason.find(c.reasonHas), std::string::npos) << v.reason;
    }
}

// Makes one test out of each table row, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(Table, Verdict, ::testing::ValuesIn(verdictCases), test::ByName());

}  // namespace
