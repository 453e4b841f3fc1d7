// The brute-force oracle itself, on instances small enough to work out by
// hand, so that the tests built on it rest on checked ground.
#include <gtest/gtest.h>

#include "tests/Oracle.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;

// Two variables; source 1 (weight 1) wants both true, source 2 (weight 2)
// both false.  Interpretations 0 = none true, 1 = variable 1, 2 = variable 2,
// 3 = both.
test::Instance opposedSources(std::vector<int> variableWeights) {
    test::Instance inst;
    inst.N = 2;
    // Each source is two unit clauses, so it has a single model, mask 3 for the first and mask 0
    // for the second, and its distance is the distance to that mask.
    inst.sources = {{{1}, {2}}, {{-1}, {-2}}};
    inst.sourceWeights = {1, 2};
    inst.variableWeights = variableWeights;
    return inst;
}

TEST(Oracle, HandComputedMergedBases) {
    struct Row {
        const char* name;
        test::Instance inst;
        DistanceKind d;
        AggregatorKind a;
        std::set<unsigned> base;
        // Compared only for Sum, Max and Psum; the lexicographic rows write 0.
        int64_t sum;
        std::vector<int64_t> sorted;
        int power = 2;
    };
    test::Instance constrained = opposedSources({1, 1});
    // Rules out mask 0, the best one without a constraint. Masks 1 and 2 then cost 1 + 2 * 1 = 3
    // and mask 3 costs 0 + 2 * 2 = 4, hence base {1, 2}.
    constrained.integrity = {{1, 2}};
    test::Instance inconsistent = opposedSources({1, 1});
    // No mask satisfies both unit clauses, so mergeBy never enters its loop and returns a default
    // Merged: empty base, sum 0.
    inconsistent.integrity = {{1}, {-1}};
    const Row rows[] = {
        // Distances (d1, d2): 0 -> (2, 0), 1 and 2 -> (1, 1), 3 -> (0, 2).
        {"hamming sum", opposedSources({1, 1}), DistanceKind::Hamming, AggregatorKind::Sum, {0}, 2, {}},
        // Repeated by weight: 0 -> (2, 0, 0), 1 -> (1, 1, 1), 3 -> (0, 2, 2).
        {"hamming leximin", opposedSources({1, 1}), DistanceKind::Hamming, AggregatorKind::Leximin, {0}, 0, {0, 0, 2}},
        {"hamming leximax",
         opposedSources({1, 1}),
         DistanceKind::Hamming,
         AggregatorKind::Leximax,
         {1, 2},
         0,
         {1, 1, 1}},
        // Weights (3, 1): 0 -> (3, 0), 1 -> (1, 3), 2 -> (3, 1), 3 -> (0, 3).
        {"drastic sum", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Sum, {0}, 3, {}},
        // Sorted decreasingly: 0 -> (3, 0, 0), 1 -> (3, 3, 1), 2 -> (3, 1, 1), 3 -> (3, 3, 0).
        {"drastic leximax", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Leximax, {0}, 0, {3, 0, 0}},
        // Sorted increasingly: 0 -> (0, 0, 3), 1 -> (1, 3, 3), 2 -> (1, 1, 3), 3 -> (0, 3, 3).
        {"drastic leximin", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Leximin, {0}, 0, {0, 0, 3}},
        // A weight-0 variable never counts: only variable 2 matters.
        {"weight 0", opposedSources({0, 1}), DistanceKind::Hamming, AggregatorKind::Sum, {0, 1}, 1, {}},
        {"constraint", constrained, DistanceKind::Hamming, AggregatorKind::Sum, {1, 2}, 3, {}},
        {"no model", inconsistent, DistanceKind::Hamming, AggregatorKind::Sum, {}, 0, {}},
        // Weighted (1, 2): 0 -> (2, 0), 1 and 2 -> (1, 2), 3 -> (0, 4).
        {"hamming max", opposedSources({1, 1}), DistanceKind::Hamming, AggregatorKind::Max, {0, 1, 2}, 2, {}},
        // Squares weighted: 0 -> 4 + 0, 1 and 2 -> 1 + 2, 3 -> 0 + 8.
        {"hamming psum", opposedSources({1, 1}), DistanceKind::Hamming, AggregatorKind::Psum, {1, 2}, 3, {}},
        // Weighted: 0 -> (3, 0), 1 -> (1, 6), 2 -> (3, 2), 3 -> (0, 6).
        {"drastic max", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Max, {0, 2}, 3, {}},
        // Cubes weighted: 0 -> 27 + 0, 1 -> 1 + 54, 2 -> 27 + 2, 3 -> 0 + 54.
        {"drastic psum 3", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Psum, {0}, 27, {}, 3},
        // Squares weighted: 0 -> 9 + 0, 1 -> 1 + 18, 2 -> 9 + 2, 3 -> 0 + 18.
        {"drastic psum", opposedSources({3, 1}), DistanceKind::Drastic, AggregatorKind::Psum, {0}, 9, {}},
    };
    for (const Row& row : rows) {
        // The rows share the same checks, so the trace tells which row failed.
        SCOPED_TRACE(row.name);
        test::Merged m = test::merge(row.inst, row.d, row.a, row.power);
        EXPECT_EQ(m.base, row.base);
        // mergeBy leaves sum at 0 for the lexicographic aggregators and sorted empty for the
        // others, so only the field in use is compared.
        if (row.a != AggregatorKind::Leximin && row.a != AggregatorKind::Leximax)
            EXPECT_EQ(m.sum, row.sum);
        else
            EXPECT_EQ(m.sorted, row.sorted);
    }
}

TEST(Oracle, DistancesAndText) {
    test::Instance inst = opposedSources({3, 1});
    // The masks differ in both variables: Hamming adds 3 + 1, Drastic takes the larger, 3.
    EXPECT_EQ(test::distance(inst, DistanceKind::Hamming, 0b01, 0b10), 4);
    EXPECT_EQ(test::distance(inst, DistanceKind::Drastic, 0b01, 0b10), 3);
    EXPECT_EQ(test::distance(inst, DistanceKind::Drastic, 0b11, 0b11), 0);
    inst.sources.push_back({{1}, {-1}});
    // text() reads one weight per source, so the added source needs its own.
    inst.sourceWeights.push_back(1);
    // Index 2 is the contradictory source just added. Asked directly, its distance is -1; merge
    // would throw on this instance.
    EXPECT_EQ(test::distanceToSource(inst, DistanceKind::Hamming, 0, 2), -1);
    // The empty integrity constraint writes no line, so the first source follows the header
    // directly. The contradictory source is counted and written like the others.
    EXPECT_EQ(inst.text(),
              "c random merging instance\np cnf 2 3\ns 1\n1 0\n2 0\ns 2\n-1 0\n-2 0\ns 1\n1 0\n-1 0\n"
              "w 1 3\nw 2 1\n");
}

TEST(Oracle, RandomInstancesHaveModels) {
    // The fixed seed gives the same instances on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        test::Instance inst = test::randomInstance(rng);
        // The bounds 6 and 4 are the defaults of RandomShape and must change with them.
        ASSERT_LE(inst.N, 6);
        ASSERT_LE(inst.sources.size(), 4u);
        ASSERT_EQ(inst.sourceWeights.size(), inst.sources.size());
        ASSERT_EQ((int)inst.variableWeights.size(), inst.N);
        // Holds for N = 0 too: no clause is drawn then, and mask 0 is a model of the empty set.
        EXPECT_FALSE(test::models(inst.integrity, inst.N).empty());
        for (const test::Clauses& s : inst.sources) EXPECT_FALSE(test::models(s, inst.N).empty());
    }
}

}  // namespace
