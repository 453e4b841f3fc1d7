// The MaxSAT engine against an exhaustive optimum: random small WCNF
// problems of every shape that matters (no soft clause, hard clauses
// without model, every soft clause satisfiable, heavy weights, long and
// empty soft clauses), the bounds it reports on the way, the model it keeps,
// lexicographic minimisation in one engine, and a stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/solving/EngineRun.h"
#include "core/solving/MaxSatEngine.h"
#include "tests/Support.h"

using Minisat::MaxSatEngine;
using Minisat::Wcnf;
using Minisat::Weight;

namespace {

using Clause = std::vector<int>;

bool satisfied(const Clause& c, uint32_t bits) {
    for (int lit : c) {
        const bool value = (bits >> (std::abs(lit) - 1)) & 1;
        if ((lit > 0) == value) return true;
    }
    return false;
}

// The least cost over every assignment of the variables, -1 without model.
Weight bruteOptimum(const Wcnf& w) {
    Weight best = -1;
    for (uint32_t bits = 0; bits < (1u << w.nbVar); ++bits) {
        Weight cost = 0;
        bool model = true;
        for (size_t i = 0; i < w.clauses.size() && model; ++i) {
            if (satisfied(w.clauses[i], bits)) continue;
            if (w.hard(i))
                model = false;
            else
                cost += w.weights[i];
        }
        if (model && (best < 0 || cost < best)) best = cost;
    }
    return best;
}

struct Shape {
    const char* name;
    int vars, hard, soft, longest;
    Weight heaviest;
    bool planted;  // every clause holds in one hidden assignment
    bool contradiction;
};

Clause randomClause(std::mt19937_64& rng, int vars, int longest, bool planted, uint32_t hidden) {
    std::uniform_int_distribution<int> len(1, longest), var(1, vars), sign(0, 1);
    Clause c;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) c.push_back(sign(rng) ? var(rng) : -var(rng));
    if (planted && !satisfied(c, hidden)) c[0] = -c[0];
    return c;
}

Wcnf randomWcnf(const Shape& s, std::mt19937_64& rng) {
    Wcnf w;
    w.nbVar = s.vars;
    w.top = Weight(1) << 50;
    const uint32_t hidden = (uint32_t)rng();
    std::uniform_int_distribution<Weight> weight(1, s.heaviest);
    for (int i = 0; i < s.hard; ++i) {
        w.clauses.push_back(randomClause(rng, s.vars, s.longest, s.planted, hidden));
        w.weights.push_back(w.top);
    }
    if (s.contradiction) {
        w.clauses.push_back({1});
        w.clauses.push_back({-1});
        w.weights.insert(w.weights.end(), {w.top, w.top});
    }
    for (int i = 0; i < s.soft; ++i) {
        w.clauses.push_back(randomClause(rng, s.vars, s.longest, s.planted, hidden));
        w.weights.push_back(weight(rng));
    }
    w.nbClauses = (long long)w.clauses.size();
    return w;
}

const Shape shapes[] = {
    {"units", 6, 3, 12, 1, 5, false, false},
    {"clauses", 8, 6, 20, 3, 9, false, false},
    {"unit weights", 10, 12, 30, 3, 1, false, false},
    {"heavy weights", 8, 4, 16, 2, Weight(1) << 40, false, false},
    {"long soft clauses", 9, 5, 14, 6, 20, false, false},
    {"no soft clause", 7, 10, 0, 3, 1, false, false},
    {"hard clauses without model", 6, 4, 8, 2, 7, false, true},
    {"every soft clause satisfiable", 10, 15, 25, 3, 50, true, false},
    {"many conflicting units", 12, 0, 40, 1, 3, false, false},
};

}  // namespace

TEST(MaxSatEngine, OptimumModelAndBoundsAgreeWithExhaustiveSearch) {
    std::mt19937_64 rng(2027);
    for (const Shape& s : shapes)
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(round));
            const Wcnf w = randomWcnf(s, rng);
            const Weight expected = bruteOptimum(w);
            MaxSatEngine engine;
            std::vector<Weight> costs, bounds;
            engine.onCost = [&](Weight c) { costs.push_back(c); };
            engine.onLowerBound = [&](Weight b) { bounds.push_back(b); };
            const MaxSatEngine::Outcome out = engine.solve(w);
            if (expected < 0) {
                EXPECT_EQ(out.status, MaxSatEngine::Status::Unsatisfiable);
                continue;
            }
            ASSERT_EQ(out.status, MaxSatEngine::Status::Optimum);
            EXPECT_EQ(out.cost, expected);
            EXPECT_EQ(out.lowerBound, expected);
            // Costs fall, bounds rise, and they meet at the optimum.
            ASSERT_FALSE(costs.empty());
            EXPECT_EQ(costs.back(), expected);
            for (size_t i = 1; i < costs.size(); ++i) EXPECT_LT(costs[i], costs[i - 1]);
            for (size_t i = 1; i < bounds.size(); ++i) EXPECT_GT(bounds[i], bounds[i - 1]);
            if (!bounds.empty()) {
                EXPECT_LE(bounds.back(), expected);
            }
            // The model kept satisfies the hard clauses at the optimal cost.
            uint32_t bits = 0;
            for (int v = 1; v <= w.nbVar; ++v)
                if (engine.value(v)) bits |= 1u << (v - 1);
            Weight cost = 0;
            for (size_t i = 0; i < w.clauses.size(); ++i)
                if (!satisfied(w.clauses[i], bits)) {
                    EXPECT_FALSE(w.hard(i));
                    cost += w.weights[i];
                }
            EXPECT_EQ(cost, expected);
        }
}

TEST(MaxSatEngine, EmptySoftClauseAndOpposedLiteralsCostWhateverTheModel) {
    Wcnf w;
    w.nbVar = 2;
    w.top = 100;
    w.clauses = {{}, {1}, {-1}, {2}, {2}, {-2}};
    w.weights = {4, 3, 5, 2, 2, 1};
    w.nbClauses = 6;
    MaxSatEngine engine;
    const MaxSatEngine::Outcome out = engine.solve(w);
    ASSERT_EQ(out.status, MaxSatEngine::Status::Optimum);
    EXPECT_EQ(out.cost, 4 + 3 + 1);
    EXPECT_EQ(out.cost, bruteOptimum(w));
}

// Two objectives minimised one after the other in one engine, the first
// fixed in between by clauses that forbid every assignment above its
// optimum: the second optimum is the lexicographic one.
TEST(MaxSatEngine, SecondObjectiveInTheSameEngineIsTheLexicographicOptimum) {
    std::mt19937_64 rng(5);
    const int vars = 7;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> var(1, vars), sign(0, 1), weight(1, 4);
        std::vector<Clause> hard;
        for (int i = 0; i < 4; ++i)
            hard.push_back({sign(rng) ? var(rng) : -var(rng), sign(rng) ? var(rng) : -var(rng)});
        std::vector<int> lits1, lits2;
        std::vector<Weight> w1, w2;
        for (int i = 0; i < 6; ++i) {
            lits1.push_back(sign(rng) ? var(rng) : -var(rng));
            w1.push_back(weight(rng));
            lits2.push_back(sign(rng) ? var(rng) : -var(rng));
            w2.push_back(weight(rng));
        }
        auto costOf = [](const std::vector<int>& lits, const std::vector<Weight>& ws, uint32_t bits) {
            Weight c = 0;
            for (size_t i = 0; i < lits.size(); ++i)
                if (!satisfied({lits[i]}, bits)) c += ws[i];
            return c;
        };
        Weight best1 = -1, best2 = -1;
        for (uint32_t bits = 0; bits < (1u << vars); ++bits) {
            bool model = true;
            for (const Clause& c : hard) model = model && satisfied(c, bits);
            if (!model) continue;
            const Weight c1 = costOf(lits1, w1, bits), c2 = costOf(lits2, w2, bits);
            if (best1 < 0 || c1 < best1 || (c1 == best1 && c2 < best2)) best1 = c1, best2 = c2;
        }

        MaxSatEngine engine;
        for (const Clause& c : hard) engine.addClause(c);
        for (int v = engine.vars() + 1; v <= vars; ++v) engine.newVar();
        MaxSatEngine::Outcome first = engine.minimise(lits1, w1);
        if (best1 < 0) {
            EXPECT_EQ(first.status, MaxSatEngine::Status::Unsatisfiable);
            continue;
        }
        ASSERT_EQ(first.status, MaxSatEngine::Status::Optimum);
        ASSERT_EQ(first.cost, best1);
        for (uint32_t bits = 0; bits < (1u << vars); ++bits)
            if (costOf(lits1, w1, bits) > best1) {
                Clause block;
                for (int v = 1; v <= vars; ++v) block.push_back((bits >> (v - 1)) & 1 ? -v : v);
                engine.addClause(block);
            }
        MaxSatEngine::Outcome second = engine.minimise(lits2, w2);
        ASSERT_EQ(second.status, MaxSatEngine::Status::Optimum);
        EXPECT_EQ(second.cost, best2);
    }
}

TEST(MaxSatEngine, StopEndsTheSearchWithTheBoundsSoFar) {
    Wcnf w;
    w.nbVar = 3;
    w.top = 10;
    w.clauses = {{1}, {2}, {3}};
    w.weights = {1, 1, 1};
    w.nbClauses = 3;
    MaxSatEngine engine;
    engine.stop = [] { return true; };
    const MaxSatEngine::Outcome out = engine.solve(w);
    EXPECT_EQ(out.status, MaxSatEngine::Status::Stopped);
    EXPECT_FALSE(out.hasModel);
}

// vantrel-maxsat, the engine as a program: the lines and exit codes of the
// solver protocol, the model on "v" lines.
TEST(MaxSatEngineProgram, SpeaksTheSolverProtocol) {
    struct Case {
        const char* name;
        const char* wcnf;
        int status;
        const char* lastCost;  // the last "o" line, "" for none
        const char* lastLines;
    } cases[] = {
        {"optimum", "p wcnf 2 4 9\n9 1 2 0\n3 -1 0\n2 -2 0\n2 1 0\n", 30, "o 3", "s OPTIMUM FOUND\nv 1 -2 0\n"},
        {"no soft clause", "p wcnf 2 1 9\n9 -1 0\n", 30, "o 0", "s OPTIMUM FOUND\nv -1 -2 0\n"},
        {"hard clauses without model", "p wcnf 1 3 9\n9 1 0\n9 -1 0\n1 1 0\n", 20, "", "s UNSATISFIABLE\n"},
        {"not a WCNF", "p cnf 1 1\n1 0\n", 1, "", "s UNKNOWN\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir.file("p.wcnf"), c.wcnf);
        const test::RunResult r = test::run({ENGINE_BIN, dir.file("p.wcnf")});
        EXPECT_EQ(r.status, c.status);
        const std::string tail = c.lastLines;
        ASSERT_GE(r.out.size(), tail.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
        const size_t o = r.out.rfind("o ");
        const std::string cost = o == std::string::npos ? "" : r.out.substr(o, r.out.find('\n', o) - o);
        EXPECT_EQ(cost, c.lastCost) << r.out;
    }
}

// The engine in the process goes through the filter of any solver's output:
// the verdict, the costs of the result file and the watched model.
TEST(MaxSatEngineRun, FeedsTheSolverProtocolToTheOutputFilter) {
    test::TempDir dir;
    test::writeFile(dir.file("p.wcnf"), "p wcnf 2 4 9\n9 1 2 0\n3 -1 0\n2 -2 0\n2 1 0\n");
    Minisat::SolverOutputFilter out;
    Minisat::CostRing costs;
    Minisat::SolverExit run = Minisat::runEngine(dir.file("p.wcnf"), out, costs, 0, nullptr);
    ASSERT_EQ(run.kind, Minisat::SolverExit::Kind::Ran);
    EXPECT_EQ(run.exitStatus, 30);
    const Minisat::OptimVerdict v = Minisat::judgeSolverRun(out, 0, true, run.exitStatus);
    ASSERT_TRUE(v.found) << v.reason;
    EXPECT_EQ(v.optimum, 3);
    EXPECT_EQ(costs.text().substr(costs.text().rfind('\n', costs.text().size() - 2) + 1), "3\n");

    // Stopped before any model: no verdict, an unknown status.
    Minisat::SolverOutputFilter stopped;
    Minisat::CostRing none;
    run = Minisat::runEngine(dir.file("p.wcnf"), stopped, none, 0, [] { return true; });
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(stopped.status(), "s UNKNOWN");
    EXPECT_FALSE(Minisat::judgeSolverRun(stopped, 0, true, run.exitStatus).found);

    // A file that is not WCNF: the run fails, naming the read.
    test::writeFile(dir.file("bad.wcnf"), "p cnf 1 1\n1 0\n");
    Minisat::SolverOutputFilter bad;
    run = Minisat::runEngine(dir.file("bad.wcnf"), bad, none, 0, nullptr);
    EXPECT_EQ(run.kind, Minisat::SolverExit::Kind::Failed);
    EXPECT_STREQ(run.what, "read");
}

// Another solver's best cost (a portfolio's) hardens the search and stops
// it when the lower bound reaches it: the bound it reaches is the optimum,
// never beyond it.
TEST(MaxSatEngine, AnotherSolversCostStopsTheSearchAtTheOptimum) {
    std::mt19937_64 rng(77);
    for (const Shape& s : shapes)
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(round));
            const Wcnf w = randomWcnf(s, rng);
            const Weight expected = bruteOptimum(w);
            if (expected < 0) continue;
            MaxSatEngine engine;
            engine.externalUpper = expected;
            const MaxSatEngine::Outcome out = engine.solve(w);
            EXPECT_EQ(out.lowerBound, expected);
            if (out.status == MaxSatEngine::Status::Optimum) {
                EXPECT_EQ(out.cost, expected);
            } else {
                EXPECT_EQ(out.status, MaxSatEngine::Status::Stopped);
                EXPECT_GE(out.cost, expected);
            }
        }
}
