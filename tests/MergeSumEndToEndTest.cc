// The merging mode end to end with the sum aggregator, and with max and psum
// that share its way of working (one WCNF, one optimum): random small
// instances run through the built program with the exact solver of the
// tests, the result compared with the brute-force oracle; and the instance
// errors the program refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

const std::string& solver = test::exactMaxSat();

// The value of the last line "o COST" of a solver's output, 0 when none.
int64_t lastCost(const std::string& out) {
    int64_t cost = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("o ", 0) == 0) cost = std::stoll(line.substr(2));
    return cost;
}

// The optimum the program printed, -1 when it printed none.
int64_t printedOptimum(const std::string& out) {
    const std::string tag = "c The optimal value found is: ";
    size_t at = out.find(tag);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + tag.size()));
}

// The aggregator of a run: sum, max or psum with its power.
struct Aggregation {
    test::AggregatorKind kind = test::AggregatorKind::Sum;
    int power = 2;

    std::vector<std::string> args() const {
        std::vector<std::string> a = {"-a", test::aggregatorWord(kind)};
        if (kind == test::AggregatorKind::Psum) a.insert(a.end(), {"-power", std::to_string(power)});
        return a;
    }
    std::string name() const { return args()[1] + (args().size() > 2 ? " " + args()[3] : ""); }
};

std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// `withoutSolver`: also run without -path, which must leave the same WCNF
// and no .cnf.
void checkInstance(const test::Instance& inst, test::DistanceKind d, const std::string& what, bool withoutSolver,
                   const Aggregation& a = Aggregation()) {
    SCOPED_TRACE(what + ", " + a.name() + "\n" + inst.text());
    test::Merged expected = test::merge(inst, d, a.kind, a.power);
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), inst.text());

    test::RunResult r = test::runVantrel(
        plus({dir.file("in.txt"), dir.file("out"), "-d", test::distanceWord(d), "-path", solver}, a.args()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(printedOptimum(r.out), expected.sum);
    EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
    if (!withoutSolver) return;

    // Without a solver: only the WCNF, whose optimum is the least sum.
    r = test::runVantrel(plus({dir.file("in.txt"), dir.file("plain"), "-d", test::distanceWord(d)}, a.args()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(test::fileExists(dir.file("plain.cnf")));
    EXPECT_EQ(test::readFile(dir.file("plain.wcnf")), test::readFile(dir.file("out.wcnf")));
    test::RunResult solved = test::run({solver, dir.file("plain.wcnf")});
    EXPECT_EQ(lastCost(solved.out), expected.sum);
}

// 40 random instances per seed; the seeds are split in several cases so
// that a parallel run spreads them.
struct RandomRounds {
    test::DistanceKind d;
    unsigned seed;
    std::string name;
};
void PrintTo(const RandomRounds& row, std::ostream* os) { *os << row.name; }

const RandomRounds randomRounds[] = {
    {test::DistanceKind::Hamming, 101, "hamming seed 101"}, {test::DistanceKind::Hamming, 102, "hamming seed 102"},
    {test::DistanceKind::Hamming, 103, "hamming seed 103"}, {test::DistanceKind::Drastic, 201, "drastic seed 201"},
    {test::DistanceKind::Drastic, 202, "drastic seed 202"}, {test::DistanceKind::Drastic, 203, "drastic seed 203"},
};

class MergeSumRandom : public ::testing::TestWithParam<RandomRounds> {};

TEST_P(MergeSumRandom, MatchesTheOracle) {
    const RandomRounds& p = GetParam();
    std::mt19937 rng(p.seed);
    for (int round = 0; round < 40 && !HasFailure(); ++round)
        checkInstance(test::randomInstance(rng), p.d,
                      "seed " + std::to_string(p.seed) + " round " + std::to_string(round), round % 3 == 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergeSumRandom, ::testing::ValuesIn(randomRounds), test::ByName());

TEST(MergeSumEndToEnd, HeavyWeights) {
    // Fewer, larger weights: the sums need several bits per source.
    std::mt19937 rng(303);
    test::RandomShape shape;
    shape.maxSourceWeight = 9;
    shape.maxVarWeight = 40;
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
            checkInstance(inst, d, "heavy round " + std::to_string(round), round % 4 == 0);
    }
}

TEST(MergeSumEndToEnd, ShippedExamples) {
    struct Row {
        const char* file;
        const char* distance;
        int N;
        int64_t optimum;
        std::set<unsigned> base;  // bit v-1 is variable v
    };
    const Row rows[] = {
        // The party: Bob and wine.
        {"examples/agents.txt", "hamming", 3, 4, {0b110}},
        // A morning meeting in the office, long only with catering.
        {"examples/meeting.txt", "drastic", 4, 5, {0b0001, 0b1001, 0b1101}},
        {"examples/meeting.txt", "hamming", 4, 6, {0b0001, 0b1001, 0b1101}},
        // The path is built, lit, away from the river, in any colour.
        {"examples/survey.txt", "hamming", 4, 5, {0b0101, 0b1101}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.distance);
        test::TempDir dir;
        test::RunResult r = test::runVantrel(
            {test::sourcePath(row.file), dir.file("out"), "-d", row.distance, "-a", "sum", "-path", solver});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(printedOptimum(r.out), row.optimum);
        EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), row.N), row.base);
        EXPECT_THAT(
            r.out, ::testing::HasSubstr("c The optimal value found is: " + std::to_string(row.optimum) +
                                        "\nc Compilation result in " + dir.file("out") + ".cnf\nc Compilation time: "));
    }
}

TEST(MergeSumEndToEnd, InstanceErrorsAreRefusedBeforeAnyFile) {
    struct Row {
        const char* name;
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {"negative variable weight", "p cnf 2 1\n1 0\ns 1\n2 0\nw 2 -4\n",
         "c ERROR! Negative weight -4 for variable 2\n"},
        {"source weight 0", "p cnf 2 2\ns 1\n1 0\ns 0\n2 0\n",
         "c ERROR! Source 2 has weight 0; source weights must be at least 1\n"},
        {"negative source weight", "p cnf 1 1\ns -3\n1 0\n",
         "c ERROR! Source 1 has weight -3; source weights must be at least 1\n"},
        {"weighted sum beyond 2^62", "p cnf 6 1\ns 2147483647\n1 0\nw [1 6] 2147483647\n",
         "c ERROR! The weighted sum of the distances can reach 2^62 or more\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), row.text);
        for (const char* distance : {"hamming", "drastic"}) {
            if (std::string(row.name).find("2^62") != std::string::npos && std::string(distance) == "drastic")
                continue;  // the drastic distance of these weights is small
            test::RunResult r =
                test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", distance, "-a", "sum", "-path", solver});
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, row.message);
            EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
            EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
        }
    }
}

TEST(MergeSumEndToEnd, NumberingBeyondTheVariableRangeIsRefused) {
    // 50000 variables and 25000 empty sources would need about 2.5e9
    // variables for the copies and selectors.
    std::string text = "w 50000 1\n";
    for (int k = 0; k < 25000; ++k) text += "s 1\n";
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), text);
    test::RunResult r =
        test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", solver});
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err, ::testing::EndsWith("c ERROR! 50000 variables and 25000 sources need more than 2147483647 "
                                           "variables\n"));
    EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
}

TEST(MergeSumEndToEnd, UnsatisfiableConstraintEndsWithoutResult) {
    // No model at all: the solver finds no optimum, the run ends with status
    // 3 and no .cnf; the WCNF stays for inspection.
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 1 1\n1 0\n-1 0\ns 1\n1 0\n");
    test::RunResult r =
        test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-path", solver});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(test::fileExists(dir.file("out.wcnf")));
    EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
}

// ---------------------------------------------------------------------------
// max and psum

void aggregatorRounds(unsigned seed, test::DistanceKind d, test::AggregatorKind kind) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 30 && !::testing::Test::HasFailure(); ++round) {
        // Powers 2 .. 8 in turn.
        Aggregation a{kind, 2 + round % 7};
        checkInstance(test::randomInstance(rng), d, "seed " + std::to_string(seed) + " round " + std::to_string(round),
                      round % 3 == 0, a);
    }
}

struct AggregatorRounds {
    unsigned seed;
    test::DistanceKind d;
    test::AggregatorKind kind;
    const char* name;
};
void PrintTo(const AggregatorRounds& r, std::ostream* os) { *os << r.name; }

const AggregatorRounds maxPsumRounds[] = {
    {401, test::DistanceKind::Hamming, test::AggregatorKind::Max, "max hamming seed 401"},
    {402, test::DistanceKind::Drastic, test::AggregatorKind::Max, "max drastic seed 402"},
    {403, test::DistanceKind::Hamming, test::AggregatorKind::Psum, "psum hamming seed 403"},
    {404, test::DistanceKind::Drastic, test::AggregatorKind::Psum, "psum drastic seed 404"},
};

class MergeMaxPsumRandom : public ::testing::TestWithParam<AggregatorRounds> {};

TEST_P(MergeMaxPsumRandom, MatchesTheOracle) { aggregatorRounds(GetParam().seed, GetParam().d, GetParam().kind); }

INSTANTIATE_TEST_SUITE_P(Seeds, MergeMaxPsumRandom, ::testing::ValuesIn(maxPsumRounds), test::ByName());

TEST(MergeMaxPsumEndToEnd, NoSourceOneSourceHeavierWeights) {
    // No source: every model of the constraint, optimum 0.  One source: the
    // models of the constraint closest to it.  Then several sources with
    // weights of a few units.
    std::mt19937 rng(405);
    test::RandomShape shape;
    shape.maxSourceWeight = 6;
    shape.maxVarWeight = 7;
    for (int round = 0; round < 12 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        const size_t keep = round < 8 ? (size_t)round % 2 : inst.sources.size();
        while (inst.sources.size() < keep) inst = test::randomInstance(rng, shape);
        inst.sources.resize(keep);
        inst.sourceWeights.resize(keep);
        for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
            for (Aggregation a : {Aggregation{test::AggregatorKind::Max, 2}, Aggregation{test::AggregatorKind::Psum, 2},
                                  Aggregation{test::AggregatorKind::Psum, 5}})
                checkInstance(inst, d, "round " + std::to_string(round), round % 4 == 0, a);
    }
}

TEST(MergeMaxPsumEndToEnd, LeximaxRefinesMax) {
    // Sources x1, -x1, x2, Hamming distance.  Every interpretation has a
    // largest distance of 1, so max keeps all four; leximax compares the
    // sorted vectors (1, 0, 0) for x2 against (1, 1, 0) for -x2 and keeps
    // the two models of x2.  Bit v-1 is variable v.
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 2 3\ns 1\n1 0\ns 1\n-1 0\ns 1\n2 0\n");
    const std::pair<const char*, std::set<unsigned>> rows[] = {
        {"max", {0b00, 0b01, 0b10, 0b11}},
        {"leximax", {0b10, 0b11}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        test::RunResult r =
            test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", row.first, "-path", solver});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), 2), row.second);
    }
}

TEST(MergeMaxPsumEndToEnd, EveryRunOption) {
    test::Instance inst;
    inst.N = 3;
    inst.integrity = {{-1, -2}};
    inst.sources = {{{1}, {2}}, {{-3}}, {{2}, {3}}};
    inst.sourceWeights = {1, 2, 1};
    inst.variableWeights = {1, 2, 1};
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), inst.text());
    for (Aggregation a : {Aggregation{test::AggregatorKind::Max, 2}, Aggregation{test::AggregatorKind::Psum, 3}}) {
        SCOPED_TRACE(a.name());
        const test::Merged expected = test::merge(inst, test::DistanceKind::Hamming, a.kind, a.power);
        test::RunResult r =
            test::runVantrel(plus({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-path", solver, "-models",
                                   "0", "-show", "1", "-verbose", "1", "-timeout", "60"},
                                  a.args()));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(printedOptimum(r.out), expected.sum);
        EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), 3), expected.base);
        EXPECT_EQ(test::readFile(dir.file("out.cnf")).rfind("c t pmc\nc p show 1 2 3 0\np cnf ", 0), 0u);
        EXPECT_THAT(r.out, ::testing::HasSubstr("c solver run 1: "));
        EXPECT_THAT(r.out, ::testing::HasSubstr("c stage aggregator: "));
        EXPECT_THAT(r.out,
                    ::testing::HasSubstr("\nc Number of merged models: " + std::to_string(expected.base.size())));
        if (a.kind == test::AggregatorKind::Psum) {
            EXPECT_THAT(r.out, ::testing::HasSubstr("c\t\tpower   : 3\n"));
        }
    }
}

TEST(MergeMaxPsumEndToEnd, TooHeavyWeightsAreRefusedBeforeAnyFile) {
    // Hamming: 6 variables of weight 2^31 - 1 need 34 bits of distance;
    // drastic: 31 bits, whose largest value times the source weight stays
    // just below 2^62 for max but not for its square.
    const char* text = "p cnf 6 1\ns 2147483647\n1 0\nw [1 6] 2147483647\n";
    struct Row {
        const char* distance;
        const char* aggregator;
        const char* message;  // empty: accepted
    };
    const Row rows[] = {
        {"hamming", "max", "c ERROR! A weighted distance can reach 2^62 or more\n"},
        {"hamming", "psum", "c ERROR! The weighted sum of the powers of the distances can reach 2^62 or more\n"},
        {"drastic", "psum", "c ERROR! The weighted sum of the powers of the distances can reach 2^62 or more\n"},
        {"drastic", "max", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.distance) + " " + row.aggregator);
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), text);
        test::RunResult r =
            test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", row.distance, "-a", row.aggregator});
        if (*row.message == '\0') {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(test::fileExists(dir.file("out.wcnf")));
            continue;
        }
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, row.message);
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
    }
}

TEST(MergeMaxPsumEndToEnd, InconsistentPartsEndWithoutResult) {
    // As for the sum: the solver finds no model of the hard clauses, status
    // 3, the WCNF stays and no .cnf is written.
    const char* const texts[] = {"p cnf 1 1\n1 0\n-1 0\ns 1\n1 0\n", "p cnf 2 2\ns 1\n1 0\ns 2\n2 0\n-2 0\n"};
    for (const char* text : texts)
        for (const char* aggregator : {"max", "psum"}) {
            SCOPED_TRACE(std::string(aggregator) + "\n" + text);
            test::TempDir dir;
            test::writeFile(dir.file("in.txt"), text);
            test::RunResult r = test::runVantrel(
                {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", aggregator, "-path", solver});
            EXPECT_EQ(r.status, 3);
            EXPECT_TRUE(test::fileExists(dir.file("out.wcnf")));
            EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
        }
}

}  // namespace
