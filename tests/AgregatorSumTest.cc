// The sum aggregator on hand-made bit vectors: the WCNF it hands to the
// solver, the counter fixed to the optimum, and its refusals.  Solvers are
// tiny shell scripts that print a chosen cost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/encoding/AgregatorSum.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

using Clauses = std::vector<std::vector<int>>;

// Two sources of weights 1 and 3 with distance bits (1) and (2, 3), one hard
// clause (1 2), next free variable 4.
test::RunResult aggregateExample(const std::string& base, const char* solver) {
    return test::inChild([&] {
        std::vector<std::vector<int>> bits{{1}, {2, 3}};
        std::vector<int> weights{1, 3};
        ClauseSet clauses;
        clauses.add(0, {1, 2});
        int limitVar = 4;
        AgregatorSum(RunOptions(), 0).agregate(bits, weights, clauses, solver, base.c_str(), limitVar, true);
    });
}

TEST(AgregatorSum, WithoutSolverOnlyTheWcnf) {
    test::TempDir dir;
    std::string base = dir.file("out");
    test::RunResult r = aggregateExample(base, nullptr);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Soft literals (-1, -2, -3), weights (1, 3, 6), top weight 11.
    EXPECT_EQ(test::readFile(base + ".wcnf"), "p wcnf 4 4 11\n11 1 2 0\n1 -1 0\n3 -2 0\n6 -3 0\n");
    EXPECT_FALSE(test::fileExists(base + ".cnf"));
}

TEST(AgregatorSum, FixesTheCounterToTheOptimum) {
    // The counter over (1, 2, 3) with coefficients (1, 3, 6) has 4 output
    // bits, taken first: 4..7.  Bits that are 0 in the cost get a unit
    // clause, which keeps the output at most the cost.  With the true
    // optimum (1, under the hard clause (1 2)) the models left are those of
    // weighted sum 1; with a cost 2^k - 1 those of weighted sum at most it.
    struct Row {
        const char* cost;
        Clauses units;
        std::set<unsigned> models;  // over variables 1..3
    };
    const Row rows[] = {
        {"1", {{-5}, {-6}, {-7}}, {0b001}},
        {"7", {{-7}}, {0b001, 0b010, 0b011, 0b101}},
        {"0", {{-4}, {-5}, {-6}, {-7}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cost);
        test::TempDir dir;
        std::string base = dir.file("out");
        std::string solver = test::fakeSolver(dir, std::string("o 99\\no ") + row.cost + "\\ns OPTIMUM FOUND\\n");
        test::RunResult r = aggregateExample(base, solver.c_str());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("c The optimal value found is: ") + row.cost + "\nc Compilation result in " +
                             base + ".cnf\n");
        Clauses cnf = test::readCnf(base + ".cnf");
        ASSERT_GE(cnf.size(), 1 + row.units.size());
        EXPECT_EQ(cnf.front(), (std::vector<int>{1, 2}));
        EXPECT_EQ(Clauses(cnf.end() - (long)row.units.size(), cnf.end()), row.units);
        EXPECT_EQ(test::projectedModels(base + ".cnf", 3), row.models);
        // The WCNF announces the variables before the counter, the CNF after.
        EXPECT_EQ(test::readFile(base + ".wcnf").rfind("p wcnf 4 ", 0), 0u);
        int nbVar = 0;
        ASSERT_EQ(sscanf(test::readFile(base + ".cnf").c_str(), "p cnf %d", &nbVar), 1);
        EXPECT_GE(nbVar, 8);
    }
}

TEST(AgregatorSum, EmptyDistancesGiveOptimumZeroAndTheHardClauses) {
    test::TempDir dir;
    std::string base = dir.file("out");
    std::string solver = test::fakeSolver(dir, "s SATISFIABLE\\n");
    test::RunResult r = test::inChild([&] {
        std::vector<std::vector<int>> bits{{}, {}};
        std::vector<int> weights{1, 2};
        ClauseSet clauses;
        clauses.add(0, {1, -2});
        int limitVar = 3;
        AgregatorSum(RunOptions(), 0).agregate(bits, weights, clauses, solver.c_str(), base.c_str(), limitVar, true);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::StartsWith("c The optimal value found is: 0\n"));
    EXPECT_EQ(test::readFile(base + ".wcnf"), "p wcnf 3 1 1\n1 1 -2 0\n");
    EXPECT_EQ(test::readFile(base + ".cnf"), "p cnf 3 1\n1 -2 0\n");
}

TEST(AgregatorSum, Refusals) {
    struct Row {
        const char* name;
        std::vector<std::vector<int>> bits;
        std::vector<int> weights;
        const char* cost;  // printed by the fake solver
        const char* message;
        bool wcnfWritten;
    };
    std::vector<int> lits63;
    for (int v = 1; v <= 63; ++v) lits63.push_back(v);
    std::vector<int> lits40(lits63.begin(), lits63.begin() + 40);
    std::vector<int> lits62(lits63.begin(), lits63.begin() + 62);
    const Row rows[] = {
        {"coefficient beyond 2^62", {lits40}, {1 << 30}, "0", "2^62", false},
        {"bit 62 of weight 1", {lits63}, {1}, "0", "2^62", false},
        {"sum reaching 2^62", {lits62, {63}}, {1, 1}, "0", "2^62", false},
        {"source weight 0", {{1}, {2}}, {1, 0}, "0", "Source 2 has weight 0", false},
        {"optimum above the largest sum", {{1}, {2, 3}}, {1, 3}, "11", "outside 0 .. 10", true},
        {"negative optimum", {{1}}, {1}, "-1", "outside 0 .. 1", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        std::string base = dir.file("out");
        std::string solver = test::fakeSolver(dir, std::string("o ") + row.cost + "\\ns OPTIMUM FOUND\\n");
        test::RunResult r = test::inChild([&] {
            std::vector<std::vector<int>> bits = row.bits;
            std::vector<int> weights = row.weights;
            ClauseSet clauses;
            int limitVar = 64;
            AgregatorSum(RunOptions(), 0)
                .agregate(bits, weights, clauses, solver.c_str(), base.c_str(), limitVar, true);
        });
        EXPECT_EQ(r.status, 3);
        EXPECT_THAT(r.err, ::testing::HasSubstr(row.message));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(test::fileExists(base + ".cnf"));
        EXPECT_EQ(test::fileExists(base + ".wcnf"), row.wcnfWritten);
    }
}

TEST(AgregatorSum, SixtyTwoBitsOfWeightOneAreAccepted) {
    // Coefficients 1, 2, ..., 2^61: the sum 2^62 - 1 is the largest allowed.
    test::TempDir dir;
    std::string base = dir.file("out");
    test::RunResult r = test::inChild([&] {
        std::vector<int> lits;
        for (int v = 1; v <= 62; ++v) lits.push_back(v);
        std::vector<std::vector<int>> bits{lits};
        std::vector<int> weights{1};
        ClauseSet clauses;
        int limitVar = 63;
        AgregatorSum(RunOptions(), 0).agregate(bits, weights, clauses, nullptr, base.c_str(), limitVar, true);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wcnf = test::readFile(base + ".wcnf");
    EXPECT_EQ(wcnf.substr(0, wcnf.find('\n')), "p wcnf 63 62 4611686018427387904");
    EXPECT_NE(wcnf.find("\n2305843009213693952 -62 0\n"), std::string::npos);
}

}  // namespace
