// The shipped solver, scripts/clasp-maxsat (the solver of `make run` and of
// the examples), against clasp with its defaults: on every example, distance
// and aggregator the run prints the same optima and writes the same result
// CNF; and on problems whose soft weights clasp refuses, through Sat4j,
// against the brute-force merging.  Part of the RealSolver group: it fails
// without clasp or Sat4j.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

// The lines that carry optima, and the result.
std::string outcome(const test::RunResult& r, const std::string& cnf) {
    std::string lines;
    size_t at = 0;
    while (at < r.out.size()) {
        size_t end = r.out.find('\n', at);
        std::string line = r.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // "c The optimal value found is: %lld" and "c %3d: (%5lld, %6lld)".
        bool optimum = line.rfind("c The optimal value", 0) == 0;
        bool group = line.rfind("c ", 0) == 0 && line.find(": (") != std::string::npos;
        if (optimum || group) lines += line + "\n";
        at = end == std::string::npos ? r.out.size() : end + 1;
    }
    return lines + test::readFile(cnf);
}

TEST(RealSolver, ShippedWrapperGivesTheOptimaAndResultsOfPlainClasp) {
    const std::string clasp = test::realSolver("clasp");
    if (clasp.empty()) return;  // failed already
    test::TempDir dir;
    const std::string wrapper = test::shippedSolver();
    for (const char* example : {"examples/agents.txt", "examples/meeting.txt", "examples/survey.txt"})
        for (const char* distance : {"hamming", "drastic"})
            for (const char* aggregator : {"sum", "leximin", "leximax"}) {
                SCOPED_TRACE(std::string(example) + " " + distance + " " + aggregator);
                std::string results[2];
                int i = 0;
                for (const std::string& solver : {wrapper, clasp}) {
                    const std::string out = dir.file("out" + std::to_string(i));
                    test::RunResult r = test::runVantrel(
                        {test::sourcePath(example), out, "-d", distance, "-a", aggregator, "-path", solver});
                    ASSERT_EQ(r.status, 0) << r.out << r.err;
                    results[i++] = outcome(r, out + ".cnf");
                }
                EXPECT_EQ(results[0], results[1]);
                EXPECT_EQ(results[0].rfind("c ", 0), 0u);  // some optimum was printed
            }
}

// The model that each real solver prints with its optimum checks the claim
// without a search, under a one-problem and a lexicographic aggregation.
TEST(RealSolver, TheSolversModelChecksTheOptimum) {
    const std::string clasp = test::realSolver("clasp"), sat4j = test::realSolver("sat4j");
    if (clasp.empty() || sat4j.empty()) return;  // failed already
    test::TempDir dir;
    for (const std::string& solver : {test::shippedSolver(), clasp, sat4j})
        for (const char* aggregator : {"sum", "leximax"}) {
            SCOPED_TRACE(solver + " " + aggregator);
            test::RunResult r = test::runVantrel({test::sourcePath("examples/agents.txt"), dir.file("out"), "-d",
                                                  "hamming", "-a", aggregator, "-path", solver, "-verbose", "1"});
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_THAT(r.out, ::testing::HasSubstr("\nc check: the solver's model extends to the result CNF, "));
        }
}

// The portfolio on two and on four cores (all its set-ups) on random small
// instances under every aggregator: the merged base and the optimum of the
// brute-force merging.
TEST(RealSolver, ShippedPortfolioMatchesTheOracle) {
    if (test::realSolver("clasp").empty()) return;  // failed already
    const std::string solver = test::shippedSolver();
    const test::AggregatorKind kinds[] = {test::AggregatorKind::Sum, test::AggregatorKind::Max,
                                          test::AggregatorKind::Psum, test::AggregatorKind::Leximin,
                                          test::AggregatorKind::Leximax};
    std::mt19937 rng(2301);
    for (const char* cores : {"2", "4"}) {
        setenv("CLASP_MAXSAT_CORES", cores, 1);
        for (int round = 0; round < 10 && !HasFailure(); ++round) {
            test::Instance inst = test::randomInstance(rng);
            test::AggregatorKind kind = kinds[round % 5];
            test::DistanceKind d = round % 2 == 0 ? test::DistanceKind::Hamming : test::DistanceKind::Drastic;
            SCOPED_TRACE(std::string(cores) + " cores, " + test::aggregatorWord(kind) + " " + test::distanceWord(d) +
                         "\n" + inst.text());
            test::TempDir dir;
            test::writeFile(dir.file("in.txt"), inst.text());
            test::RunResult r = test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", test::distanceWord(d),
                                                  "-a", test::aggregatorWord(kind), "-path", solver});
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            test::Merged expected = test::merge(inst, d, kind);
            EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
            if (kind != test::AggregatorKind::Leximin && kind != test::AggregatorKind::Leximax) {
                const std::string optimum = "c The optimal value found is: " + std::to_string(expected.sum) + "\n";
                EXPECT_THAT(r.out, ::testing::HasSubstr(optimum));
            }
        }
    }
    unsetenv("CLASP_MAXSAT_CORES");
}

// The largest weight of a soft clause of a WCNF file (below the top weight
// of its header), read here independently of the solver's own scan.
uint64_t largestSoftWeight(const std::string& wcnf) {
    std::istringstream lines(test::readFile(wcnf));
    uint64_t top = 0, largest = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "p") {
            std::string format;
            uint64_t vars, clauses;
            words >> format >> vars >> clauses >> top;
        } else if (!first.empty() && first != "c") {
            uint64_t weight = std::stoull(first);
            if (weight < top && weight > largest) largest = weight;
        }
    }
    return largest;
}

// psum with power 8 on small Hamming instances with variable weights up to
// 4: soft weights up to about 28^8, far beyond clasp's 2^31 - 1.  The shipped
// solver hands them to Sat4j and says so; the merged base and optimum are
// the brute-force merging's.
TEST(RealSolver, ShippedSolverTakesWeightsBeyondClaspsBound) {
    if (test::realSolver("sat4j").empty() || test::realSolver("clasp").empty()) return;  // failed already
    const std::string solver = test::shippedSolver();
    std::mt19937 rng(2005);
    test::RandomShape shape;
    shape.maxVars = 6;
    shape.maxSources = 3;
    int beyond = 0;
    for (int round = 0; round < 30 && beyond < 3 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        if (inst.sources.size() < 2) continue;
        for (int& w : inst.variableWeights) w = 3 + (w % 2);
        SCOPED_TRACE("round " + std::to_string(round) + "\n" + inst.text());
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), inst.text());
        test::RunResult r = test::runVantrel(
            {dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "psum", "-power", "8", "-path", solver});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        test::Merged expected = test::merge(inst, test::DistanceKind::Hamming, test::AggregatorKind::Psum, 8);
        EXPECT_THAT(r.out,
                    ::testing::HasSubstr("c The optimal value found is: " + std::to_string(expected.sum) + "\n"));
        EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
        if (largestSoftWeight(dir.file("out.wcnf")) <= 2147483647u) continue;
        ++beyond;
        test::RunResult direct = test::run({solver, dir.file("out.wcnf")});
        EXPECT_THAT(direct.out, ::testing::HasSubstr("c clasp-maxsat: soft weight "));
        EXPECT_THAT(direct.out, ::testing::HasSubstr(" exceeds clasp's bound 2147483647: solved by sat4j"));
        EXPECT_THAT(direct.out, ::testing::HasSubstr("\ns OPTIMUM FOUND\n"));
    }
    EXPECT_EQ(beyond, 3);
}

}  // namespace
