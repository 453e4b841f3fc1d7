// vantrel::postulates: each profile of a counterexample, read back from its
// text and merged by vantrel::merge with the engine, has the merged base the
// verdict gives it; a violation found by the checker is one that the bases
// show; the refusals are the command line's lines.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/Support.h"
#include "vantrel/vantrel.h"

namespace {

using Base = std::set<std::vector<std::string>>;

// Reduces each model to its true atoms: names a, -b, c become {a, c}. A model with no true atom is
// an empty vector inside the set, which differs from a base without models. Atoms keep the order
// of names, and the comparisons with a verdict's merged lists depend on both using the same order.
Base baseOf(const vantrel::Result& r) {
    Base b;
    for (const vantrel::Model& m : r.models) {
        std::vector<std::string> atoms;
        for (const std::string& n : m.names)
            if (n[0] != '-') atoms.push_back(n);
        b.insert(atoms);
    }
    return b;
}

// An empty within means that no within-source aggregation is given; it is tested through its first
// character, so it must not be null.
struct Operator {
    const char* distance;
    const char* aggregation;
    const char* within;
    int atoms;
};

void PrintTo(const Operator& o, std::ostream* os) {
    *os << o.distance << " " << o.aggregation << (o.within[0] ? std::string(" within ") + o.within : "") << ", "
        << o.atoms << " atoms";
}

class LibraryPostulates : public ::testing::TestWithParam<Operator> {};

// Checks each verdict's form, then replays the profiles of its counterexample through
// vantrel::merge. The draws are fixed by count, atoms and the default seed; changing one of them
// may change which postulates fail, and with it the final check on failed.
TEST_P(LibraryPostulates, CounterexamplesMergeAsTheySay) {
    const Operator op = GetParam();
    vantrel::PostulateOptions o;
    o.distance = op.distance;
    o.aggregation = op.aggregation;
    o.within = op.within;
    o.count = 60;
    o.atoms = op.atoms;
    const std::vector<vantrel::PostulateVerdict> verdicts = vantrel::postulates(o);
    const std::vector<std::string> names = {"IC0", "IC1", "IC2", "IC3", "IC4", "IC5",
                                            "IC6", "IC7", "IC8", "Maj", "Arb"};
    // Fatal on a mismatch, because the loop indexes names with the position of a verdict.
    ASSERT_EQ(verdicts.size(), names.size());
    test::TempDir dir;
    int failed = 0;
    for (size_t q = 0; q < verdicts.size(); ++q) {
        const vantrel::PostulateVerdict& v = verdicts[q];
        EXPECT_EQ(v.name, names[q]);
        EXPECT_EQ(v.holds, v.counterexample.empty()) << v.name;
        if (v.holds) continue;
        ++failed;
        // rfind from position 0 can only match at the start, so this reads "begins with", for
        // instance "IC6: ".
        EXPECT_EQ(v.why.rfind(v.name + ": ", 0), 0u) << v.why;
        std::vector<Base> bases;
        for (const vantrel::PostulatePiece& piece : v.counterexample) {
            // Pieces that are no profile have nothing to merge. Skipping them also keeps bases to
            // merged profiles alone, which the positions used for IC6 and Maj rely on.
            if (!piece.profile) continue;
            const std::string path = dir.file("piece.profile");
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before merge opens it. Each piece overwrites the one before.
            std::ofstream(path) << piece.text;
            vantrel::Options m;
            m.distance = op.distance;
            m.aggregation = op.aggregation;
            m.within = op.within;
            const Base expected(piece.merged.begin(), piece.merged.end());
            Base got;
            // Only InputError is taken as "no model": got then stays empty and still has to equal
            // the expected base, so a refusal of a profile with a non-empty merged base fails the
            // test. Other exceptions are not caught.
            try {
                got = baseOf(vantrel::merge(path, m));
            } catch (const vantrel::InputError&) {
                // A constraint without model: the checker's merged base is empty.
            }
            EXPECT_EQ(got, expected) << v.name << " " << piece.label << "\n" << piece.text;
            bases.push_back(got);
        }
        // The violations of IC6 and Maj read off the bases: E1, E2, then E1+E2 (or E1+E2^n).
        if (v.name == "IC6" || v.name == "Maj") {
            // Fatal, since the three bases are read by position below.
            ASSERT_EQ(bases.size(), 3u);
            Base outside;
            for (const auto& m : bases[2]) {
                const bool inBoth = bases[0].count(m) && bases[1].count(m);
                // IC6 is broken by a model of the joint merge missing from either single one, Maj
                // by a model missing from the second. If the joint merge has {a} and {b}, E1 has
                // both and E2 only {a}, then {b} is outside for either postulate.
                if (v.name == "IC6" ? !inBoth : !bases[1].count(m)) outside.insert(m);
            }
            EXPECT_FALSE(outside.empty()) << v.name;
        }
    }
    // Without this the test would pass with nothing replayed if every postulate were reported to
    // hold.
    EXPECT_GT(failed, 0) << "every case breaks some postulate on these draws";
}

INSTANTIATE_TEST_SUITE_P(Operators, LibraryPostulates,
                         ::testing::Values(Operator{"hamming", "max", "", 3}, Operator{"drastic", "max", "", 3},
                                           Operator{"hamming", "leximax", "", 3}, Operator{"hamming", "sum", "sum", 2}),
                         [](const ::testing::TestParamInfo<Operator>& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the text of PrintTo, with its spaces and comma, cannot
                             // serve. The rows become names such as hamming_max and
                             // hamming_sum_within_sum.
                             return std::string(p.param.distance) + "_" + p.param.aggregation +
                                    (p.param.within[0] ? std::string("_within_") + p.param.within : "");
                         });

TEST(LibraryPostulates, RefusalsAreTheCommandLinesLines) {
    struct Case {
        vantrel::PostulateOptions options;
        std::string message;
    };
    // Each case changes one option and leaves the others at their defaults, so the refusal can
    // only come from that option.
    std::vector<Case> cases(6);
    cases[0].options.distance = "euclid";
    cases[0].message = "c Unknown distance: euclid";
    cases[1].options.aggregation = "median";
    // Cut at the parenthesis: messages are compared as prefixes, which leaves the list of known
    // aggregators free to grow.
    cases[1].message = "c Unknown aggregator: median (";
    cases[2].options.within = "min";
    cases[2].message = "c Unknown within-source aggregation: min";
    cases[3].options.count = 0;
    cases[3].message = "c The value of -count must be a number of profiles from 1 to 1000000: 0";
    // 7 here and 0 in the last case are the nearest values outside the accepted range of 1 to 6.
    cases[4].options.atoms = 7;
    cases[4].message = "c The value of -atoms must be a number of atoms from 1 to 6: 7";
    cases[5].options.atoms = 0;
    cases[5].message = "c The value of -atoms must be a number of atoms from 1 to 6: 0";
    for (const Case& c : cases) {
        try {
            vantrel::postulates(c.options);
            // Reached only when the call returns without throwing, which would otherwise go
            // unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const vantrel::UsageError& e) {
            EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
            EXPECT_EQ(e.status(), vantrel::Status::Usage);
        }
    }
}

// Of revision and update: each counterexample's profile revised (updated)
// back from its text by vantrel::revise (update) has the changed base the
// verdict gives it, and R6's violation reads off the bases.
class LibraryChangePostulates : public ::testing::TestWithParam<std::pair<const char*, int>> {};

// The same replay for operators that change one base K. The operator's name decides between update
// and revise, and with it which option is set, how many verdicts are due and which library call
// repeats the change.
TEST_P(LibraryChangePostulates, CounterexamplesChangeAsTheySay) {
    const std::string op = GetParam().first;
    const bool update = op == "forbus" || op == "winslett";
    vantrel::PostulateOptions o;
    (update ? o.update : o.revise) = op;
    o.count = 60;
    o.seed = 3;
    o.atoms = GetParam().second;
    const std::vector<vantrel::PostulateVerdict> verdicts = vantrel::postulates(o);
    // Updates are judged on U1 to U8, revisions on R1 to R6; the names checked in the loop are
    // built from the position, q + 1.
    ASSERT_EQ(verdicts.size(), update ? 8u : 6u);
    test::TempDir dir;
    int failed = 0;
    for (size_t q = 0; q < verdicts.size(); ++q) {
        const vantrel::PostulateVerdict& v = verdicts[q];
        failed += !v.holds;
        EXPECT_EQ(v.name, std::string(update ? "U" : "R") + std::to_string(q + 1));
        EXPECT_EQ(v.holds, v.counterexample.empty()) << v.name;
        std::vector<Base> bases;
        for (const vantrel::PostulatePiece& piece : v.counterexample) {
            if (!piece.profile) continue;
            // The leading newline asks for a whole line "source K" that is not the first of the
            // text.
            EXPECT_NE(piece.text.find("\nsource K\n"), std::string::npos) << piece.text;
            const std::string path = dir.file("piece.profile");
            std::ofstream(path) << piece.text;
            // No exception is caught here, unlike in the merging test: each profile of these
            // counterexamples must be accepted.
            const Base got = baseOf(update ? vantrel::update(path, op) : vantrel::revise(path, op));
            EXPECT_EQ(got, Base(piece.merged.begin(), piece.merged.end())) << v.name << " " << piece.label;
            bases.push_back(got);
        }
        if (v.name == "R6" && !v.holds) {
            // K o phi, then K o (phi & psi): a model of the second outside the first.
            ASSERT_EQ(bases.size(), 2u);
            bool outside = false;
            // True as soon as one model of the second base is missing from the first: with bases
            // {a} and then {a}, {b}, the model {b} is the violation.
            for (const auto& m : bases[1]) outside = outside || !bases[0].count(m);
            EXPECT_TRUE(outside);
        }
    }
    // Satoh's, Weber's and Borgida's revisions break R6 on these draws; Dalal's
    // revision and Winslett's update hold throughout.
    EXPECT_EQ(failed > 0, op == "satoh" || op == "weber" || op == "borgida");
}

INSTANTIATE_TEST_SUITE_P(Operators, LibraryChangePostulates,
                         ::testing::Values(std::make_pair("satoh", 3), std::make_pair("weber", 3),
                                           std::make_pair("borgida", 3), std::make_pair("dalal", 2),
                                           std::make_pair("winslett", 3)),
                         [](const ::testing::TestParamInfo<std::pair<const char*, int>>& p) {
                             return std::string(p.param.first) + "_" + std::to_string(p.param.second);
                         });

TEST(LibraryChangePostulates, RefusalsAreTheCommandLinesLines) {
    struct Case {
        const char* revise;
        const char* update;
        const char* distance;
        const char* aggregation;
        const char* within;
        long long quota;
        std::vector<long long> owa;
        std::string message;
    };
    // In these rows hamming, sum, an empty within, quota 0 and an empty owa count as not given;
    // any other value beside a change is expected to be refused. The last two rows name an
    // operator of the other kind, forbus as a revision and satoh as an update, so a known name in
    // the wrong option is refused too.
    const Case cases[] = {
        {"satoh",
         "forbus",
         "hamming",
         "sum",
         "",
         0,
         {},
         "c The options -revise and -update name two changes: give one"},
        {"satoh", "", "drastic", "sum", "", 0, {}, "c The option -d goes with merging, not with -revise"},
        {"", "forbus", "hamming", "max", "", 0, {}, "c The option -a goes with merging, not with -update"},
        {"dalal", "", "hamming", "sum", "sum", 0, {}, "c The option -within goes with merging, not with -revise"},
        {"weber", "", "hamming", "sum", "", 2, {}, "c The option -quota goes with merging, not with -revise"},
        {"", "winslett", "hamming", "sum", "", 0, {1}, "c The option -owa goes with merging, not with -update"},
        {"forbus", "", "hamming", "sum", "", 0, {}, "c Unknown revision operator: forbus (dalal, fullmeet, "},
        {"", "satoh", "hamming", "sum", "", 0, {}, "c Unknown update operator: satoh (forbus or winslett)"},
    };
    for (const Case& c : cases) {
        vantrel::PostulateOptions o;
        o.revise = c.revise;
        o.update = c.update;
        o.distance = c.distance;
        o.aggregation = c.aggregation;
        o.within = c.within;
        o.quota = c.quota;
        o.owa = c.owa;
        try {
            vantrel::postulates(o);
            ADD_FAILURE() << c.message;
        } catch (const vantrel::UsageError& e) {
            EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
            EXPECT_EQ(e.status(), vantrel::Status::Usage);
        }
    }
}

}  // namespace
