// The parallel counter and the constant adder: exact clause lists of the
// worked examples (they fix the numbering seen in output files) and their
// meaning, checked with MiniSat on every assignment of small random cases.
#include <gtest/gtest.h>

#include <random>

#include "tests/Sat.h"
#include "tests/Support.h"
#include "utils/Cardinality.h"

using namespace Minisat;

namespace {

using Clauses = std::vector<std::vector<int>>;

using test::toVectors;

// Lies well above the input variables 1..3 and the selector 7 used below, so a fresh variable can
// never coincide with one of them.
constexpr int N = 100;  // first free variable in the exact examples
constexpr int a = 1, b = 2, c = 3;

// Selector 0 means that no selector literal is added. counterAfter is the value the free-variable
// counter must be left with, so counterAfter - N is the number of fresh variables used.
struct CounterCase {
    const char* name;
    std::vector<int> lits;
    std::vector<Weight> coeffs;
    int selector;
    std::vector<int> out;
    Clauses clauses;
    int counterAfter;
};

// The clauses only push output bits up, apart from padding. Coefficient 5 is binary 101, so a true
// literal a forces N and N + 2 and clears N + 1, while a false a forces nothing. In the
// three-literal case N + 2 and N + 3 are sum and carry of b and c, N + 4 is pinned to false, and N
// + 5 is the carry of adding a to N + 2.
const CounterCase counterCases[] = {
    {"one literal, coefficient 1", {a}, {1}, 0, {a}, {}, N},
    {"one literal, coefficient 5", {a}, {5}, 0, {N, N + 1, N + 2}, {{-a, N}, {-a, -(N + 1)}, {-a, N + 2}}, N + 3},
    {"two literals", {a, b}, {1, 1}, 0, {N, N + 1}, {{b, -a, N}, {-b, a, N}, {-b, -a, N + 1}}, N + 2},
    {"two literals with a selector",
     {a, b},
     {1, 1},
     7,
     {N, N + 1},
     {{7, b, -a, N}, {7, -b, a, N}, {7, -b, -a, N + 1}},
     N + 2},
    {"three literals",
     {a, b, c},
     {1, 1, 1},
     0,
     {N, N + 1},
     {{c, -b, N + 2},
      {-c, b, N + 2},
      {-c, -b, N + 3},
      {-(N + 4)},
      {N + 2, -a, N},
      {-(N + 2), a, N},
      {-(N + 2), -a, N + 5},
      {-(N + 5), -(N + 3)},
      {-(N + 5), N + 1},
      {-(N + 3), N + 1}},
     N + 6},
};

TEST(ParallelCounter, ExactClausesOfTheWorkedExamples) {
    for (const CounterCase& t : counterCases) {
        ClauseSet cls;
        int idx = N;
        std::vector<int> out;
        ParallelCounter().encodeWeightedParallelCounter(t.lits, t.coeffs, cls, idx, t.selector, out);
        EXPECT_EQ(out, t.out) << t.name;
        // Compares ordered lists, so swapping two clauses, or two literals inside one, fails as
        // well.
        EXPECT_EQ(toVectors(cls), t.clauses) << t.name;
        EXPECT_EQ(idx, t.counterAfter) << t.name;
    }
}

// Once the selector literal is true, every clause starting with it is satisfied and the counter
// constrains nothing. Variable 9 lies outside the inputs 1..5, and the size check keeps the loop
// from passing on an empty set.
TEST(ParallelCounter, SelectorLeadsEveryClauseOfTheRecursion) {
    ClauseSet cls;
    int idx = N;
    std::vector<int> out;
    ParallelCounter().encodeWeightedParallelCounter({1, 2, 3, 4, 5}, {3, 1, 4, 1, 5}, cls, idx, -9, out);
    ASSERT_GT(cls.size(), 10u);
    for (ClauseSet::Clause cl : cls) EXPECT_EQ(cl[0], -9);
}

// Assumption literals that pin a bit vector, lowest bit first, to a value: for {N, N + 1} and
// value 2 they are {-N, N + 1}.
std::vector<int> bitsOf(const std::vector<int>& vec, Weight value) {
    std::vector<int> lits;
    for (size_t i = 0; i < vec.size(); ++i) lits.push_back((value >> i) & 1 ? vec[i] : -vec[i]);
    return lits;
}

// For every assignment of the literals: the output can equal the weighted sum
// and can take no smaller value.
TEST(ParallelCounter, OutputBoundsTheWeightedSumAndCanEqualIt) {
    // The fixed seed makes each round repeatable, so the round and m in a failure message identify
    // the case.
    std::mt19937 rng(12345);
    for (int round = 0; round < 60; ++round) {
        int n = 1 + (int)(rng() % 6);
        std::vector<int> lits;
        std::vector<Weight> coeffs;
        Weight total = 0;
        for (int i = 0; i < n; ++i) {
            lits.push_back(rng() % 2 ? i + 1 : -(i + 1));
            // Every third round draws coefficients from 1..2, which gives many equal ones; the
            // others draw from 1..9.
            coeffs.push_back(1 + (Weight)(rng() % (round % 3 == 0 ? 2 : 9)));
            total += coeffs.back();
        }
        ClauseSet cls;
        int idx = n + 1;
        std::vector<int> out;
        ParallelCounter().encodeWeightedParallelCounter(lits, coeffs, cls, idx, 0, out);
        // The width must be just enough for the largest sum: coefficients 3 and 4 total 7 and need
        // 3 bits. The loop over val below relies on it.
        ASSERT_EQ((int)out.size(), bitLength(total));
        test::Sat sat;
        sat.add(cls);
        for (unsigned m = 0; m < (1u << n); ++m) {
            std::vector<int> assign;
            Weight sum = 0;
            for (int i = 0; i < n; ++i) {
                assign.push_back((m >> i) & 1 ? i + 1 : -(i + 1));
                // A negative literal counts when its variable's bit is 0, hence the comparison of
                // the bit with the sign.
                if (((m >> i) & 1) == (lits[i] > 0)) sum += coeffs[i];
            }
            // Values above the sum are left unchecked because they may be allowed: with two false
            // literals of coefficient 1, no clause fires and even 3 satisfies the counter.
            for (Weight val = 0; val < ((Weight)1 << out.size()); ++val) {
                std::vector<int> as = assign;
                for (int l : bitsOf(out, val)) as.push_back(l);
                if (val == sum) {
                    EXPECT_TRUE(sat.solve(as)) << "round " << round << " m " << m;
                } else if (val < sum) {
                    EXPECT_FALSE(sat.solve(as)) << "round " << round << " m " << m << " val " << val;
                }
            }
        }
    }
}

// Adding 1 gives g = not p and h = p xor q, with N as the carry p and q; the unit clause -N then
// forbids v = 3, whose sum 4 needs a third bit. Adding 2 copies p to g and negates q into h, so no
// carry variable is used and v = 2 wraps to 0.
TEST(ConstantAdder, ExactClausesOfTheWorkedExamples) {
    const int p = 1, q = 2, g = 3, h = 4;
    ClauseSet one;
    int idx = N;
    ParallelCounter().encodeSumBitVector(one, idx, {p, q}, 1, {g, h}, 0);
    EXPECT_EQ(
        toVectors(one),
        (Clauses{
            {p, g}, {-p, -g}, {p, -q, h}, {-p, q, h}, {p, q, -h}, {-p, -q, -h}, {-p, -q, N}, {p, -N}, {q, -N}, {-N}}));
    EXPECT_EQ(idx, N + 1);

    ClauseSet two;
    idx = N;
    ParallelCounter().encodeSumBitVector(two, idx, {p, q}, 2, {g, h}, 5);
    EXPECT_EQ(toVectors(two), (Clauses{{5, -p, g}, {5, p, -g}, {5, q, h}, {5, -q, -h}}));
    EXPECT_EQ(idx, N);
}

// r = v + x exactly whenever the sum fits; an overflow is refused unless the
// lowest set bit of x is the top bit, where the adder is a plain negation.
TEST(ConstantAdder, ForcesTheSum) {
    for (int m = 1; m <= 4; ++m) {
        for (Weight x = 1; x < (1 << m); ++x) {
            std::vector<int> v, r;
            for (int i = 0; i < m; ++i) {
                v.push_back(i + 1);
                r.push_back(m + i + 1);
            }
            ClauseSet cls;
            int idx = 2 * m + 1;
            ParallelCounter().encodeSumBitVector(cls, idx, v, x, r, 0);
            test::Sat sat;
            sat.add(cls);
            // x & -x isolates the lowest set bit. For m = 3, x = 4 qualifies, while x = 6 gives 2,
            // of length 2, and does not.
            bool topOnly = bitLength(x & -x) == m;
            for (Weight vv = 0; vv < (1 << m); ++vv) {
                for (Weight rr = 0; rr < (1 << m); ++rr) {
                    std::vector<int> as = bitsOf(v, vv);
                    for (int l : bitsOf(r, rr)) as.push_back(l);
                    // With m = 3 and v = 5, adding 4 gives 9 and leaves only r = 1, while adding 6
                    // gives 11 and leaves no r at all.
                    bool expected = vv + x < (1 << m) ? rr == vv + x : topOnly && rr == vv + x - (1 << m);
                    EXPECT_EQ(sat.solve(as), expected) << "m " << m << " x " << x << " v " << vv << " r " << rr;
                }
            }
        }
    }
}

// EXPECT_EXIT runs each call in a child process, so the exit with status 3 does not end the test
// program.
TEST(CardinalityDeath, PreconditionsAreRefused) {
    auto counter = [](std::vector<int> lits, std::vector<Weight> coeffs) {
        ClauseSet cls;
        int idx = 10;
        std::vector<int> out;
        ParallelCounter().encodeWeightedParallelCounter(lits, coeffs, cls, idx, 0, out);
    };
    EXPECT_EXIT(counter({}, {}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    EXPECT_EXIT(counter({1, 2}, {1}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    EXPECT_EXIT(counter({1, 2}, {1, 0}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    EXPECT_EXIT(counter({1}, {-3}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    // The two coefficients are each within range; it is their sum, 2^62, that is refused.
    EXPECT_EXIT(counter({1, 2}, {(Weight)1 << 61, (Weight)1 << 61}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    auto adder = [](std::vector<int> v, Weight x, std::vector<int> r) {
        ClauseSet cls;
        int idx = 10;
        ParallelCounter().encodeSumBitVector(cls, idx, v, x, r, 0);
    };
    // In turn: vectors of different width, an x without any set bit, and an x of 4 that does not
    // fit in two bits.
    EXPECT_EXIT(adder({1, 2}, 1, {3}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    EXPECT_EXIT(adder({1, 2}, 0, {3, 4}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
    EXPECT_EXIT(adder({1, 2}, 4, {3, 4}), ::testing::ExitedWithCode(3), "INTERNAL ERROR");
}

TEST(BitLength, ExactForLargeValues) {
    EXPECT_EQ(bitLength(1), 1);
    EXPECT_EQ(bitLength(4), 3);
    EXPECT_EQ(bitLength(3), 2);
    // 2^49 - 1 is a value where a logarithm in double precision rounds up to 49 and would yield 50
    // bits, so the length has to come from integer arithmetic.
    EXPECT_EQ(bitLength(((Weight)1 << 49) - 1), 49);
    EXPECT_EQ(bitLength(INT64_MAX), 63);
}

}  // namespace
