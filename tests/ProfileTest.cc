// Profiles: the error table (line, column, message; status 3 and the file's
// name through the program), random profiles whose compiled entries are
// checked against the formulas' truth functions written here (each entry's
// models over the atoms, every auxiliary fixed by the atoms in the
// integrity constraint), and random profiles merged by the program against
// the brute-force oracle, directly and through their DIMACS export.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/reading/Profile.h"
#include "tests/Oracle.h"
#include "tests/RandomProfile.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase {
    std::string name;
    std::string text;
    // Both count from 1. In "atoms c a" the second atom stands at column 9. An error at the end of
    // a line points one past its last character: "weight a" has 8 characters, so its row expects
    // column 9. At the end of the input the position is column 1 of the line after the last
    // newline.
    int line, column;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const ErrorCase& row, std::ostream* os) { *os << row.name; }

// Each text holds the error its row expects, and the position is that of the offending word, not
// of the block it belongs to. Where an earlier place matters (a first declaration, a block's
// start, an open parenthesis), the message carries it as line:column, so editing a text can shift
// numbers in both the columns and the message.
const std::vector<ErrorCase> errorCases = {
    {"atom declared twice", "atoms a b\natoms c a\n", 2, 9, "atom 'a' declared twice (first at 1:7)"},
    {"atom declared after its use", "source\n  a\natoms a\n", 3, 7,
     "atom 'a' declared after its first use at 2:3: declare atoms before the formulas"},
    {"keyword declared as atom", "atoms a source\n", 1, 9,
     "expected an atom name or the end of the line, found the keyword 'source'"},
    {"weight for an unknown atom", "weight b 2\nsource\n a\n", 1, 8, "weight for an unknown atom 'b'"},
    {"negative atom weight", "atoms a\nweight a -1\n", 2, 10, "expected a weight W >= 0, found '-1'"},
    {"weight without value", "atoms a\nweight a\n", 2, 9, "expected a weight W >= 0, found the end of the line"},
    {"source weight zero", "source s 0\n a\n", 1, 10, "expected a weight W >= 1 or the end of the line, found '0'"},
    {"source weight beyond int", "source 2147483648\n a\n", 1, 8,
     "the weight 2147483648 is too large: at most 2147483647"},
    {"named source's weight beyond int", "source s 99999999999\n a\n", 1, 10,
     "the weight 99999999999 is too large: at most 2147483647"},
    {"atom weight beyond int", "atoms a\nweight a 2147483648\n", 2, 10,
     "the weight 2147483648 is too large: at most 2147483647"},
    {"source weight written 1e3", "source 1e3\n a\n", 1, 8,
     "expected a source name, a weight W >= 1 or the end of the line, found '1e3'"},
    {"atom weight written 1.5", "atoms a\nweight a 1.5\n", 2, 10, "expected a weight W >= 0, found '1.5'"},
    {"word after the source weight", "source s 2 x\n a\n", 1, 12,
     "expected the end of the line after the source weight, found 'x'"},
    {"source named twice", "source s\n a\nsource s\n b\n", 3, 8, "source 's' named twice (first at 1:8)"},
    {"empty source before the next", "source s\n# none\nsource t\n a\n", 3, 1,
     "expected a formula of source 's' (started at 1:1), found the keyword 'source'"},
    {"empty source at the end", "source\n a\nsource\n", 4, 1,
     "expected a formula of source 2 (started at 3:1), found the end of the input"},
    {"formula before any block", "\n  a | b\n", 2, 3,
     "expected 'atoms', 'weight', 'constraint' or 'source' before the first formula, found 'a'"},
    {"word after constraint", "constraint a\n", 1, 12, "expected the end of the line after 'constraint', found 'a'"},
    {"formula cut short", "constraint\n  a &\n", 2, 6,
     "expected an atom, true, false, '!' or '(', found the end of the line"},
    {"parenthesis left open", "source\n  (a |\n   b\n\nsource\n c\n", 5, 1,
     "expected an operator or ')' (closing the '(' at 2:3), found the keyword 'source'"},
    {"two formulas on one line", "source\n  a b\n", 2, 5, "expected an operator or the end of the line, found 'b'"},
};

class ProfileErrors : public ::testing::TestWithParam<ErrorCase> {};

// Calls the parser directly, so the expected message has neither a file name nor a position in
// front; those are checked through the program further down.
TEST_P(ProfileErrors, NameTheLineTheColumnAndWhatWasExpected) {
    const ErrorCase& row = GetParam();
    std::vector<ClauseSet> src;
    std::vector<int> wSrc, wVar;
    InstanceNotes notes;
    try {
        parse_PROFILE(row.text, src, wSrc, wVar, notes);
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        // An exception of another type is not caught here either, and GoogleTest reports it as a
        // failure.
        FAIL() << "no error";
    } catch (const ProfileError& e) {
        EXPECT_EQ(e.line, row.line);
        EXPECT_EQ(e.column, row.column);
        EXPECT_EQ(std::string(e.what()), row.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileErrors, ::testing::ValuesIn(errorCases), test::ByName());

// Through the program: one line on standard error with the file's name,
// status 3, in every mode; -format overrides the name either way.
TEST(ProfileErrorLine, WithTheFileNameAndStatus3InEveryMode) {
    test::TempDir dir;
    // The same bytes go under two names: the first is taken for a profile by its extension, the
    // second needs -format profile.
    test::writeFile(dir.file("p.profile"), "source\n  a &\n");
    test::writeFile(dir.file("p.txt"), "source\n  a &\n");
    const std::string line = ":2:6: expected an atom, true, false, '!' or '(', found the end of the line\n";
    // The input file must come first in each row, because the expected text is built from args[0].
    // The trace messages also read args[1], so a row needs at least two arguments.
    const std::vector<std::vector<std::string>> runs = {
        {"p.profile", "-info"},
        {"p.txt", "-info", "-format", "profile"},
        {"p.profile", "out", "-dimacs"},
        {"p.profile", "out", "-d", "hamming", "-a", "sum"},
        {"p.txt", "out", "-d", "hamming", "-a", "sum", "-format", "profile"},
    };
    for (const auto& args : runs) {
        test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 3) << args[0] << " " << args[1];
        // The whole of standard error is compared, so an extra line, such as a solver's, would
        // fail here as well.
        EXPECT_EQ(r.err, args[0] + line) << args[0] << " " << args[1];
        // The directory is shared by the runs, so this also shows that no earlier run left an
        // output file behind.
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }
    // Read as DIMACS, the same text is refused by the DIMACS reader.
    test::RunResult r = test::runVantrel({"p.profile", "-info", "-format", "dimacs"}, dir.path());
    EXPECT_EQ(r.status, 3);
    // The profile reader's message begins with the file's name and a colon; its absence shows that
    // -format dimacs won over the .profile extension.
    EXPECT_EQ(r.err.find("p.profile:"), std::string::npos);
    r = test::runVantrel({"p.profile", "-info", "-format", "cnf"}, dir.path());
    // A bad option value ends with status 64, apart from the 3 used for input that cannot be read
    // or has no model.
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "c The value of -format must be dimacs or profile: cnf\nc see vantrel --help\n");
}

// A source without model is named as the profile names it, under every
// aggregation; an unnamed one by its number alone, as in DIMACS.  (The line
// before, when there is one, is the solver's verdict.)
TEST(ProfileErrorLine, ASourceWithoutModelIsNamedByItsName) {
    test::TempDir dir;
    // In the first row both source 2 and bob (source 3) lack a model, and the expected line speaks
    // of source 2 alone. In the second row the failing source has a name, which follows its number
    // in parentheses.
    const struct {
        std::string profile, line;
    } rows[] = {
        {"source alice\n  a\nsource\n  b & !b\nsource bob\n  c\n  !c\n",
         "c ERROR! The hard clauses have no model: source 2 has no model\n"},
        {"source alice\n  a\nsource bob\n  c\n  !c\n",
         "c ERROR! The hard clauses have no model: source 2 (bob) has no model\n"},
    };
    for (const auto& row : rows)
        for (const char* a : {"sum", "max", "psum", "leximin", "leximax"}) {
            SCOPED_TRACE(std::string(a) + "\n" + row.profile);
            test::writeFile(dir.file("p.profile"), row.profile);
            const test::RunResult r = test::runVantrel(
                {"p.profile", "out", "-d", "hamming", "-a", a, "-path", test::exactMaxSat()}, dir.path());
            EXPECT_EQ(r.status, 3);
            // Guards the subtraction on the next line: with a shorter error text the unsigned
            // difference would wrap around and substr would throw instead of showing what was
            // printed.
            ASSERT_GE(r.err.size(), row.line.size()) << r.err;
            EXPECT_EQ(r.err.substr(r.err.size() - row.line.size()), row.line) << r.err;
        }
}

// ---------------------------------------------------------------------------
// Random profiles (tests/RandomProfile.h), with the truth function of every
// formula

using test::entryHolds;
using test::oracleInstance;
using test::randomProfile;
using test::TestProfile;
using test::variablesOf;

// Compares every entry with its formulas by trying all assignments of the atoms, so the compiled
// clauses are judged by their models and not by their shape.
TEST(ProfileSemantics, EveryEntryHasTheModelsOfItsFormulasAndTheAuxiliariesAreFixed) {
    std::mt19937 rng(7);
    // The rounds draw from one generator, so a profile depends on all the draws before it. The
    // HasFailure test ends the loop after the first round with a failed EXPECT, whose text the
    // trace then shows.
    for (int round = 0; round < 150 && !::testing::Test::HasFailure(); ++round) {
        TestProfile p = randomProfile(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ":\n" + p.text);
        std::vector<ClauseSet> src;
        std::vector<int> wSrc, wVar;
        InstanceNotes notes;
        parse_PROFILE(p.text, src, wSrc, wVar, notes);
        const std::map<std::string, int> var = variablesOf(notes);
        // Variables 1..N are the atoms and N+1..wVar.size()-1 the auxiliaries. Index 0 of wVar
        // belongs to no variable, which is why the size is one more than the highest variable.
        const int N = notes.atoms;
        ASSERT_EQ(N, (int)var.size());
        ASSERT_EQ(src.size(), p.entries.size());
        // Index 0 of wSrc goes with the integrity constraint in src[0], so the sources' weights
        // start at index 1.
        EXPECT_EQ(std::vector<int>(wSrc.begin() + 1, wSrc.end()), p.sourceWeights);
        for (const auto& [name, v] : var) {
            // An atom without a weight line in the profile must come out with weight 1.
            auto w = p.atomWeights.find(name);
            EXPECT_EQ(wVar[(size_t)v], w == p.atomWeights.end() ? 1 : w->second) << name;
        }
        for (size_t v = (size_t)N + 1; v < wVar.size(); ++v) EXPECT_EQ(wVar[v], 0) << "auxiliary " << v;
        for (size_t k = 0; k < src.size(); ++k) {
            // A new solver for each entry, holding that entry's clauses alone: a source therefore
            // has to carry the definitions of the auxiliaries it uses and cannot lean on those in
            // the constraint.
            test::Sat sat;
            sat.add(src[k]);
            // Bit v-1 of the mask is the value of atom v. The loop runs 2^N times, so the random
            // profiles must keep to few atoms.
            for (unsigned m = 0; m < (1u << N); ++m) {
                std::vector<int> atoms;
                // The mask as assumptions that settle every atom: with N = 3, m = 5 gives 1, -2,
                // 3.
                for (int v = 1; v <= N; ++v) atoms.push_back((m >> (v - 1)) & 1 ? v : -v);
                bool expected = entryHolds(p.entries[k], var, m);
                // Only the auxiliaries are left open, so the solver answers whether some values of
                // them extend this assignment to a model of the entry.
                ASSERT_EQ(sat.solve(atoms), expected) << "entry " << k << ", atoms " << m;
                // Entry 0 is the constraint. The uniqueness check also needs expected to be true,
                // since it reads the values of the model just found.
                if (k > 0 || !expected) continue;
                // In the constraint, no second value of the auxiliaries:
                // the found one excluded under a selector of its own.
                const int selector = (int)wVar.size() + (int)m;
                // The clause binds only while the selector is assumed. Added without it, it would
                // stay in the solver and forbid these auxiliary values for all later masks too.
                std::vector<int> other{-selector};
                // Each auxiliary enters with the opposite of its found value, so the clause asks
                // that at least one of them differ. The values must be read before the next solve.
                for (int v = N + 1; v < (int)wVar.size(); ++v) other.push_back(sat.value(v) ? -v : v);
                // Without auxiliaries the clause would be the negated selector alone, and assuming
                // the selector would fail for that reason only, proving nothing.
                if (other.size() == 1) continue;
                sat.add(other);
                atoms.push_back(selector);
                EXPECT_FALSE(sat.solve(atoms)) << "a second extension of atoms " << m;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Random profiles merged, against the oracle

// The listed models ("v" lines) over atoms 1..N as masks, and their count.
std::set<unsigned> listed(const std::string& out, int N, long long& count) {
    // A set, because the order in which the program lists models does not matter to the callers. A
    // model listed twice is held once, which is why the printed number is handed back separately.
    std::set<unsigned> models;
    std::istringstream in(out);
    // Stays -1 when the number line is missing, which no size of an expected set can equal.
    count = -1;
    for (std::string line; std::getline(in, line);) {
        // The prefix is 27 characters long, so the number begins at index 27; both must change
        // together. A search from position 0 backwards matches only at the start of the line.
        if (line.rfind("c Number of merged models: ", 0) == 0) count = std::stoll(line.substr(27));
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream lits(line.substr(2));
        unsigned m = 0;
        // Stops after N literals or when the line runs out, so it relies on the atoms being listed
        // first. Positive literals set their bit: "v 1 -2 3 0" with N = 3 gives mask 5. Negative
        // ones and the closing 0 set none.
        for (int l, v = 1; v <= N && lits >> l; ++v)
            if (l > 0) m |= 1u << (l - 1);
        models.insert(m);
    }
    return models;
}

struct MergeRound {
    std::string name;
    test::AggregatorKind a;
    // Each aggregator has its own seed and thus its own run of profiles, so a failing one can be
    // rerun alone and gives the same profiles.
    unsigned seed;
};
void PrintTo(const MergeRound& r, std::ostream* os) { *os << r.name; }

class ProfileMerge : public ::testing::TestWithParam<MergeRound> {};

// The program on a profile, and on its DIMACS export, gives the oracle's
// merged base over the atoms, with as many models listed.
TEST_P(ProfileMerge, MatchesTheOracleDirectlyAndThroughTheExport) {
    // The generator is made once and runs on through both distances, so a test instance merges
    // eight profiles and not the same four twice.
    const test::AggregatorKind a = GetParam().a;
    std::mt19937 rng(GetParam().seed);
    test::TempDir dir;
    for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
        for (int round = 0; round < 4 && !::testing::Test::HasFailure(); ++round) {
            TestProfile p = randomProfile(rng);
            SCOPED_TRACE(std::string(test::distanceWord(d)) + " round " + std::to_string(round) + ":\n" + p.text);
            std::vector<ClauseSet> src;
            std::vector<int> wSrc, wVar;
            InstanceNotes notes;
            // The profile is parsed here only for the numbering of its atoms. The oracle has to
            // use the same numbers as the program's listing for the masks to be comparable.
            parse_PROFILE(p.text, src, wSrc, wVar, notes);
            const std::map<std::string, int> var = variablesOf(notes);
            const std::set<unsigned> expected = test::merge(oracleInstance(p, var), d, a).base;
            test::writeFile(dir.file("in.profile"), p.text);
            // Must come before the loop below, which takes x.cnf as its second input.
            test::RunResult x = test::runVantrel({"in.profile", "x", "-dimacs"}, dir.path());
            ASSERT_EQ(x.status, 0) << x.err;
            // The export knows the auxiliaries as plain variables of weight 0, with the atoms
            // marked in a comment; its listing must still give the same masks over the atoms.
            for (const char* input : {"in.profile", "x.cnf"}) {
                test::RunResult r =
                    test::runVantrel({input, "out", "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
                                      test::exactMaxSat(), "-models", "0"},
                                     dir.path());
                ASSERT_EQ(r.status, 0) << input << "\n" << r.err;
                long long count = 0;
                // This call also fills count, so it has to stand before the check of the number.
                EXPECT_EQ(listed(r.out, notes.atoms, count), expected) << input;
                EXPECT_EQ(count, (long long)expected.size()) << input;
            }
        }
}

// A row's name labels the test and its kind selects both the oracle's aggregator and, through
// aggregatorWord, the program's -a option.
const MergeRound mergeRounds[] = {
    {"sum", test::AggregatorKind::Sum, 31},         {"max", test::AggregatorKind::Max, 32},
    {"psum", test::AggregatorKind::Psum, 33},       {"leximin", test::AggregatorKind::Leximin, 34},
    {"leximax", test::AggregatorKind::Leximax, 35},
};
INSTANTIATE_TEST_SUITE_P(Table, ProfileMerge, ::testing::ValuesIn(mergeRounds), test::ByName());

}  // namespace

// ---------------------------------------------------------------------------
// What the program shows of a profile: atoms and source names, never an
// auxiliary

namespace outputs {

// Two sources that are no clause sets, so that auxiliaries exist.
const char* const profile =
    "atoms a b c\n"
    "weight b 2\n"
    "constraint\n"
    "  a | b -> c\n"
    "source alice 2\n"
    "  (a <-> b) & c\n"
    "source\n"
    "  a & !b | c\n";

TEST(ProfileOutputs, ListingShowAndReportRangeOverTheAtoms) {
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), profile);
    test::RunResult r = test::runVantrel({"in.profile", "out", "-d", "hamming", "-a", "sum", "-path",
                                          test::exactMaxSat(), "-models", "0", "-show", "1", "-report", "r.json"},
                                         dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("c Number of atoms:                 3\n"), std::string::npos) << r.out;
    // Every model line has the three atoms, and names them.
    const std::string listing = r.out.substr(r.out.find("c sources: alice 2\nv "));
    std::istringstream in(listing);
    int models = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("v ", 0) == 0) {
            ++models;
            std::istringstream lits(line.substr(2));
            int count = 0;
            // The closing 0 ends the count and is not part of it. A listed auxiliary would bring
            // the count above 3.
            for (int l; lits >> l && l != 0;) ++count;
            EXPECT_EQ(count, 3) << line;
        }
        if (line.rfind("c names: ", 0) == 0) {
            // The atoms are called a, b and c, so a digit here could only come from a variable
            // shown by its number.
            EXPECT_EQ(line.find_first_of("0123456789"), std::string::npos) << line;
        }
    }
    EXPECT_GT(models, 0);
    EXPECT_NE(r.out.find("c Number of merged models: " + std::to_string(models) + "\n"), std::string::npos);
    // The show line limits the count to variables 1 to 3, leaving out auxiliaries 4 to 6. The
    // comparison is with the start of the file, so these three lines must come first and in this
    // order.
    EXPECT_EQ(test::readFile(dir.file("out.cnf")).rfind("c t pmc\nc p show 1 2 3 0\np cnf ", 0), 0u);
    const nlohmann::json instance = nlohmann::json::parse(test::readFile(dir.file("r.json")))["instance"];
    EXPECT_EQ(instance["format"], "profile");
    // The variable counts and the weights in the report cover the atoms alone; the auxiliaries
    // appear only in a number of their own.
    EXPECT_EQ(instance["variables"], 3);
    EXPECT_EQ(instance["declared_variables"], 3);
    EXPECT_EQ(instance["variable_weights"], nlohmann::json({1, 2, 1}));
    EXPECT_EQ(instance["auxiliary_variables"], 3);
    // The unnamed source is reported under its number, as the string "2".
    EXPECT_EQ(instance["source_names"], nlohmann::json({"alice", "2"}));
    // Every inner pair starts with a string, so the JSON library builds an object from this list,
    // while the two plain strings above make an array.
    EXPECT_EQ(instance["names"], nlohmann::json({{"1", "a"}, {"2", "b"}, {"3", "c"}}));
}

// The export, byte for byte: names, the last atom's weight line, the
// auxiliaries' range of weight 0, formulas and source names in comments;
// the constraint holds the definitions of the sources' auxiliaries.
TEST(ProfileOutputs, DimacsExport) {
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), profile);
    test::RunResult r = test::runVantrel({"in.profile", "x", "-dimacs"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "c Instance written to x.cnf: 3 atoms, 3 auxiliary variables, 2 sources\n");
    // The three auxiliaries are 4 for a | b, 5 for a <-> b and 6 for a & !b. In the constraint,
    // "-4 1 2", "4 -1" and "4 -2" define 4, and "-4 3" then states the implication. The sources
    // repeat the definitions they use: alice adds the units 5 and 3, the second source the clause
    // "6 3". Atom a has the default weight 1 and gets no line; c gets one although its weight is 1
    // too.
    EXPECT_EQ(test::readFile(dir.file("x.cnf")),
              "c atoms 1..3; variables 4..6 are auxiliaries of the formulas, fixed by the atoms\n"
              "c name 1 a\nc name 2 b\nc name 3 c\n"
              "p cnf 6 2\n"
              "w 2 2\nw 3 1\nw [4 6] 0\n"
              "c formula: a | b -> c\n"
              "-4 1 2 0\n4 -1 0\n4 -2 0\n-4 3 0\n"
              "-5 -1 2 0\n-5 1 -2 0\n5 1 2 0\n5 -1 -2 0\n"
              "-6 1 0\n-6 -2 0\n6 -1 2 0\n"
              "s 2\nc source 1 alice\nc formula: (a <-> b) & c\n"
              "-5 -1 2 0\n-5 1 -2 0\n5 1 2 0\n5 -1 -2 0\n5 0\n3 0\n"
              "s 1\nc formula: a & !b | c\n"
              "-6 1 0\n-6 -2 0\n6 -1 2 0\n6 3 0\n");
    // Read back, the same instance.
    test::RunResult a = test::runVantrel({"in.profile", "-info"}, dir.path());
    test::RunResult b = test::runVantrel({"x.cnf", "-info"}, dir.path());
    std::string expected = b.out;
    // The two reports may differ in one line only: the profile's has the number of atoms as its
    // second line. It is put after the first newline of the export's report before the comparison.
    expected.insert(expected.find('\n') + 1, "c Number of atoms: 3\n");
    EXPECT_EQ(a.out, expected);
    // Gzipped, by its name.
    gzFile gz = gzopen(dir.file("in.profile.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    // gzwrite returns the number of uncompressed bytes taken, or 0 on an error, so it is compared
    // with the length of the text.
    ASSERT_EQ(gzwrite(gz, profile, (unsigned)strlen(profile)), (int)strlen(profile));
    // Closing writes out what zlib still buffers; the program started next would otherwise find a
    // truncated file.
    gzclose(gz);
    EXPECT_EQ(test::runVantrel({"in.profile.gz", "-info"}, dir.path()).out, a.out);
}

}  // namespace outputs

// ---------------------------------------------------------------------------
// The shipped profiles beside their DIMACS twins

namespace shipped {

// The parameter is a base name under examples/, from which the paths of both the profile and its
// twin are built.
class ShippedProfiles : public ::testing::TestWithParam<std::string> {};

// What one parse fills in, so that the profile and its twin can be held side by side and compared
// field by field.
struct Read {
    std::vector<ClauseSet> src;
    std::vector<int> wSrc, wVar;
    InstanceNotes notes;
};

// The lines of a listing that speak of the merged base: the models, their
// names, their distances, and the count.
std::string baseLines(const std::string& out, bool names) {
    // Lines are kept in their order, so comparing two results compares the order of the models as
    // well. The names flag drops the name lines for a twin without names, which could not match
    // the profile's.
    std::istringstream in(out);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("v ", 0) == 0 || line.rfind("c distances ", 0) == 0 ||
            line.rfind("c Number of merged models", 0) == 0 || (names && line.rfind("c names: ", 0) == 0))
            kept += line + "\n";
    return kept;
}

// Each profile is, clause for clause, the instance of its twin (no
// auxiliary, the same weights, the twin's names when it has some), and
// every operator merges both to the oracle's base, listed alike.
TEST_P(ShippedProfiles, AreTheirDimacsTwinsForEveryOperator) {
    const std::string profile = test::sourcePath("examples/" + GetParam() + ".profile");
    const std::string twin = test::sourcePath("examples/" + GetParam() + ".txt");
    Read p, t;
    parse_PROFILE(test::readFile(profile), p.src, p.wSrc, p.wVar, p.notes);
    // The DIMACS reader takes a zlib handle; gzopen reads uncompressed files unchanged, so the
    // plain text twin needs no special case.
    gzFile in = gzopen(twin.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    parse_SOURCES(in, t.src, t.wSrc, t.wVar, &t.notes);
    gzclose(in);
    // Fatal on purpose, because the loop below indexes both vectors by the same k.
    ASSERT_EQ(p.src.size(), t.src.size());
    for (size_t k = 0; k < p.src.size(); ++k) EXPECT_EQ(test::toVectors(p.src[k]), test::toVectors(t.src[k])) << k;
    EXPECT_EQ(p.wSrc, t.wSrc);
    EXPECT_EQ(p.wVar, t.wVar);
    // The twin's highest variable is wVar.size() - 1. As both weight vectors have equal length,
    // this equation says that the profile has no variable beyond its atoms.
    EXPECT_EQ(p.notes.atoms, (int)t.wVar.size() - 1);
    const bool named = !t.notes.names.empty();
    if (named) {
        EXPECT_EQ(p.notes.names, t.notes.names);
    }

    test::Instance inst;
    inst.N = p.notes.atoms;
    // Entry 0 becomes the integrity constraint and the others the sources. The weights are copied
    // from index 1 on, so that in the oracle's vectors the first weight belongs to the first
    // source or variable.
    inst.integrity = test::toVectors(p.src[0]);
    for (size_t k = 1; k < p.src.size(); ++k) inst.sources.push_back(test::toVectors(p.src[k]));
    inst.sourceWeights.assign(p.wSrc.begin() + 1, p.wSrc.end());
    inst.variableWeights.assign(p.wVar.begin() + 1, p.wVar.end());
    test::TempDir dir;
    for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
        for (test::AggregatorKind a : {test::AggregatorKind::Sum, test::AggregatorKind::Max, test::AggregatorKind::Psum,
                                       test::AggregatorKind::Leximin, test::AggregatorKind::Leximax}) {
            SCOPED_TRACE(std::string(test::distanceWord(d)) + " " + test::aggregatorWord(a));
            std::string lines[2];
            for (int i = 0; i < 2; ++i) {
                test::RunResult r =
                    test::runVantrel({i == 0 ? profile : twin, "out", "-d", test::distanceWord(d), "-a",
                                      test::aggregatorWord(a), "-path", test::exactMaxSat(), "-models", "0"},
                                     dir.path());
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                lines[i] = baseLines(r.out, named);
                long long count = 0;
                // Both listings are held against the oracle, not just against each other, so an
                // error common to the two readers' results would show too. Here count only fills
                // the parameter; the number line is compared as part of baseLines.
                EXPECT_EQ(listed(r.out, inst.N, count), test::merge(inst, d, a).base);
            }
            EXPECT_EQ(lines[0], lines[1]);
        }
}

// A new name needs both a .profile and a .txt file in examples/, with few enough atoms for the
// oracle's masks and for listing every model under all ten operators.
INSTANTIATE_TEST_SUITE_P(Examples, ShippedProfiles,
                         ::testing::Values("agents", "council", "majority", "meeting", "survey", "weighted"));

}  // namespace shipped
