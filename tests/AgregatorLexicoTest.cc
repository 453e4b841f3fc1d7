// The encoders of the lexicographic aggregators: the comparator's exact
// clauses and its meaning on every pair of small values; the sorting and
// grouping stages checked with MiniSat, the input distance bits fixed by
// assumptions, against the sorted and grouped distances computed directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/encoding/AgregatorLexico.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

using Clauses = std::vector<std::vector<int>>;

using test::toVectors;

// Literals fixing the bits of `bv` to `value`.
std::vector<int> fixValue(const std::vector<int>& bv, Weight value) {
    std::vector<int> lits;
    for (size_t k = 0; k < bv.size(); ++k) lits.push_back(((value >> k) & 1) ? bv[k] : -bv[k]);
    return lits;
}

Weight valueOf(const test::Sat& sat, const std::vector<int>& bv) {
    Weight v = 0;
    for (size_t k = 0; k < bv.size(); ++k)
        if (sat.value(bv[k])) v |= (Weight)1 << k;
    return v;
}

// ---------------------------------------------------------------- comparator

constexpr int N = 100;  // counter on entry in the exact examples

struct ComparatorCase {
    int width;
    Clauses clauses;
    int counterAfter;
};

TEST(BitVectorGreaterEqual, ExactClausesForWidthsOneToThree) {
    // bv1 = (1, 2, 3), bv2 = (4, 5, 6), bit 0 first.
    const ComparatorCase cases[] = {
        {1, {{-N, 1}, {-N, -4}, {N, -1, 4}, {1, -4}}, N + 1},
        {2, {{-N, 2}, {-N, -5}, {N, -2, 5}, {2, -5}, {N, 1, -4}}, N + 1},
        {3,
         {{-N, 3},
          {-N, -6},
          {N, -3, 6},
          {3, -6},
          {-N, N + 1},
          {N + 1, -2, 5},
          {-(N + 1), N, 2},
          {-(N + 1), N, -5},
          {N, 2, -5},
          {N + 1, 1, -4}},
         N + 2},
    };
    for (const ComparatorCase& t : cases) {
        ClauseSet cls;
        int counter = N;
        AgregatorLexico::bitVectorGreaterEqual({1, 2, 3}, {4, 5, 6}, t.width, counter, cls);
        EXPECT_EQ(toVectors(cls), t.clauses) << "width " << t.width;
        EXPECT_EQ(counter, t.counterAfter) << "width " << t.width;
    }
}

TEST(BitVectorGreaterEqual, TwoBitTableWithUnitClauses) {
    struct Row {
        int v1, v2;
        bool sat;
        bool g1;  // value of G_1 (variable 5) in the model
    };
    const Row rows[] = {{2, 3, false, false}, {3, 2, true, false}, {2, 1, true, true}, {2, 2, true, false}};
    for (const Row& r : rows) {
        ClauseSet cls;
        int counter = 5;
        AgregatorLexico::bitVectorGreaterEqual({1, 2}, {3, 4}, 2, counter, cls);
        test::Sat sat;
        sat.add(cls);
        for (int l : fixValue({1, 2}, r.v1)) sat.add({l});
        for (int l : fixValue({3, 4}, r.v2)) sat.add({l});
        ASSERT_EQ(sat.solve(), r.sat) << r.v1 << " >= " << r.v2;
        if (r.sat) {
            EXPECT_EQ(sat.value(5), r.g1) << r.v1 << " >= " << r.v2;
        }
    }
}

TEST(BitVectorGreaterEqual, SatisfiableExactlyWhenGreaterOrEqual) {
    for (int width = 1; width <= 4; ++width) {
        std::vector<int> bv1, bv2;
        for (int k = 0; k < width; ++k) {
            bv1.push_back(1 + k);
            bv2.push_back(1 + width + k);
        }
        ClauseSet cls;
        int counter = 2 * width + 1;
        AgregatorLexico::bitVectorGreaterEqual(bv1, bv2, width, counter, cls);
        EXPECT_EQ(counter, 2 * width + 1 + std::max(1, width - 1));
        test::Sat sat;
        sat.add(cls);
        for (int v1 = 0; v1 < (1 << width); ++v1)
            for (int v2 = 0; v2 < (1 << width); ++v2) {
                std::vector<int> assume = fixValue(bv1, v1);
                for (int l : fixValue(bv2, v2)) assume.push_back(l);
                ASSERT_EQ(sat.solve(assume), v1 >= v2) << "width " << width << ": " << v1 << " >= " << v2;
                if (v1 != v2) continue;
                for (int g = 2 * width + 1; g < counter; ++g) {
                    EXPECT_FALSE(sat.value(g)) << "equal vectors need no G, width " << width;
                }
            }
    }
}

// -------------------------------------------------------- small operations

TEST(AgregatorLexicoParts, MatrixExactlyOneAndTower) {
    Matrix m;
    int counter = 10;
    AgregatorLexico::builtMatrixFreshVar(m, 2, 3, counter);
    EXPECT_EQ(m, (Matrix{{10, 11, 12}, {13, 14, 15}}));
    AgregatorLexico::builtMatrixFreshVar(m, 1, 0, counter);
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[2].empty());
    EXPECT_EQ(counter, 16);

    ClauseSet one;
    AgregatorLexico::exactlyOne({1, -2, 3}, one);
    EXPECT_EQ(toVectors(one), (Clauses{{1, -2, 3}, {-1, 2}, {-1, -3}, {2, -3}}));

    ClauseSet tower;
    AgregatorLexico::notHitTower({{1, 2}, {3, 4}}, tower);
    EXPECT_EQ(toVectors(tower), (Clauses{{1, 2}, {-1, -2}, {3, 4}, {-3, -4}, {1, 3}, {-1, -3}, {2, 4}, {-2, -4}}));
}

TEST(AgregatorLexicoParts, MatchingPadsShorterDistancesWithZeros) {
    // Two positions, sources of widths 2 and 1, width 2.
    ClauseSet cls;
    AgregatorLexico::matchingWithAgent({{1, 2}, {3}}, {{20, 21}, {22, 23}}, {{10, 11}, {12, 13}}, cls, 2);
    EXPECT_EQ(toVectors(cls), (Clauses{{-10, -20, 1},
                                       {-10, 20, -1},
                                       {-10, -21, 2},
                                       {-10, 21, -2},
                                       {-11, -20, 3},
                                       {-11, 20, -3},
                                       {-11, -21},
                                       {-12, -22, 1},
                                       {-12, 22, -1},
                                       {-12, -23, 2},
                                       {-12, 23, -2},
                                       {-13, -22, 3},
                                       {-13, 22, -3},
                                       {-13, -23}}));
}

TEST(AgregatorLexicoParts, WeightClassesInOrderOfFirstOccurrence) {
    struct Case {
        std::vector<int> weights;
        std::vector<int> diffWeights;
        std::vector<std::vector<int>> mapDiffW;
        int nbBits;
    };
    const Case cases[] = {
        {{1, 2, 1}, {1, 2}, {{0, 2}, {1}}, 3},
        {{3, 3, 3}, {3}, {{0, 1, 2}}, 4},
        {{2, 1}, {2, 1}, {{0}, {1}}, 2},
        {{1}, {1}, {{0}}, 1},
    };
    for (const Case& t : cases) {
        std::vector<std::vector<int>> dist(t.weights.size(), std::vector<int>{1});
        ClauseSet cls;
        int counter = 2;
        LexicoEncoding enc;
        AgregatorLexico lex(RunOptions(), 0, true);
        lex.encodeSorting(dist, t.weights, cls, counter, enc);
        lex.encodeGroups(t.weights, cls, counter, enc);
        EXPECT_EQ(enc.diffWeights, t.diffWeights);
        EXPECT_EQ(enc.mapDiffW, t.mapDiffW);
        EXPECT_EQ(enc.nbBits, t.nbBits);
    }
}

// Two sources of width 1 and weights 1, 1, counter s on entry: the order in
// which the stages take their variables.
TEST(AgregatorLexicoParts, VariableNumberingOfBothStages) {
    const int s = 3;
    ClauseSet cls;
    int counter = s;
    LexicoEncoding enc;
    AgregatorLexico lex(RunOptions(), 0, true);
    lex.encodeSorting({{1}, {2}}, {1, 1}, cls, counter, enc);
    EXPECT_EQ(enc.selectAgent, (Matrix{{s, s + 1}, {s + 2, s + 3}}));
    EXPECT_EQ(enc.matchingAgent, (Matrix{{s + 4}, {s + 5}}));
    // s+6: the comparator, s+7: the bit difference.
    EXPECT_EQ(enc.isDifferent, (std::vector<int>{s + 8}));
    EXPECT_EQ(enc.timerSum, (Matrix{{s + 9, s + 10}}));
    EXPECT_EQ(counter, s + 11);

    lex.encodeGroups({1, 1}, cls, counter, enc);
    EXPECT_EQ(enc.activedW, (Matrix{{s + 11}, {s + 12}}));
    EXPECT_EQ(enc.mapSumWeight, (Matrix{{s + 13, s + 14}, {s + 15, s + 16}}));
    // s+17: the continuation selector, s+18: the adder's carry.
    EXPECT_EQ(enc.finalScore, (Matrix{{s + 19}, {s + 20}}));
    EXPECT_EQ(enc.finalWeight, (Matrix{{s + 21, s + 22}, {s + 23, s + 24}}));
    EXPECT_EQ(counter, s + 25);
}

// ------------------------------------------------- sorting and grouping

struct Group {
    Weight score;
    Weight weight;
};

// The groups of the sorted distance vector, each source counted with its
// weight: distinct distances in sorted order with their total weights.
std::vector<Group> expectedGroups(const std::vector<int>& dist, const std::vector<int>& weights, bool lexMin) {
    std::map<int, Weight> byDistance;
    for (size_t a = 0; a < dist.size(); ++a) byDistance[dist[a]] += weights[a];
    std::vector<Group> groups;
    for (const auto& [d, w] : byDistance) groups.push_back({d, w});
    if (!lexMin) std::reverse(groups.begin(), groups.end());
    return groups;
}

// The weights of the sources in sorted order of their distances.
std::vector<int> sortedWeightsOf(const std::vector<int>& dist, const std::vector<int>& weights, bool lexMin) {
    std::vector<size_t> order(dist.size());
    for (size_t a = 0; a < order.size(); ++a) order[a] = a;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lexMin ? dist[a] < dist[b] : dist[a] > dist[b]; });
    std::vector<int> w;
    for (size_t a : order) w.push_back(weights[a]);
    return w;
}

// Both stages on distances made of free variables 1.., fixed to `dist` by
// the assumptions.  `fresh` is the first variable the encoding leaves free.
struct Encoded {
    LexicoEncoding enc;
    test::Sat sat;
    std::vector<int> assume;
    int fresh = 0;
};

void encodeFixed(Encoded& e, const std::vector<int>& dist, const std::vector<int>& weights, int width, bool lexMin,
                 LexEncoding encoding = LexEncoding::pairwise) {
    std::vector<std::vector<int>> bits(dist.size());
    int counter = 1;
    for (auto& bv : bits)
        for (int k = 0; k < width; ++k) bv.push_back(counter++);
    ClauseSet cls;
    AgregatorLexico lex(RunOptions(), 0, lexMin, encoding);
    lex.encodeSorting(bits, weights, cls, counter, e.enc);
    lex.encodeGroups(weights, cls, counter, e.enc);
    e.sat.add(cls);
    e.fresh = counter;
    for (size_t a = 0; a < dist.size(); ++a)
        for (int l : fixValue(bits[a], dist[a])) e.assume.push_back(l);
}

// Whether some model, under the assumptions, gives `bv` a value other than
// `value` (a fresh activation literal guards the difference clause).
bool canDiffer(test::Sat& sat, std::vector<int> assume, const std::vector<int>& bv, Weight value, int& fresh) {
    std::vector<int> diff = fixValue(bv, value);
    for (int& l : diff) l = -l;
    int act = fresh++;
    diff.insert(diff.begin(), -act);
    sat.add(diff);
    assume.push_back(act);
    bool res = sat.solve(assume);
    sat.add({-act});
    return res;
}

// Checks with MiniSat that, with the distances fixed, every model gives the
// expected groups (the group counter of the last position names the last
// group, the rows of the used groups hold their distances and weights) and
// the sorted distances on the positions.
void checkGroups(const std::vector<int>& dist, const std::vector<int>& weights, int width, bool lexMin,
                 LexEncoding encoding) {
    std::string what = std::string(encoding == LexEncoding::compact ? "compact " : "pairwise ") +
                       (lexMin ? "leximin" : "leximax") + " distances";
    for (int d : dist) what += " " + std::to_string(d);
    what += " weights";
    for (int w : weights) what += " " + std::to_string(w);
    SCOPED_TRACE(what);

    Encoded e;
    encodeFixed(e, dist, weights, width, lexMin, encoding);
    const LexicoEncoding& enc = e.enc;
    std::vector<Group> groups = expectedGroups(dist, weights, lexMin);
    ASSERT_TRUE(e.sat.solve(e.assume));
    int fresh = e.fresh;
    int n = (int)dist.size();
    if (n >= 2) {
        // The last position is in the last group, in every model.
        int lastGroup = enc.timerSum[n - 2][groups.size() - 1];
        EXPECT_TRUE(e.sat.value(lastGroup));
        std::vector<int> a = e.assume;
        a.push_back(-lastGroup);
        EXPECT_FALSE(e.sat.solve(a));
    }
    // Every row of the group counter holds exactly the group of its position.
    std::vector<int> sortedDist = dist;
    std::sort(sortedDist.begin(), sortedDist.end());
    if (!lexMin) std::reverse(sortedDist.begin(), sortedDist.end());
    for (int r = 0, group = 0; r + 1 < n; ++r) {
        group += sortedDist[r + 1] != sortedDist[r];
        for (int c = 0; c < (int)enc.timerSum[r].size(); ++c) {
            std::vector<int> a = e.assume;
            a.push_back(c == group ? -enc.timerSum[r][c] : enc.timerSum[r][c]);
            EXPECT_FALSE(e.sat.solve(a)) << "position " << r + 1 << ", group " << c;
        }
    }
    // Every position has exactly its weight class (known when tied
    // distances have equal weights).
    bool tiesAgree = true;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) tiesAgree = tiesAgree && (dist[a] != dist[b] || weights[a] == weights[b]);
    std::vector<int> sortedWeights = sortedWeightsOf(dist, weights, lexMin);
    for (int p = 0; p < (tiesAgree ? n : 0); ++p)
        for (size_t c = 0; c < enc.diffWeights.size(); ++c) {
            std::vector<int> a = e.assume;
            bool expected = enc.diffWeights[c] == sortedWeights[p];
            a.push_back(expected ? -enc.activedW[p][c] : enc.activedW[p][c]);
            EXPECT_FALSE(e.sat.solve(a)) << "position " << p << ", class " << c;
        }
    for (size_t g = 0; g < groups.size(); ++g) {
        ASSERT_TRUE(e.sat.solve(e.assume));
        EXPECT_EQ(valueOf(e.sat, enc.finalScore[g]), groups[g].score) << "group " << g;
        EXPECT_EQ(valueOf(e.sat, enc.finalWeight[g]), groups[g].weight) << "group " << g;
        EXPECT_FALSE(canDiffer(e.sat, e.assume, enc.finalScore[g], groups[g].score, fresh)) << "group " << g;
        EXPECT_FALSE(canDiffer(e.sat, e.assume, enc.finalWeight[g], groups[g].weight, fresh)) << "group " << g;
    }
    // The sorted rows: position p carries the p-th distance of the order.
    std::vector<int> sorted = dist;
    std::sort(sorted.begin(), sorted.end());
    if (!lexMin) std::reverse(sorted.begin(), sorted.end());
    for (int p = 0; p < n; ++p)
        EXPECT_FALSE(canDiffer(e.sat, e.assume, enc.matchingAgent[p], sorted[p], fresh)) << "position " << p;
}

struct GroupCase {
    std::vector<int> dist;
    std::vector<int> weights;
    int width;
};

const GroupCase groupCases[] = {
    {{1, 3}, {1, 1}, 2},  // two groups, sorted either way
    {{3, 1}, {1, 1}, 2},
    {{2, 2}, {2, 3}, 2},        // one group of weight 5 (three weight bits)
    {{0, 0, 2}, {1, 1, 1}, 2},  // groups (0, 2) and (2, 1) for leximin
    {{2, 0, 0}, {1, 2, 1}, 2},
    {{5, 1, 5, 1}, {1, 2, 3, 4}, 3},
    {{1, 2, 3, 0}, {1, 1, 1, 1}, 2},
    {{7}, {3}, 3},              // a single source: one group
    {{0, 0, 0}, {1, 2, 3}, 0},  // width 0: every distance is 0
    {{0}, {4}, 0},
};

TEST(LexicoSortingAndGroups, FixedDistancesGiveTheSortedGroups) {
    for (LexEncoding encoding : {LexEncoding::pairwise, LexEncoding::compact})
        for (const GroupCase& t : groupCases)
            for (bool lexMin : {true, false}) checkGroups(t.dist, t.weights, t.width, lexMin, encoding);
}

// Up to maxSources sources: the compact encoding's network is checked on
// every size up to 9 wires (sizes that are no power of two included).
struct RandomGroups {
    LexEncoding encoding;
    int maxSources;
    unsigned seed;
    std::string name;
};
void PrintTo(const RandomGroups& row, std::ostream* os) { *os << row.name; }

const RandomGroups randomGroups[] = {{LexEncoding::pairwise, 4, 20240611, "pairwise"},
                                     {LexEncoding::compact, 9, 20240612, "compact"}};

class LexicoSortingRandom : public ::testing::TestWithParam<RandomGroups> {};

TEST_P(LexicoSortingRandom, RandomDistancesGiveTheSortedGroups) {
    std::mt19937 rng(GetParam().seed);
    for (int round = 0; round < 60; ++round) {
        int n = 1 + (int)(rng() % (unsigned)GetParam().maxSources);
        int width = 1 + (int)(rng() % 3);
        std::vector<int> dist, weights;
        for (int a = 0; a < n; ++a) {
            dist.push_back((int)(rng() % (1u << width)));
            weights.push_back(1 + (int)(rng() % 4));
        }
        checkGroups(dist, weights, width, round % 2 == 0, GetParam().encoding);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, LexicoSortingRandom, ::testing::ValuesIn(randomGroups), test::ByName());

TEST(LexicoSortingNetwork, SortsEveryZeroOneInput) {
    // By the 0-1 principle a comparator network that sorts every input of
    // 0s and 1s sorts every input.
    for (int n = 0; n <= 12; ++n) {
        std::vector<std::pair<int, int>> net = AgregatorLexico::sortingNetwork(n);
        for (unsigned input = 0; input < (1u << n); ++input) {
            std::vector<int> wires;
            for (int i = 0; i < n; ++i) wires.push_back((input >> i) & 1);
            for (const auto& [i, j] : net) {
                ASSERT_TRUE(0 <= i && i < j && j < n) << n;
                if (wires[i] > wires[j]) std::swap(wires[i], wires[j]);
            }
            ASSERT_TRUE(std::is_sorted(wires.begin(), wires.end())) << "n " << n << ", input " << input;
        }
    }
}

// Clauses of both stages for n sources of width 8: the compact encoding's
// grow at most as n^2 (a factor 4 per doubling), the pairwise one's faster.
TEST(LexicoSortingNetwork, CompactClausesGrowQuadratically) {
    auto clauses = [](LexEncoding encoding, int n) {
        std::vector<std::vector<int>> bits(n);
        int counter = 1;
        for (auto& bv : bits)
            for (int k = 0; k < 8; ++k) bv.push_back(counter++);
        ClauseSet cls;
        LexicoEncoding enc;
        AgregatorLexico lex(RunOptions(), 0, true, encoding);
        lex.encodeSorting(bits, std::vector<int>(n, 1), cls, counter, enc);
        lex.encodeGroups(std::vector<int>(n, 1), cls, counter, enc);
        return (double)cls.size();
    };
    for (int n : {16, 32, 64}) {
        SCOPED_TRACE(n);
        EXPECT_LE(clauses(LexEncoding::compact, 2 * n), 4.0 * clauses(LexEncoding::compact, n));
        EXPECT_LT(clauses(LexEncoding::compact, 2 * n), clauses(LexEncoding::pairwise, 2 * n));
    }
    EXPECT_GT(clauses(LexEncoding::pairwise, 128), 5.0 * clauses(LexEncoding::pairwise, 64));
}

TEST(LexicoSortingAndGroups, RowsBeyondTheLastGroupAreFree) {
    // Equal distances with weights 2 and 3: one group; row 1 is unconstrained.
    Encoded e;
    encodeFixed(e, {2, 2}, {2, 3}, 2, true);
    EXPECT_EQ(e.enc.nbBits, 3);
    int fresh = e.fresh;
    for (Weight v : {0, 7}) EXPECT_TRUE(canDiffer(e.sat, e.assume, e.enc.finalWeight[1], v, fresh));
    for (Weight v : {0, 3}) EXPECT_TRUE(canDiffer(e.sat, e.assume, e.enc.finalScore[1], v, fresh));
    ASSERT_TRUE(e.sat.solve(e.assume));
    EXPECT_FALSE(e.sat.value(e.enc.isDifferent[0]));
    EXPECT_TRUE(e.sat.value(e.enc.timerSum[0][0]));
}

TEST(LexicoSortingAndGroups, TiesLeaveEveryPermutation) {
    // Two sources at the same distance: both placements are models.
    Encoded e;
    encodeFixed(e, {1, 1}, {1, 1}, 1, true);
    for (int a = 0; a < 2; ++a) {
        std::vector<int> assume = e.assume;
        assume.push_back(e.enc.selectAgent[0][a]);
        EXPECT_TRUE(e.sat.solve(assume)) << "source " << a << " first";
    }
}

}  // namespace
