// The plain CNF reader of the split mode on in-memory inputs: clauses kept as
// written (empty ones dropped), solver variables created up to the largest
// variable used, header mismatches warned about on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/reading/Dimacs.h"
#include "core/split/Solver.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

// Feeds short texts to parse_DIMACS through an in-memory input and checks the clauses, the
// solver's variable count and the exact warnings. The helper read does one parse with a new solver
// and turns the literals back into signed DIMACS numbers, so that table rows can be written as
// plain integers. Malformed texts end the process, so they go through a separate death test that
// parses in a child process.
const std::string varsWarning = "WARNING! DIMACS header mismatch: wrong number of variables.\n";
// When both counts are wrong, the variables warning comes first, as the row "no header" expects.
// Both strings must stay defined above the table that joins them.
const std::string clausesWarning = "WARNING! DIMACS header mismatch: wrong number of clauses.\n";

struct Read {
    std::vector<std::vector<int>> cnf;  // DIMACS literals
    int nVars = 0;
    int nClauses = 0;  // clauses the solver received
    std::string err;
};

Read read(const std::string& text) {
    SplitSolver S;
    vec<vec<Lit>> cnf;
    StringInput in(text);
    // GoogleTest allows one stderr capture at a time, so each capture must be closed by
    // GetCapturedStderr before read is called again.
    testing::internal::CaptureStderr();
    parse_DIMACS(in, S, cnf);
    Read r;
    r.err = testing::internal::GetCapturedStderr();
    for (int i = 0; i < cnf.size(); i++) {
        r.cnf.emplace_back();
        for (int j = 0; j < cnf[i].size(); j++) {
            Lit l = cnf[i][j];
            // Solver variables count from 0 and DIMACS variables from 1: variable 2 with its sign
            // set becomes -(2 + 1) = -3.
            r.cnf.back().push_back(sign(l) ? -(var(l) + 1) : var(l) + 1);
        }
    }
    r.nVars = S.nVars();
    r.nClauses = S.nClauses();
    return r;
}

struct Case {
    const char* name;
    const char* text;
    std::vector<std::vector<int>> cnf;
    int nVars;
    std::string err;
};

// A missing header behaves like announced counts of 0: empty input matches them and stays silent,
// while "1 2 0" differs in both. Counts are compared after empty clauses are dropped, so a header
// of 2 clauses with one lone 0 leaves 1 and warns.
const Case cases[] = {
    {"empty input", "", {}, 0, ""},
    {"comments only", "c one\nc\n", {}, 0, ""},
    {"plain", "c f\np cnf 3 2\n1 -2 0\n-3 0\n", {{1, -2}, {-3}}, 3, ""},
    {"lone 0 counted by the header is dropped", "p cnf 1 2\n1 0\n0\n", {{1}}, 1, clausesWarning},
    {"variable beyond the header", "p cnf 2 1\n1 -3 0\n", {{1, -3}}, 3, varsWarning},
    {"header announces more variables", "p cnf 5 1\n1 -2 0\n", {{1, -2}}, 2, varsWarning},
    {"no header", "1 2 0\n", {{1, 2}}, 2, varsWarning + clausesWarning},
    {"repeated and complementary literals kept", "p cnf 2 1\n1 -1 2 2 0\n", {{1, -1, 2, 2}}, 2, ""},
    {"clause across lines, two on a line", "p cnf 3 2\n1\n-2 0 3 0\n", {{1, -2}, {3}}, 3, ""},
    {"later header wins", "p cnf 9 9\np cnf 1 1\n1 0\n", {{1}}, 1, ""},
    {"third header number starts a clause", "p cnf 2 1 1\n2 0\n", {{1, 2}}, 2, ""},
    {"comment after a clause", "p cnf 1 1\n-1 0 c note\n", {{-1}}, 1, ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CnfReaderCase : public ::testing::TestWithParam<Case> {};

TEST_P(CnfReaderCase, ReadsAsSpecified) {
    const Case& c = GetParam();
    Read r = read(c.text);
    EXPECT_EQ(r.cnf, c.cnf);
    EXPECT_EQ(r.nVars, c.nVars);
    EXPECT_EQ(r.nClauses, 0) << "the reader gives the solver variables only";
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cnf, CnfReaderCase, ::testing::ValuesIn(cases), test::ByName());

// Messages on standard error; the "p dnf" header (standard output) is in
// the split-mode command-line table.
TEST(CnfReaderDeath, MalformedInputEndsWithStatus3) {
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"p cnf 1 1\n%\n", "PARSEINT ERROR! Line 2: Unexpected char: %"},
        {"p cnf 2 1\n1 2", "PARSEINT ERROR! Line 2: Unexpected char: the end of the input"},
        {"p cnf 1 1\n\n1 c 0\n", "PARSEINT ERROR! Line 3: Unexpected char: c"},
        {"p cnf 1 1\n1073741824 0\n", "PARSE ERROR! Variable out of range: 1073741824"},
        {"p cnf 1 1\n-2147483648 0\n", "PARSE ERROR! Variable out of range: -2147483648"},
    };
    // Does not capture standard error, since the death test itself collects what the child process
    // writes there.
    auto parseOnly = [](const std::string& text) {
        SplitSolver S;
        vec<vec<Lit>> cnf;
        StringInput in(text);
        parse_DIMACS(in, S, cnf);
    };
    // HasSubstr compares the message literally, where a plain string would be taken as a regular
    // expression. A parse that returned instead of exiting would fail the check.
    for (const Bad& b : bad)
        EXPECT_EXIT(parseOnly(b.text), ::testing::ExitedWithCode(3), ::testing::HasSubstr(b.message)) << b.text;
}

}  // namespace
