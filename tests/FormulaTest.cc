// Formulas: a table of texts, each beside its truth function written here in
// C++, checked over every assignment of the atoms a, b, c, d: the parsed
// formula's value, its clauses when it is a clause set, and its encoding
// (every assignment of the atoms extends to exactly one model of the
// clauses when the formula holds, to none when it does not, and to exactly
// one model of the definitions alone).  Then the
// error table (line, column, what was expected, what was found), the names
// and numbers of atoms, and formulas too deep for any recursion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Support.h"
#include "core/reading/Formula.h"

using namespace Minisat;

namespace {

using Truth = std::function<bool(bool a, bool b, bool c, bool d)>;

// A formula beside its meaning. The truth function takes the four atoms even where the text uses
// fewer, so one loop over 16 assignments serves each row. clauseSet is what asClauses must return,
// and where it is true the encoding must also do without auxiliary variables.
struct FormulaCase {
    std::string name;
    std::string text;
    Truth truth;
    bool clauseSet;  // asClauses accepts it as written
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const FormulaCase& row, std::ostream* os) { *os << row.name; }

bool imp(bool x, bool y) { return !x || y; }

// The precedence rows tell the groupings apart: for "a & b | c" with only c true, (a & b) | c is
// true but a & (b | c) is false. The iff chain cannot do so, as both groupings of <-> mean the
// same. clauseSet speaks of the form, not the meaning: "a <-> b" equals two clauses yet is
// refused, while "a <-> true" is accepted because the constant goes away.
const std::vector<FormulaCase> formulaCases = {
    // atoms, negations, constants
    {"atom", "a", [](bool a, bool, bool, bool) { return a; }, true},
    {"bang", "!a", [](bool a, bool, bool, bool) { return !a; }, true},
    {"tilde", "~a", [](bool a, bool, bool, bool) { return !a; }, true},
    {"not word", "not a", [](bool a, bool, bool, bool) { return !a; }, true},
    {"double negation", "!!a", [](bool a, bool, bool, bool) { return a; }, true},
    {"true", "true", [](bool, bool, bool, bool) { return true; }, true},
    {"false", "false", [](bool, bool, bool, bool) { return false; }, true},
    {"not true", "!true", [](bool, bool, bool, bool) { return false; }, true},
    {"and false", "a & false", [](bool, bool, bool, bool) { return false; }, true},
    {"or true", "a | true", [](bool, bool, bool, bool) { return true; }, true},
    {"false implies", "false -> a", [](bool, bool, bool, bool) { return true; }, true},
    {"implies false", "a -> false", [](bool a, bool, bool, bool) { return !a; }, true},
    {"iff true", "a <-> true", [](bool a, bool, bool, bool) { return a; }, true},
    {"iff false", "false <-> a", [](bool a, bool, bool, bool) { return !a; }, true},
    {"true iff false", "true <-> false", [](bool, bool, bool, bool) { return false; }, true},
    {"constant absorbs a later node", "c & (d | true)", [](bool, bool, bool c, bool) { return c; }, true},
    {"constant inside an iff", "(a | (b & false)) <-> (c | false)", [](bool a, bool, bool c, bool) { return a == c; },
     false},
    // every connective, in symbols and words
    {"and", "a & b", [](bool a, bool b, bool, bool) { return a && b; }, true},
    {"and word", "a and b", [](bool a, bool b, bool, bool) { return a && b; }, true},
    {"or", "a | b", [](bool a, bool b, bool, bool) { return a || b; }, true},
    {"or word", "a or b", [](bool a, bool b, bool, bool) { return a || b; }, true},
    {"implies", "a -> b", [](bool a, bool b, bool, bool) { return imp(a, b); }, true},
    {"iff", "a <-> b", [](bool a, bool b, bool, bool) { return a == b; }, false},
    {"not iff", "!(a <-> b)", [](bool a, bool b, bool, bool) { return a != b; }, false},
    {"not and", "!(a & b)", [](bool a, bool b, bool, bool) { return !(a && b); }, true},
    {"not or", "!(a | b)", [](bool a, bool b, bool, bool) { return !a && !b; }, true},
    {"not implies", "!(a -> b)", [](bool a, bool b, bool, bool) { return a && !b; }, true},
    // precedence
    {"negation over and", "!a & b", [](bool a, bool b, bool, bool) { return !a && b; }, true},
    {"and over or", "a & b | c", [](bool a, bool b, bool c, bool) { return (a && b) || c; }, false},
    {"and over or right", "a | b & c", [](bool a, bool b, bool c, bool) { return a || (b && c); }, false},
    {"or over implies", "a | b -> c", [](bool a, bool b, bool c, bool) { return imp(a || b, c); }, false},
    {"implies over or right", "a -> b | c", [](bool a, bool b, bool c, bool) { return imp(a, b || c); }, true},
    {"implies over iff", "a -> b <-> c", [](bool a, bool b, bool c, bool) { return imp(a, b) == c; }, false},
    {"implies over iff right", "a <-> b -> c", [](bool a, bool b, bool c, bool) { return a == imp(b, c); }, false},
    {"words", "not a and b or c", [](bool a, bool b, bool c, bool) { return (!a && b) || c; }, false},
    {"parentheses", "!(a | b) & (c -> d)", [](bool a, bool b, bool c, bool d) { return !(a || b) && imp(c, d); }, true},
    // associativity
    {"implies to the right", "a -> b -> c", [](bool a, bool b, bool c, bool) { return imp(a, imp(b, c)); }, true},
    {"implies grouped left", "(a -> b) -> c", [](bool a, bool b, bool c, bool) { return imp(imp(a, b), c); }, false},
    {"iff chain", "a <-> b <-> c", [](bool a, bool b, bool c, bool) { return (a == b) == c; }, false},
    {"and chain", "a & b & c & d", [](bool a, bool b, bool c, bool d) { return a && b && c && d; }, true},
    {"or chain", "a | !b | c | !d", [](bool a, bool b, bool c, bool d) { return a || !b || c || !d; }, true},
    // clause sets and not
    {"clause set", "a & (b | !c) & !d", [](bool a, bool b, bool c, bool d) { return a && (b || !c) && !d; }, true},
    {"conjunction implies", "a & b -> c | d", [](bool a, bool b, bool c, bool d) { return imp(a && b, c || d); }, true},
    {"product of sums", "(a | b) & (c | d)", [](bool a, bool b, bool c, bool d) { return (a || b) && (c || d); }, true},
    {"sum of products", "(a & b) | (c & d)", [](bool a, bool b, bool c, bool d) { return (a && b) || (c && d); },
     false},
    {"nested iff", "(a <-> !b) & (c | (d <-> a))",
     [](bool a, bool b, bool c, bool d) { return (a == !b) && (c || (d == a)); }, false},
    {"council constraint", "!(a & b & c)", [](bool a, bool b, bool c, bool) { return !(a && b && c); }, true},
    // layout
    {"blanks and comment", "  a\t&  b   # and nothing else", [](bool a, bool b, bool, bool) { return a && b; }, true},
    {"line feed inside parentheses", "(a &\n  b) | c", [](bool a, bool b, bool c, bool) { return (a && b) || c; },
     false},
};

class FormulaTable : public ::testing::TestWithParam<FormulaCase> {};

// The order of the names matters: a, b, c, d become atoms 1 to 4, which the bit masks, the truth
// vectors and the first auxiliary number 5 in the tests below rely on.
AtomNames abcd() {
    AtomNames names;
    for (const char* n : {"a", "b", "c", "d"}) names.add(n);
    return names;
}

// Variable v is read from bit v - 1, and a literal holds when that bit agrees with its sign. With
// bits 1, the clause {-2} holds since bit 1 is 0, and {2} does not. An empty clause does not hold.
bool holds(const std::vector<int>& clause, unsigned bits) {
    for (int l : clause)
        if (((bits >> (std::abs(l) - 1)) & 1) == (l > 0 ? 1u : 0u)) return true;
    return false;
}

TEST_P(FormulaTable, MeansItsTruthFunction) {
    const FormulaCase& row = GetParam();
    AtomNames names = abcd();
    // The syntax {false, 0} refuses names that are not in the table, so a typing error in a row
    // shows as a parse error instead of a new atom.
    Formula f = parseFormula(row.text, names, FormulaSyntax{false, 0});
    std::vector<std::vector<int>> clauses;
    EXPECT_EQ(asClauses(f, clauses), row.clauseSet);
    ClauseSet encoded, definitions;
    // Auxiliaries are numbered from 5, right after the atoms. encodeFormula moves nextVar forward,
    // so the difference afterwards is the number it used.
    int nextVar = 5;
    encodeFormula(f, encoded, nextVar, &definitions);
    int aux = nextVar - 5;
    // The count below tries 2^aux settings for each of 16 assignments; the limit keeps that to
    // 65536 settings at most and the bits within an unsigned.
    ASSERT_LE(aux, 16);
    if (row.clauseSet) {
        EXPECT_EQ(aux, 0) << "a clause set needs no auxiliary";
    }
    test::Clauses encodedClauses = test::toVectors(encoded), definitionClauses = test::toVectors(definitions);
    // Counts the settings of the auxiliaries that satisfy the clauses for fixed atoms. Bit 0 of x
    // lands on bit 4, which is variable 5: with atoms 3 and one auxiliary, the masks tried are 3
    // and 19. Without auxiliaries the loop runs once, and the count is 1 or 0 as the clauses hold
    // or not.
    auto extensions = [&](const test::Clauses& cls, unsigned atoms) {
        int count = 0;
        for (unsigned x = 0; x < (1u << aux); ++x) {
            bool all = true;
            for (const auto& cl : cls) all = all && holds(cl, atoms | (x << 4));
            count += all;
        }
        return count;
    };
    for (unsigned atoms = 0; atoms < 16; ++atoms) {
        // Bit 0 is a and bit 3 is d, the same layout as in holds: atoms 5 means that a and c are
        // true.
        bool a = atoms & 1, b = atoms & 2, c = atoms & 4, d = atoms & 8;
        bool expected = row.truth(a, b, c, d);
        // Atoms are numbered from 1, so index 0 is a filler.
        std::vector<bool> truth{false, a, b, c, d};
        ASSERT_EQ(evaluate(f, truth), expected) << "atoms " << atoms;
        // The clauses are looked at only where asClauses is expected to accept the formula. A set
        // without clauses counts as true here, and one with an empty clause as false.
        if (row.clauseSet) {
            bool all = true;
            for (const auto& cl : clauses) all = all && holds(cl, atoms);
            EXPECT_EQ(all, expected) << "clauses, atoms " << atoms;
        }
        // Exactly one extension, not at least one: a second one would make the models of the
        // encoding outnumber those of the formula.
        EXPECT_EQ(extensions(encodedClauses, atoms), expected ? 1 : 0) << "encoding, atoms " << atoms;
        // The definitions alone fix every auxiliary, whatever the atoms.
        EXPECT_EQ(extensions(definitionClauses, atoms), 1) << "definitions, atoms " << atoms;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaTable, ::testing::ValuesIn(formulaCases), test::ByName());

// A faulty text and the error it must give. Lines and columns count from 1, and an error at the
// end of the input lies one past the last character: "a &" has three characters and fails at
// column 4.
struct ErrorCase {
    std::string name;
    std::string text;
    FormulaSyntax syntax;
    int line, column;
    std::string expected, found;
};

void PrintTo(const ErrorCase& row, std::ostream* os) { *os << row.name; }

// This string must stay above errorCases: globals of one source file are initialised in order, and
// the table copies it while it is being built.
const std::string operand = "an atom, true, false, '!' or '('";

// An unclosed parenthesis is reported by the innermost one still open, here 2:3, while the error
// itself is at the end of the input, 3:1 after the last line feed. The twenty-digit number exceeds
// 64 bits and must come back as written, not wrapped into range. The "too deep" row spells out
// 1000 in its message, so a change of maxFormulaNesting has to be made there too.
const std::vector<ErrorCase> errorCases = {
    {"missing operand", "a &", {}, 1, 4, operand, "the end of the input"},
    {"empty", "   # nothing", {}, 1, 13, operand, "the end of the input"},
    {"unclosed", "(a | b", {}, 1, 7, "an operator or ')' (closing the '(' at 1:1)", "the end of the input"},
    {"unclosed over lines",
     "a & (b |\n  (c\n",
     {},
     3,
     1,
     "an operator or ')' (closing the '(' at 2:3)",
     "the end of the input"},
    {"two atoms", "a b", {}, 1, 3, "an operator or the end of the line", "'b'"},
    {"stray close", "a)", {}, 1, 2, "an operator or the end of the line", "')'"},
    {"keyword as atom", "a & source", {}, 1, 5, operand, "the keyword 'source'"},
    {"lone minus", "a - b", {}, 1, 3, "an operator or the end of the line", "'-'"},
    {"half iff", "a <- b", {}, 1, 3, "an operator or the end of the line", "'<'"},
    {"close after operator", "(a &\n  )", {}, 2, 3, operand, "')'"},
    {"comment ends the line", "a & # b", {}, 1, 8, operand, "the end of the input"},
    {"next line", "a\n& b", {}, 2, 1, "the end of the formula", "'&'"},
    {"byte", "a & \xc3\xa9", {}, 1, 5, operand, "byte 195"},
    {"number not allowed", "3", {}, 1, 1, operand, "'3'"},
    {"number zero", "a | 0", {true, 4}, 1, 5, "an atom number from 1 to 4", "'0'"},
    {"number too large",
     "99999999999999999999",
     {true, 4},
     1,
     1,
     "an atom number from 1 to 4",
     "'99999999999999999999'"},
    {"unknown atom", "a & zz", {false, 0}, 1, 5, "an atom of the instance", "'zz'"},
    {"too deep",
     std::string(maxFormulaNesting + 1, '(') + "a",
     {},
     1,
     maxFormulaNesting + 1,
     "parentheses nested at most 1000 deep",
     "'('"},
};

class FormulaErrorTable : public ::testing::TestWithParam<ErrorCase> {};

// Only FormulaError is caught, so an exception of another type fails the test by itself. The
// message of what() is made of expected and found; the place is carried by line and column alone.
TEST_P(FormulaErrorTable, NamesThePlaceAndWhatWasExpected) {
    const ErrorCase& row = GetParam();
    AtomNames names = abcd();
    try {
        parseFormula(row.text, names, row.syntax);
        FAIL() << "no error";
    } catch (const FormulaError& e) {
        EXPECT_EQ(e.line, row.line);
        EXPECT_EQ(e.column, row.column);
        EXPECT_EQ(e.expected, row.expected);
        EXPECT_EQ(e.found, row.found);
        EXPECT_EQ(std::string(e.what()), "expected " + row.expected + ", found " + row.found);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaErrorTable, ::testing::ValuesIn(errorCases), test::ByName());

TEST(FormulaAtoms, NewNamesAndNumbers) {
    AtomNames names;
    // Naming variable 3 first makes the new names go on from there: y.1' becomes 4 and _z becomes
    // 5. Variables 1 and 2 stay without a name, and the syntax {true, 3} lets the text refer to 2
    // by its number.
    names.set(3, "x");
    Formula f = parseFormula("x & y.1' | _z -> 2", names, FormulaSyntax{true, 3});
    EXPECT_EQ(names.find("y.1'"), 4);
    EXPECT_EQ(names.find("_z"), 5);
    EXPECT_EQ(names.name(5), "_z");
    EXPECT_EQ(names.name(1), "");
    EXPECT_EQ(largestAtom(f), 5);
    // (x & y | z) -> atom 2
    std::vector<bool> t{false, false, false, true, true, false};
    EXPECT_FALSE(evaluate(f, t));
    t[2] = true;
    EXPECT_TRUE(evaluate(f, t));
    // Renaming moves the name: the old variable loses it.
    names.set(6, "x");
    EXPECT_EQ(names.find("x"), 6);
    EXPECT_EQ(names.name(3), "");
    // Giving variable 6 another name also frees the old one: find answers 0 for a name that no
    // variable has.
    names.set(6, "w");
    EXPECT_EQ(names.find("x"), 0);
}

TEST(FormulaCursor, StopsAtTheLineFeedOutsideParentheses) {
    std::string text = "  a & (b |\n c) # first\n!a\n";
    TextCursor at{text};
    AtomNames names;
    Formula first = parseFormula(at, names, FormulaSyntax{});
    EXPECT_EQ(at.line, 2);
    EXPECT_EQ(at.offset, text.find("\n!a"));
    // The parser leaves the line feed to its caller, who must step over it and bring line and
    // column along before the next formula.
    ++at.offset, ++at.line, at.column = 1;
    Formula second = parseFormula(at, names, FormulaSyntax{});
    EXPECT_EQ(at.offset, text.size() - 1);
    // One node for the atom and one for the negation: the second formula has nodes of its own,
    // while the names are shared, so its a is the a of the first and the largest atom stays 3.
    EXPECT_EQ(second.nodes.size(), 2u);
    EXPECT_EQ(names.largest(), 3);
}

TEST(FormulaCombine, NegationAndBinary) {
    AtomNames names = abcd();
    Formula f = parseFormula("a -> b", names, {}), g = parseFormula("c | !d", names, {});
    // The operands are parsed separately but with the same names, so their atom numbers agree when
    // they are joined. With only d true, a -> b holds and c | !d does not, so the combination is
    // true.
    Formula both = combine(FormulaOp::And, f, negation(g));
    for (unsigned bits = 0; bits < 16; ++bits) {
        bool a = bits & 1, b = bits & 2, c = bits & 4, d = bits & 8;
        EXPECT_EQ(evaluate(both, [&](int v) { return ((bits >> (v - 1)) & 1) != 0; }), imp(a, b) && !(c || !d));
    }
}

// Long chains and deep negations: the walks use no recursion over the tree.
TEST(FormulaDepth, LongChainsNeedNoStack) {
    const int n = 200000;
    std::string chain = "a", negations(n, '!'), arrows;
    // Gives "a & b | a & b ...", a long disjunction of conjunctions. The nesting limit concerns
    // parentheses, of which these three texts have none, so the parser has to take them at full
    // length.
    for (int i = 1; i < n; ++i) chain += i % 2 ? " & b" : " | a";
    for (int i = 0; i < n; ++i) arrows += "a -> ";
    arrows += "b";
    negations += "a";
    AtomNames names = abcd();
    // Only a is true. For the arrows, which group to the right, the innermost a -> b is false, and
    // so is each a -> false around it.
    std::vector<bool> t{false, true, false, false, false};
    for (const std::string* text : {&chain, &negations, &arrows}) {
        Formula f = parseFormula(*text, names, FormulaSyntax{false, 0});
        ClauseSet out;
        int nextVar = 5;
        encodeFormula(f, out, nextVar);
        std::vector<std::vector<int>> clauses;
        // The answer is not checked here, nor is the value of the chain: what matters is that the
        // walks come to an end on trees this deep.
        asClauses(f, clauses);
        bool v = evaluate(f, t);
        // This expectation depends on n being even: 200000 negations cancel out and leave a, which
        // is true.
        if (text == &negations) {
            EXPECT_TRUE(v);  // an even count
        } else if (text == &arrows) {
            EXPECT_FALSE(v);
        }
    }
}

}  // namespace
