// The max and psum aggregators on hand-made bit vectors: the exact WCNF of a
// small case (which pins the numbering of the encodings), the result CNF
// bounded by every cost a solver may report, against the aggregate computed
// by brute force, and the power coefficients.  Solvers are tiny shell scripts
// that print a chosen cost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorPsum.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

using Clauses = std::vector<std::vector<int>>;

// Two sources with distance bits (1) and (2, 3), one hard clause (1 2), next
// free variable 4.  `make` builds the aggregator in the child.
test::RunResult aggregate(const std::function<Agregator*()>& make, std::vector<int> weights, const std::string& base,
                          const char* solver) {
    return test::inChild([&] {
        std::vector<std::vector<int>> bits{{1}, {2, 3}};
        ClauseSet clauses;
        clauses.add(0, {1, 2});
        int limitVar = 4;
        std::unique_ptr<Agregator> a(make());
        a->agregate(bits, weights, clauses, solver, base.c_str(), limitVar, true);
    });
}

Agregator* newMax() { return new AgregatorMax(RunOptions(), 0); }

TEST(AgregatorMax, ExactWcnfAndTheBoundFixed) {
    // Weights (1, 1): largest weighted distance 3, bound B = (4, 5); the
    // distance of source 1 is one bit long, padded by the filler 6.  Then
    // per source the comparator B >= distance: its variable (7, then 8) and
    // clauses; soft (-4) of weight 1 and (-5) of weight 2.
    test::TempDir dir;
    std::string base = dir.file("out");
    test::RunResult r = aggregate(newMax, {1, 1}, base, nullptr);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::readFile(base + ".wcnf"),
              "p wcnf 9 14 4\n4 1 2 0\n4 -6 0\n"
              "4 -7 5 0\n4 -7 -6 0\n4 7 -5 6 0\n4 5 -6 0\n4 7 4 -1 0\n"
              "4 -8 5 0\n4 -8 -3 0\n4 8 -5 3 0\n4 5 -3 0\n4 8 4 -2 0\n"
              "1 -4 0\n2 -5 0\n");
    EXPECT_FALSE(test::fileExists(base + ".cnf"));

    std::string solver = test::fakeSolver(dir, "o 1\\ns OPTIMUM FOUND\\n");
    r = aggregate(newMax, {1, 1}, base, solver.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "c The optimal value found is: 1\nc Compilation result in " + base + ".cnf\n");
    Clauses cnf = test::readCnf(base + ".cnf");
    EXPECT_EQ(Clauses(cnf.end() - 2, cnf.end()), (Clauses{{4}, {-5}}));
}

// The models over the bits 1..3 whose aggregate is at most `bound`, under the
// hard clause (1 2).
std::set<unsigned> atMost(Weight bound, const std::function<Weight(int, int)>& value) {
    std::set<unsigned> ms;
    for (unsigned m = 0; m < 8; ++m) {
        int d1 = m & 1, d2 = ((m >> 1) & 1) + 2 * ((m >> 2) & 1);
        if ((m & 3) != 0 && value(d1, d2) <= bound) ms.insert(m);
    }
    return ms;
}

// Every cost the solver may report from 0 to the largest: the result CNF
// keeps the models whose aggregate is at most that cost (the optimum being
// the least aggregate, those whose aggregate equals it).
void boundedByEveryCost(const std::function<Agregator*()>& make, const std::vector<int>& weights, Weight largest,
                        const std::function<Weight(int, int)>& value) {
    for (Weight cost = 0; cost <= largest; ++cost) {
        SCOPED_TRACE("cost " + std::to_string(cost));
        test::TempDir dir;
        std::string base = dir.file("out");
        std::string solver = test::fakeSolver(dir, "o " + std::to_string(cost) + "\\ns OPTIMUM FOUND\\n");
        test::RunResult r = aggregate(make, weights, base, solver.c_str());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::projectedModels(base + ".cnf", 3), atMost(cost, value));
    }
    // Beyond the largest aggregate the solver's answer is refused.
    test::TempDir dir;
    std::string solver = test::fakeSolver(dir, "o " + std::to_string(largest + 1) + "\\ns OPTIMUM FOUND\\n");
    test::RunResult r = aggregate(make, weights, dir.file("out"), solver.c_str());
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err, ::testing::HasSubstr("outside 0 .. " + std::to_string(largest)));
    EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
}

TEST(AgregatorMax, ResultKeepsTheModelsWithinTheCost) {
    // Weights (1, 3): the second distance goes through the weighted counter.
    boundedByEveryCost(newMax, {1, 3}, 9, [](int d1, int d2) { return (Weight)std::max(d1, 3 * d2); });
    boundedByEveryCost(newMax, {2, 1}, 3, [](int d1, int d2) { return (Weight)std::max(2 * d1, d2); });
}

TEST(AgregatorPsum, ExactWcnf) {
    // d2 = b2 + 2 b3: d2^2 = b2 + 4 b3 + 4 b2 b3, d2^3 = b2 + 8 b3 + 18 b2 b3;
    // the product b2 b3 is the fresh variable 4.  Source weights (1, 2).
    struct Row {
        int power;
        const char* wcnf;
    };
    const Row rows[] = {
        {2, "p wcnf 5 6 20\n20 1 2 0\n20 4 -2 -3 0\n1 -1 0\n2 -2 0\n8 -3 0\n8 -4 0\n"},
        {3, "p wcnf 5 6 56\n56 1 2 0\n56 4 -2 -3 0\n1 -1 0\n2 -2 0\n16 -3 0\n36 -4 0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.power);
        test::TempDir dir;
        std::string base = dir.file("out");
        test::RunResult r =
            aggregate([&] { return new AgregatorPsum(RunOptions(), 0, row.power); }, {1, 2}, base, nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::readFile(base + ".wcnf"), row.wcnf);
        EXPECT_FALSE(test::fileExists(base + ".cnf"));
    }
}

TEST(AgregatorPsum, ResultKeepsTheModelsWithinTheCost) {
    for (int power : {2, 3}) {
        SCOPED_TRACE(power);
        Weight p3 = 1;
        for (int i = 0; i < power; ++i) p3 *= 3;
        boundedByEveryCost([&] { return new AgregatorPsum(RunOptions(), 0, power); }, {1, 2}, 1 + 2 * p3,
                           [&](int d1, int d2) {
                               Weight v = 1;
                               for (int i = 0; i < power; ++i) v *= d2;
                               return (Weight)d1 + 2 * v;
                           });
    }
}

TEST(AgregatorPsum, PowerCoefficientsSpellThePower) {
    // Summed over the sets of at most P positions among those of X, the
    // coefficients give (sum_{j in X} 2^j)^P; beyond P positions they are 0.
    EXPECT_EQ(AgregatorPsum::powerCoefficient({0, 1, 2}, 3), 48);  // 3! orders of 2^(0+1+2)
    EXPECT_EQ(AgregatorPsum::powerCoefficient({0, 1, 2}, 2), 0);
    for (int power = AgregatorPsum::minPower; power <= AgregatorPsum::maxPower; ++power)
        for (unsigned x = 0; x < 64; ++x) {
            Weight total = 0, value = 1;
            for (int i = 0; i < power; ++i) value *= (Weight)x;
            for (unsigned s = 1; s < 64; ++s) {
                if ((s & ~x) != 0) continue;
                std::vector<int> positions;
                for (int j = 0; j < 6; ++j)
                    if ((s >> j) & 1) positions.push_back(j);
                Weight c = AgregatorPsum::powerCoefficient(positions, power);
                EXPECT_EQ(c > 0, (int)positions.size() <= power) << power << " " << s;
                total += c;
            }
            EXPECT_EQ(total, value) << "power " << power << " x " << x;
        }
}

TEST(AgregatorMaxPsum, NoBitsGiveOptimumZeroAndTheHardClauses) {
    // No source, or distances of no bit: nothing to bound, no soft clause.
    for (int which = 0; which < 2; ++which)
        for (size_t sources : {0, 2}) {
            SCOPED_TRACE(std::to_string(which) + " " + std::to_string(sources));
            test::TempDir dir;
            std::string base = dir.file("out");
            test::writeFile(dir.file("solver.sh"), "#!/bin/sh\nprintf 's SATISFIABLE\\n'\n");
            chmod(dir.file("solver.sh").c_str(), 0755);
            test::RunResult r = test::inChild([&] {
                std::vector<std::vector<int>> bits(sources);
                std::vector<int> weights(sources, 2);
                ClauseSet clauses;
                clauses.add(0, {1, -2});
                int limitVar = 3;
                std::unique_ptr<Agregator> a(which == 0 ? (Agregator*)new AgregatorMax(RunOptions(), 0)
                                                        : new AgregatorPsum(RunOptions(), 0, 4));
                a->agregate(bits, weights, clauses, dir.file("solver.sh").c_str(), base.c_str(), limitVar, true);
            });
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_THAT(r.out, ::testing::StartsWith("c The optimal value found is: 0\n"));
            EXPECT_EQ(test::readFile(base + ".wcnf"), "p wcnf 3 1 1\n1 1 -2 0\n");
            EXPECT_EQ(test::readFile(base + ".cnf"), "p cnf 3 1\n1 -2 0\n");
        }
}

TEST(AgregatorMaxPsum, WeightLimits) {
    // The largest weighted distance of a vector of len bits and source weight
    // w is w * (2^len - 1); the largest power sum w * (2^len - 1)^P.
    auto bits = [](int len) {
        std::vector<int> lits;
        for (int v = 1; v <= len; ++v) lits.push_back(v);
        return lits;
    };
    struct Row {
        const char* name;
        bool max;
        std::vector<int> bits;
        int weight;
        const char* message;  // null: accepted
    };
    const Row rows[] = {
        {"max, 31 bits, weight 2^31 - 1", true, bits(31), 2147483647, nullptr},
        {"max, 32 bits, weight 2^30", true, bits(32), 1 << 30, nullptr},
        {"max, 32 bits, weight 2^30 + 1", true, bits(32), (1 << 30) + 1,
         "c ERROR! A weighted distance can reach 2^62 or more\n"},
        {"max, 62 bits", true, bits(62), 1, "c ERROR! A weighted distance can reach 2^62 or more\n"},
        {"psum, 31 bits", false, bits(31), 1, nullptr},
        {"psum, 31 bits, weight 2", false, bits(31), 2,
         "c ERROR! The weighted sum of the powers of the distances can reach 2^62 or more\n"},
        {"psum, 62 bits", false, bits(62), 1,
         "c ERROR! The weighted sum of the powers of the distances can reach 2^62 or more\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        std::string base = dir.file("out");
        test::RunResult r = test::inChild([&] {
            std::vector<std::vector<int>> rowBits{row.bits};
            std::vector<int> weights{row.weight};
            ClauseSet clauses;
            int limitVar = 63;
            std::unique_ptr<Agregator> a(row.max ? (Agregator*)new AgregatorMax(RunOptions(), 0)
                                                 : new AgregatorPsum(RunOptions(), 0, 2));
            a->agregate(rowBits, weights, clauses, nullptr, base.c_str(), limitVar, true);
        });
        if (row.message == nullptr) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(test::fileExists(base + ".wcnf"));
        } else {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, row.message);
            EXPECT_FALSE(test::fileExists(base + ".wcnf"));
        }
    }
}

}  // namespace
