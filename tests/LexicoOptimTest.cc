// The lexicographic aggregator as a whole, on distances that are plain
// variables under random constraints: with the exact solver of the tests,
// the models of the result CNF (projected on the distance variables) are
// exactly the assignments whose weighted sorted distance vector is
// lexicographically smallest, computed by brute force, and the iteration
// lines name the groups of that vector.  Without a solver: the CNF header and the printed vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "core/encoding/AgregatorLexico.h"
#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

const std::string& solver = test::exactMaxSat();

// Sources own consecutive blocks of width variables from variable 1; variables past nbSources() *
// width belong to the constraint alone. bruteForce runs through 2^nbVars assignments in an
// unsigned, so an instance meant for it has to stay small.
struct Instance {
    int width = 0;             // bits per distance
    std::vector<int> weights;  // one per source
    int nbVars = 0;            // variables 1..nbVars; distance bits first
    std::vector<std::vector<int>> constraint;

    int nbSources() const { return (int)weights.size(); }
    // Lists each source's variables with the least significant bit first: with width 2, source 1
    // gets {3, 4}. sortedVector decodes the same layout, so the two must change together. Width 0
    // still yields one empty vector per source.
    std::vector<std::vector<int>> bitVectors() const {
        std::vector<std::vector<int>> bvs(weights.size());
        for (int a = 0; a < nbSources(); ++a)
            for (int k = 0; k < width; ++k) bvs[a].push_back(1 + a * width + k);
        return bvs;
    }
};

// The distances of assignment m sorted (increasingly for leximin), each
// repeated as often as its source's weight.
std::vector<int> sortedVector(const Instance& t, unsigned m, bool lexMin) {
    std::vector<int> v;
    for (int a = 0; a < t.nbSources(); ++a) {
        // Variable v is bit v - 1 of m, so source a's distance starts at bit a * width. With width
        // 2 and m = 0b010000, source 2 reads (m >> 4) & 3 = 1. For width 0 the mask is 0 and so is
        // the distance.
        int d = (int)((m >> (a * t.width)) & ((1u << t.width) - 1));
        // Weights {3, 1} with distances 1 and 2 give 1 1 1 2 for leximin and, once reversed, 2 1 1
        // 1 for leximax. The length is the sum of the weights for every assignment, so a
        // comparison is never settled by length.
        v.insert(v.end(), t.weights[a], d);
    }
    std::sort(v.begin(), v.end());
    if (!lexMin) std::reverse(v.begin(), v.end());
    return v;
}

struct Expected {
    std::set<unsigned> models;
    std::string lines;  // the iteration lines
};

// Keeps every assignment that ties for the smallest vector, not just one of them, because the
// result CNF has to admit all the optima. Without a model of the constraint, both models and lines
// stay empty.
Expected bruteForce(const Instance& t, bool lexMin) {
    Expected e;
    std::vector<int> best;
    for (unsigned m = 0; m < (1u << t.nbVars); ++m) {
        if (!test::satisfies(t.constraint, m)) continue;
        std::vector<int> v = sortedVector(t, m, lexMin);
        // The emptiness test stands for "no best yet": best starts as the empty vector, which is
        // smaller than any other, so v < best alone would never accept the first model.
        if (e.models.empty() || v < best) {
            best = v;
            e.models.clear();
        }
        // Reached both by a new best, just copied from v, and by a tie. Without sources all
        // vectors are empty and equal, so each model of the constraint is kept.
        if (v == best) e.models.insert(m);
    }
    // Run lengths of the best vector; being sorted, it has equal distances side by side. 0 0 1
    // becomes (0, 2), (1, 1), and its leximax form 1 0 0 becomes (1, 1), (0, 2).
    std::vector<std::pair<int, int>> groups;  // distance, multiplicity
    for (int d : best) {
        if (groups.empty() || groups.back().first != d) groups.push_back({d, 0});
        ++groups.back().second;
    }
    char line[64];
    for (size_t i = 0; i < groups.size(); ++i) {
        // checkOptimum compares the output as one string, so the padding counts: two sources at
        // distance 0 print as "c   0: (    0,      2)".
        snprintf(line, sizeof line, "c %3d: (%5d, %6d)\n", (int)i, groups[i].first, groups[i].second);
        e.lines += line;
    }
    return e;
}

struct AgregateRun {
    std::string out;
    std::set<unsigned> models;
};

// Runs the aggregator on local copies of the instance's vectors and collects what it printed and
// what it wrote to base.cnf. A null solverPath asks for the run without a solver.
AgregateRun aggregate(const Instance& t, bool lexMin, const char* solverPath, const std::string& base,
                      LexEncoding encoding = LexEncoding::pairwise) {
    ClauseSet cls;
    for (const std::vector<int>& c : t.constraint) cls.add(0, c);
    std::vector<std::vector<int>> bvs = t.bitVectors();
    std::vector<int> weights = t.weights;
    // The first variable the constraint and the distance bits leave free, from which the encoding
    // can number its own.
    int limitVar = t.nbVars + 1;
    testing::internal::CaptureStdout();
    AgregatorLexico(RunOptions(), 0, lexMin, encoding)
        .agregate(bvs, weights, cls, solverPath, base.c_str(), limitVar, true);
    fflush(stdout);
    AgregateRun r;
    r.out = testing::internal::GetCapturedStdout();
    // Restricting the models to the first nbVars variables drops the encoding's own, which makes
    // them comparable with the masks of bruteForce. The file is read at once, since callers use
    // the same base name for run after run.
    r.models = test::projectedModels(base + ".cnf", t.nbVars);
    return r;
}

// At most 3 sources of 2 bits, hence 6 variables and 64 assignments for bruteForce. The order of
// the draws is part of what a seed means: adding or moving one changes all later instances.
Instance randomInstance(std::mt19937& rng) {
    Instance t;
    int n = 1 + (int)(rng() % 3);
    t.width = 1 + (int)(rng() % 2);
    for (int a = 0; a < n; ++a) t.weights.push_back(1 + (int)(rng() % 3));
    t.nbVars = n * t.width;
    // Zero clauses is a possible draw and leaves every assignment allowed.
    int nbClauses = (int)(rng() % 5);
    for (int c = 0; c < nbClauses; ++c) {
        std::vector<int> cl;
        for (int l = 0, len = 1 + (int)(rng() % 3); l < len; ++l) {
            int v = 1 + (int)(rng() % t.nbVars);
            // Nothing prevents a repeated literal or a variable with both signs in one clause, so
            // the aggregator also meets redundant and tautological clauses.
            cl.push_back(rng() % 2 ? v : -v);
        }
        t.constraint.push_back(cl);
    }
    return t;
}

std::string describe(const Instance& t) {
    std::string s = "width " + std::to_string(t.width) + ", weights";
    for (int w : t.weights) s += " " + std::to_string(w);
    s += ", constraint";
    for (const std::vector<int>& c : t.constraint) {
        s += " (";
        for (int l : c) s += " " + std::to_string(l);
        s += " )";
    }
    return s;
}

void checkOptimum(const Instance& t, bool lexMin, const test::TempDir& dir,
                  LexEncoding encoding = LexEncoding::pairwise) {
    SCOPED_TRACE(std::string(encoding == LexEncoding::compact ? "compact " : "") +
                 (lexMin ? "leximin, " : "leximax, ") + describe(t));
    Expected e = bruteForce(t, lexMin);
    if (e.models.empty()) return;  // an inconsistent constraint has no optimum
    AgregateRun r = aggregate(t, lexMin, solver.c_str(), dir.file("out"), encoding);
    EXPECT_EQ(r.models, e.models);
    std::string header = "c run: (score, #base)\n";
    // Equality on the whole output also rejects any extra line, not only wrong groups.
    EXPECT_EQ(r.out, header + e.lines + "c Encoding generated in " + dir.file("out") + ".cnf\n");
}

// 15 random constraints per row.
struct RandomRounds {
    bool lexMin;
    unsigned seed;
    std::string name;
    LexEncoding encoding = LexEncoding::pairwise;
};
void PrintTo(const RandomRounds& row, std::ostream* os) { *os << row.name; }

const RandomRounds randomRounds[] = {{true, 11, "leximin seed 11"},
                                     {false, 12, "leximax seed 12"},
                                     {true, 13, "compact leximin seed 13", LexEncoding::compact},
                                     {false, 14, "compact leximax seed 14", LexEncoding::compact}};

class LexicoOptimisationRandom : public ::testing::TestWithParam<RandomRounds> {};

TEST_P(LexicoOptimisationRandom, OnRandomConstraints) {
    test::TempDir dir;
    // One generator serves all 15 rounds, so a round cannot be replayed from the seed without the
    // draws before it; the trace in checkOptimum prints the instance in full instead.
    std::mt19937 rng(GetParam().seed);
    for (int round = 0; round < 15; ++round)
        checkOptimum(randomInstance(rng), GetParam().lexMin, dir, GetParam().encoding);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LexicoOptimisationRandom, ::testing::ValuesIn(randomRounds), test::ByName());

TEST(LexicoOptimisation, FixedCases) {
    test::TempDir dir;
    Instance distances001;  // three sources, one allowed assignment
    distances001.width = 2;
    distances001.weights = {1, 1, 1};
    distances001.nbVars = 6;
    distances001.constraint = {{-1}, {-2}, {-3}, {-4}, {5}, {-6}};  // distances 0, 0, 1 in the bit order
    Instance oneSource;
    oneSource.width = 2;
    oneSource.weights = {3};
    // Variable 3 is no distance bit but appears in the constraint. Distance 0 is excluded by the
    // first clause, so the optimum is 1 1 1, reached with variable 3 either way: models 0b001 and
    // 0b101.
    oneSource.nbVars = 3;
    oneSource.constraint = {{1, 2}, {-3, 1}};
    Instance widthZero;  // all distances are 0: the constraint's models
    widthZero.weights = {2, 1};
    widthZero.nbVars = 2;
    widthZero.constraint = {{1, 2}};
    Instance conflict;  // 3 of weight 1 against 0 of weight 1, or 2 of weight 1 against 2
    conflict.width = 2;
    conflict.weights = {1, 1};
    conflict.nbVars = 4;
    // The smallest vectors come from the distance pairs {0, 3} and {1, 2}. Leximin compares 0 3
    // with 1 2 and keeps the first pair, models 3 and 12; leximax compares 3 0 with 2 1 and keeps
    // the second, models 6 and 9.
    conflict.constraint = {{1, 3}, {2, 4}, {-1, -2, -3}};
    for (const Instance* t : {&distances001, &oneSource, &widthZero, &conflict})
        for (bool lexMin : {true, false})
            for (LexEncoding encoding : {LexEncoding::pairwise, LexEncoding::compact})
                checkOptimum(*t, lexMin, dir, encoding);
}

TEST(LexicoOptimisation, NoSourceGivesTheConstraint) {
    test::TempDir dir;
    Instance t;
    t.nbVars = 3;
    t.constraint = {{1, -2}, {3}};
    for (const char* withOrWithout : {solver.c_str(), (const char*)nullptr}) {
        AgregateRun r = aggregate(t, true, withOrWithout, dir.file("out"));
        // Variable 3 must be true, and of the four assignments left, 0b110 has 2 without 1 and
        // fails the first clause.
        EXPECT_EQ(r.models, (std::set<unsigned>{0b100, 0b101, 0b111}));
        // The header's variable count is one past the last variable used, here 4 for 3 variables;
        // the 28 expected after variable 27 in the next test follows the same rule.
        EXPECT_EQ(test::readFile(dir.file("out.cnf")), "p cnf 4 2\n1 -2 0\n3 0\n");
        if (withOrWithout != nullptr) {
            EXPECT_EQ(r.out, "c run: (score, #base)\nc Encoding generated in " + dir.file("out") + ".cnf\n");
            EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
        }
    }
}

TEST(LexicoOptimisation, WithoutSolverTheVectorsArePrinted) {
    // Two sources of width 1, weights 1 and 1, distance bits 1 and 2: the
    // encoding ends at variable 27 with finalScore (22), (23) and finalWeight
    // (24, 25), (26, 27).
    test::TempDir dir;
    Instance t;
    t.width = 1;
    t.weights = {1, 1};
    t.nbVars = 2;
    const std::string counts = " in the order (left to right, give v[i] give the number of agents with the score i) \n";
    for (bool lexMin : {true, false}) {
        AgregateRun r = aggregate(t, lexMin, nullptr, dir.file("out"));
        EXPECT_EQ(r.out,
                  "c Here you find the necessary information to optimize the problem by our own\n"
                  "c Vectors you have to minimize (the score vector)\n"
                  "c [0] 22 0\n"
                  "c [1] 23 0\n"
                  "\nc Vector you have to " +
                      std::string(lexMin ? "maximize" : "minimize") + counts +
                      "c {0} 24 25 0\n"
                      "c {1} 26 27 0\n");
        std::string cnf = test::readFile(dir.file("out.cnf"));
        // The clause count is taken from the file itself, so this checks that the header agrees
        // with its body rather than fixing the size of the encoding.
        EXPECT_EQ(cnf.substr(0, cnf.find('\n')),
                  "p cnf 28 " + std::to_string(test::readCnf(dir.file("out.cnf")).size()));
        // All 2^2 values of the two distance bits must survive, which shows that the encoding only
        // defines its own variables and excludes no assignment.
        EXPECT_EQ(r.models.size(), 4u);  // nothing optimised
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
    }
}

TEST(LexicoOptimisationDeathTest, TooManySoftBitsAreRefusedBeforeTheSolverRuns) {
    // Width 59 and total weight 8 (4 bits): 63 soft weights up to 2^62.
    test::TempDir dir;
    Instance t;
    t.width = 59;
    t.weights = {5, 3};
    // Two sources of 59 bits. sortedVector could not decode them, as its 1u << width needs a width
    // below that of unsigned, so this instance is only passed to the aggregator.
    t.nbVars = 118;
    std::string base = dir.file("out");
    EXPECT_EXIT(
        {
            ClauseSet cls;
            std::vector<std::vector<int>> bvs = t.bitVectors();
            std::vector<int> weights = t.weights;
            int limitVar = t.nbVars + 1;
            AgregatorLexico(RunOptions(), 0, true)
                .agregate(bvs, weights, cls, solver.c_str(), base.c_str(), limitVar, true);
        },
        testing::ExitedWithCode(3), "c ERROR! 59 distance bits and 4 weight bits");
    // The statement above runs in a child process whose memory is lost, but a file it wrote would
    // still be on disk and be seen here.
    EXPECT_FALSE(test::fileExists(base + ".wcnf"));
}

}  // namespace
