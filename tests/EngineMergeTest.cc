// Merging with the program's own MaxSAT engine (-solver builtin): random
// small instances under every aggregation, both distances and both
// within-source aggregations, through the built program, against the
// brute-force oracle; the options around it.
#include <gtest/gtest.h>

#include <random>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

struct EngineRound {
    test::AggregatorKind aggregation;
    int within;  // -1: none, else a test::WithinKind
};

const EngineRound engineRounds[] = {
    {test::AggregatorKind::Sum, -1},
    {test::AggregatorKind::Max, -1},
    {test::AggregatorKind::Psum, -1},
    {test::AggregatorKind::Leximin, -1},
    {test::AggregatorKind::Leximax, -1},
    {test::AggregatorKind::Sum, (int)test::WithinKind::Sum},
    {test::AggregatorKind::Leximin, (int)test::WithinKind::Max},
};

}  // namespace

TEST(EngineMerge, EveryAggregationMatchesTheOracle) {
    std::mt19937 rng(31);
    test::TempDir dir;
    for (const EngineRound& round : engineRounds)
        for (test::DistanceKind d : {test::DistanceKind::Hamming, test::DistanceKind::Drastic})
            for (int i = 0; i < 12; ++i) {
                const test::Instance inst = test::randomInstance(rng);
                std::vector<std::string> args = {dir.file("in.txt"),
                                                 dir.file("out"),
                                                 "-d",
                                                 test::distanceWord(d),
                                                 "-a",
                                                 test::aggregatorWord(round.aggregation),
                                                 "-solver",
                                                 "builtin"};
                test::Merged expected;
                if (round.within < 0) {
                    expected = test::merge(inst, d, round.aggregation);
                } else {
                    const auto w = (test::WithinKind)round.within;
                    args.insert(args.end(), {"-within", test::withinWord(w)});
                    expected = test::mergeWithin(inst, d, w, round.aggregation);
                }
                SCOPED_TRACE(test::aggregatorWord(round.aggregation) + std::string(" ") + test::distanceWord(d) +
                             (round.within < 0 ? "" : " within") + "\n" + inst.text());
                test::writeFile(dir.file("in.txt"), inst.text());
                const test::RunResult r = test::runVantrel(args);
                ASSERT_EQ(r.status, 0) << r.out << r.err;
                EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
            }
}

TEST(EngineMerge, OptionsAroundTheEngine) {
    test::TempDir dir;
    const std::string input = test::sourcePath("examples/council.profile");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* line;
    } cases[] = {
        // First: the usage errors after it leave its files alone.
        {"listing and report",
         {"-a", "max", "-solver", "builtin", "-models", "0", "-report", dir.file("r.json")},
         0,
         "c Number of merged models: 5\n"},
        {"another word", {"-a", "sum", "-solver", "clasp"}, 64, "c The value of -solver must be builtin: clasp\n"},
        {"with -path",
         {"-a", "sum", "-solver", "builtin", "-path", test::exactMaxSat()},
         64,
         "c The options -path and -solver name two solvers: give one\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {input, dir.file("out"), "-d", "hamming"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::RunResult r = test::runVantrel(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.line), std::string::npos) << r.out << r.err;
    }
    // The report names the engine as the solver, with its costs and bounds;
    // OUT.opt holds the costs, as any solver's.
    const std::string report = test::readFile(dir.file("r.json"));
    EXPECT_NE(report.find("\"solver\": \"builtin\""), std::string::npos) << report;
    EXPECT_NE(report.find("\"lower_bound\": 2"), std::string::npos) << report;
    const std::string costs = test::readFile(dir.file("out.opt"));
    EXPECT_EQ(costs.substr(costs.rfind('\n', costs.size() - 2) + 1), "2\n");
}
