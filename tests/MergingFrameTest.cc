// The merging frame and the distance encoders: exact numbering and clause
// lists of the worked examples, and the drastic encoding checked against its
// definition with MiniSat.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "core/encoding/Distance.h"
#include "core/encoding/MergingTmp.h"
#include "core/reading/Dimacs.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Clauses = std::vector<std::vector<int>>;

using test::toVectors;

// Records every call; hands out `bits` fresh variables as the distance.
struct RecordingDistance : Distance {
    int bits = 1;
    // One entry per call, in call order, so the tests can check both the number of calls and which
    // source each one served.
    std::vector<std::vector<int>> lits, coeffs;
    // The value of limitVar on entry, before this call takes its own variables.
    std::vector<int> limitAtCall;
    // The clause set is left untouched, so the clauses that reach the aggregator are those of the
    // frame alone.
    void encodeDistance(const std::vector<int>& l, const std::vector<int>& c, ClauseSet&, int& limitVar,
                        std::vector<int>& binRes) override {
        lits.push_back(l);
        coeffs.push_back(c);
        limitAtCall.push_back(limitVar);
        // limitVar is a reference: advancing it here makes the next call, and then the aggregator,
        // start after these variables.
        for (int b = 0; b < bits; ++b) binRes.push_back(limitVar++);
    }
};

// Stands in for a real aggregator at the end of the frame's run: it copies what it is handed and
// starts no solver, so the tests can compare the frame's output exactly.
struct RecordingAgregator : Agregator {
    RecordingAgregator() : Agregator(RunOptions(), 0) {}
    int calls = 0;
    std::vector<std::vector<int>> bitVecs;
    std::vector<int> weights;
    Clauses clauses;
    // Kept as a pointer, not as a string, so that a null solver path stays distinguishable from an
    // empty one.
    const char* solver = nullptr;
    std::string name;
    int limitVar = 0;
    bool compile = false;
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& w, ClauseSet& cls, const char* s,
                  const char* nameFile, int& lv, bool c) override {
        ++calls;
        bitVecs = setBitVec;
        weights = w;
        clauses = toVectors(cls);
        solver = s;
        name = nameFile;
        limitVar = lv;
        compile = c;
    }
};

// Parses an instance text into the vectors the frame takes. The constraint, meaning the clauses
// before the first "s" line, travels in `sources` as well, since the frame is given no other
// clause list.
struct Instance {
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    explicit Instance(const std::string& text) {
        StringInput in(text);
        parse_SOURCES(in, sources, weightSource, weightVariable);
    }
};

TEST(MergingFrame, NumbersCopiesSelectorsAndFreshVariables) {
    // N = 3, two sources: copies 4..6 and 7..9, selectors 10..12 and 13..15.
    Instance inst("p cnf 3 2\n1 -3 0\ns 2\n-2 0\n1 3 0\ns 5\n-2 -1 0\nw 2 4\n");
    RecordingDistance d;
    RecordingAgregator a;
    // Both recorders live on the stack and are read after the run, so the frame may only borrow
    // these pointers.
    MergingTmp frame("out", inst.sources, inst.weightSource, inst.weightVariable, "/bin/solver", &d, &a);
    frame.run();

    ASSERT_EQ(a.calls, 1);
    // The constraint keeps its numbers, while source clauses move to their copy: -2 becomes -5 in
    // source 1 (shift 3) and -8 in source 2 (shift 6). Each selector then gives two clauses: with
    // 10 true, variable 1 and its copy 4 must be equal; with 10 false they may differ.
    EXPECT_EQ(a.clauses, (Clauses{{1, -3},
                                  {-5},
                                  {4, 6},
                                  {-8, -7},
                                  {-10, -1, 4},
                                  {-10, 1, -4},
                                  {-11, -2, 5},
                                  {-11, 2, -5},
                                  {-12, -3, 6},
                                  {-12, 3, -6},
                                  {-13, -1, 7},
                                  {-13, 1, -7},
                                  {-14, -2, 8},
                                  {-14, 2, -8},
                                  {-15, -3, 9},
                                  {-15, 3, -9}}));
    // 3 variables, 6 copies and 6 selectors take 1 to 15, so the first distance starts at 16 and
    // the second at 17, after the one bit of the first.
    EXPECT_THAT(d.limitAtCall, ElementsAre(16, 17));
    // The selectors are negated because a distance counts the variables that may differ, which are
    // those whose selector is false.
    EXPECT_EQ(d.lits, (std::vector<std::vector<int>>{{-10, -11, -12}, {-13, -14, -15}}));
    // "w 2 4" sets only variable 2; the others keep weight 1. Both sources use the same variable
    // weights.
    EXPECT_EQ(d.coeffs, (std::vector<std::vector<int>>{{1, 4, 1}, {1, 4, 1}}));
    EXPECT_EQ(a.bitVecs, (std::vector<std::vector<int>>{{16}, {17}}));
    EXPECT_THAT(a.weights, ElementsAre(2, 5));
    EXPECT_STREQ(a.solver, "/bin/solver");
    EXPECT_EQ(a.name, "out");
    EXPECT_EQ(a.limitVar, 18);
    EXPECT_TRUE(a.compile);
}

// The shift is added to the variable number, not to the signed literal: -2 shifted by 6 is -8,
// where plain addition would give 4.
TEST(MergingFrame, ShiftKeepsTheSign) {
    struct Row {
        int shift, lit, expected;
    };
    for (Row r : {Row{6, -2, -8}, Row{6, 2, 8}, Row{0, -1, -1}, Row{3, 1, 4}})
        EXPECT_EQ(MergingTmp::shiftInt(r.shift, r.lit), r.expected) << r.shift << " " << r.lit;
}

TEST(MergingFrame, EdgeShapesOfTheInstance) {
    struct Row {
        const char* name;
        const char* text;
        Clauses clauses;  // as the aggregator receives them
        int distanceCalls;
        size_t bitVecs;  // entries handed to the aggregator, all empty unless distances ran
        int limitVar;    // at the aggregator (one fresh bit per distance call)
    };
    const Row rows[] = {
        // No source: the constraint alone, limitVar = N + 1.
        {"zero sources", "p cnf 3 0\n1 2 0\n-3 0\n", {{1, 2}, {-3}}, 0, 0, 4},
        // No variable at all (N computes to -1): treated as N = 0.
        {"no variable", "p cnf 0 2\ns 1\ns 3\n", {}, 0, 2, 1},
        // An empty source still gets its selectors.
        {"empty source", "p cnf 1 1\ns 1\nw 1 1\n", {{-3, -1, 2}, {-3, 1, -2}}, 1, 1, 5},
        // An empty clause is copied as an empty clause.
        {"empty clause", "p cnf 0 1\ns 1\n0\n", {{}}, 0, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Instance inst(r.text);
        RecordingDistance d;
        RecordingAgregator a;
        MergingTmp frame("out", inst.sources, inst.weightSource, inst.weightVariable, nullptr, &d, &a);
        frame.run();
        EXPECT_EQ(a.clauses, r.clauses);
        EXPECT_EQ((int)d.lits.size(), r.distanceCalls);
        EXPECT_EQ(a.bitVecs.size(), r.bitVecs);
        // Without variables no distance is encoded, yet there is still one entry per source, left
        // empty, so that bit vectors and source weights keep matching by index.
        if (r.distanceCalls == 0) {
            for (const std::vector<int>& bv : a.bitVecs) EXPECT_TRUE(bv.empty());
        }
        EXPECT_EQ(a.weights.size(), r.bitVecs);
        EXPECT_EQ(a.limitVar, r.limitVar);
        EXPECT_EQ(a.solver, nullptr);
    }
}

struct Encoded {
    Clauses clauses;
    std::vector<int> bits;
    int limitVar;
};

// limitVar is taken by value: the encoder advances this local copy, and the result holds the next
// free number. The clause set is new for each call, so results never mix.
Encoded encode(Distance& d, const std::vector<int>& lits, const std::vector<int>& coeffs, int limitVar) {
    ClauseSet cls;
    Encoded e;
    d.encodeDistance(lits, coeffs, cls, limitVar, e.bits);
    e.clauses = toVectors(cls);
    e.limitVar = limitVar;
    return e;
}

TEST(DistanceMax, WorkedExample) {
    // lits x0..x3 = 1..4, weights (3, 1, 3, 2), t = 10: m_0 = 10 (weight 1),
    // m_1 = 11 (weight 2), m_2 = 12 (weight 3), bits b0 = 13, b1 = 14.
    DistanceMax d;
    Encoded e = encode(d, {1, 2, 3, 4}, {3, 1, 3, 2}, 10);
    EXPECT_THAT(e.bits, ElementsAre(13, 14));
    EXPECT_EQ(e.limitVar, 15);
    // m_i stands for a distance of at least the i-th smallest weight. The first two clauses make a
    // larger step imply the smaller ones, and the next four make each literal raise the step of
    // its weight. Steps 11 and 12 also need a true literal of that weight or more; the lowest
    // step, 10, has no such clause. The rest fix the bits by the highest true step: 11 without 12
    // gives 2, so b0 is false and b1 true.
    EXPECT_EQ(e.clauses, (Clauses{{-12, 11},
                                  {-11, 10},
                                  {-1, 12},
                                  {-2, 10},
                                  {-3, 12},
                                  {-4, 11},
                                  {-11, 1, 3, 4},
                                  {-12, 1, 3},
                                  {-10, 11, 13},
                                  {-10, 11, -14},
                                  {-11, 12, -13},
                                  {-11, 12, 14},
                                  {-12, 13},
                                  {-12, 14}}));
}

// Equal weights share one step, and a weight of 0 gets a step too. The number of bits follows the
// largest weight: 5 is binary 101, hence 21, -22, 23 with the lowest bit first, while a largest
// weight of 0 needs none.
TEST(DistanceMax, EdgeCasesOfTheWeights) {
    struct Row {
        const char* name;
        std::vector<int> lits, coeffs;
        Clauses clauses;
        std::vector<int> bits;
        int limitVar;
    };
    // Literals may be negative (negated selectors); t = 20.
    const Row rows[] = {
        {"all weights 5",
         {-1, -2, -3},
         {5, 5, 5},
         {{1, 20}, {2, 20}, {3, 20}, {-20, 21}, {-20, -22}, {-20, 23}},
         {21, 22, 23},
         24},
        {"all weights 1: drastic", {-1, -2}, {1, 1}, {{1, 20}, {2, 20}, {-20, 21}}, {21}, 22},
        {"all weights 0: no bit", {-1, -2}, {0, 0}, {{1, 20}, {2, 20}}, {}, 21},
        {"largest weight 4: three bits",
         {1, 2},
         {4, 1},
         {{-21, 20},
          {-1, 21},
          {-2, 20},
          {-21, 1},
          {-20, 21, 22},
          {-20, 21, -23},
          {-20, 21, -24},
          {-21, -22},
          {-21, -23},
          {-21, 24}},
         {22, 23, 24},
         25},
        {"weight 0 beside weight 2",
         {1, 2},
         {0, 2},
         {{-21, 20}, {-1, 20}, {-2, 21}, {-21, 2}, {-20, 21, -22}, {-20, 21, -23}, {-21, -22}, {-21, 23}},
         {22, 23},
         24},
        {"no literal", {}, {}, {}, {}, 20},
    };
    // One encoder serves all rows, so a call must not depend on anything left by the one before.
    DistanceMax d;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Encoded e = encode(d, r.lits, r.coeffs, 20);
        EXPECT_EQ(e.clauses, r.clauses);
        EXPECT_EQ(e.bits, r.bits);
        EXPECT_EQ(e.limitVar, r.limitVar);
    }
}

TEST(DistanceSum, LeavesOutVariablesOfWeightZero) {
    DistanceSum d;
    // Only the weight-1 literal counts: the counter returns it unchanged.
    Encoded one = encode(d, {-1, -2, -3}, {0, 1, 0}, 20);
    EXPECT_TRUE(one.clauses.empty());
    // The bit is an input literal here, negative and not fresh, so users of the bits must accept
    // any literal and not just new variables.
    EXPECT_THAT(one.bits, ElementsAre(-2));
    EXPECT_EQ(one.limitVar, 20);
    // Nothing of non-zero weight: no bit, nothing emitted.
    for (const std::vector<int>& coeffs : {std::vector<int>{0, 0}, std::vector<int>{}}) {
        std::vector<int> lits(coeffs.size(), -1);
        Encoded none = encode(d, lits, coeffs, 20);
        EXPECT_TRUE(none.clauses.empty());
        EXPECT_TRUE(none.bits.empty());
        EXPECT_EQ(none.limitVar, 20);
    }
}

// Semantics: for every assignment of the literals, the least value the bits
// can take in a model is the distance (largest or summed weight of the true
// literals), and no model goes below it.
int64_t smallestValue(test::Sat& sat, const std::vector<int>& bits, const std::vector<int>& assumptions) {
    // Values are tried in ascending order with bits[0] as the lowest bit, so the first satisfiable
    // one is the minimum. With no bits the loop runs once and can only give 0.
    for (unsigned v = 0; v < (1u << bits.size()); ++v) {
        std::vector<int> a = assumptions;
        for (size_t b = 0; b < bits.size(); ++b) a.push_back((v >> b & 1) ? bits[b] : -bits[b]);
        if (sat.solve(a)) return v;
    }
    // No value fits the assumptions. As distances are never negative, -1 cannot match an expected
    // one and the comparison fails.
    return -1;
}

TEST(Distances, LeastValueIsTheDistance) {
    std::mt19937 rng(7);
    DistanceMax drastic;
    DistanceSum hamming;
    for (int round = 0; round < 60; ++round) {
        // One to four literals with weights 0 to 6 allow zeros and repeats, and keep sums at 24 or
        // less, small enough to try every value and all assignments.
        int L = 1 + (int)(rng() % 4);
        std::vector<int> lits, coeffs;
        for (int j = 0; j < L; ++j) {
            lits.push_back(j + 1);
            coeffs.push_back((int)(rng() % 7));
        }
        for (bool max : {true, false}) {
            Distance& d = max ? (Distance&)drastic : (Distance&)hamming;
            // The literals are 1 to L, so L + 1 is the first free variable.
            Encoded e = encode(d, lits, coeffs, L + 1);
            // One solver serves all assignments of an encoding, because assumptions hold for a
            // single solve call only.
            test::Sat sat;
            for (const std::vector<int>& c : e.clauses) sat.add(c);
            for (unsigned m = 0; m < (1u << L); ++m) {
                int64_t expected = 0;
                std::vector<int> assumptions;
                for (int j = 0; j < L; ++j) {
                    bool on = m >> j & 1;
                    assumptions.push_back(on ? lits[j] : -lits[j]);
                    // With weights 2, 3, 6 and m = 5 (literals 1 and 3 true), the drastic distance
                    // is 6 and the Hamming distance 8.
                    if (on) expected = max ? std::max<int64_t>(expected, coeffs[j]) : expected + coeffs[j];
                }
                EXPECT_EQ(smallestValue(sat, e.bits, assumptions), expected)
                    << (max ? "drastic" : "hamming") << " round " << round << " assignment " << m;
            }
        }
    }
}

}  // namespace
