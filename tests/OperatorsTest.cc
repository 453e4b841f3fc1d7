// The operator table (core/encoding/Operators.h) against what its entries
// claim: every operator option of the table is read by the command line and
// refused with the operators that do not take it, and an operator whose
// weights are multiplicities merges a source of weight n as n copies of it
// (the postulate checker's Maj counts on it).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/encoding/Operators.h"
#include "core/merging/InProcessMerge.h"
#include "tests/Support.h"

namespace {

using namespace Minisat;

const char* const instance = "p cnf 3 2\n-1 -2 0\ns 1\n1 0\n2 3 0\ns 2\n-3 0\n";

TEST(OperatorTable, EveryOptionGoesWithTheOperatorsThatTakeItOnly) {
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), instance);
    for (const Operator& op : operators())
        for (int o = 0; o < nbOperatorOptions; ++o) {
            const OperatorOptionId id = (OperatorOptionId)o;
            const OperatorOption& option = operatorOptions()[(size_t)o];
            const bool word = !option.words.empty();
            const std::string byDefault =
                word ? option.words[(size_t)option.byDefault] : std::to_string(option.byDefault);
            SCOPED_TRACE(std::string(op.name) + " " + option.word);
            auto run = [&](const std::string& value) {
                return test::runVantrel({dir.file("in.cnf"), dir.file("out"), "-d", "hamming", "-a", op.name,
                                         option.word, value, "-report", dir.file("r.json")});
            };
            test::RunResult r = run(byDefault);
            if (!op.takes(id)) {
                EXPECT_EQ(r.status, 64);
                EXPECT_EQ(r.err, std::string("c The option ") + option.word + " goes with " +
                                     operatorsTaking(id, "-a ") + " only, not -a " + op.name +
                                     "\nc see vantrel --help\n");
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.err;
            // The value given is the one the report records.
            EXPECT_NE(
                test::readFile(dir.file("r.json"))
                    .find("\"" + std::string(option.reportKey) + "\": " + (word ? "\"" + byDefault + "\"" : byDefault)),
                std::string::npos);
            const std::string outside = word ? "none" : std::to_string(option.highest + 1);
            r = run(outside);
            EXPECT_EQ(r.status, 64);
            EXPECT_EQ(r.err, optionValueRefusal(id, outside) + "\nc see vantrel --help\n");
        }
}

// A random clause over atoms 1..N: one to N distinct atoms, random signs.
SmallClause randomClause(std::mt19937& rng, int N) {
    SmallClause c;
    for (int v = 1; v <= N; ++v)
        if (rng() % 2 == 0) c.push_back(rng() % 2 == 0 ? v : -v);
    if (c.empty()) c.push_back(1 + (int)(rng() % (unsigned)N));
    return c;
}

// One to `most` random clauses that have a model together (a source or a
// constraint without model ends the run).
SmallCnf randomCnf(std::mt19937& rng, int N, int most) {
    SmallCnf cnf;
    while (cnf.empty() || modelsOf(cnf, N) == 0) {
        cnf.assign(1 + rng() % (unsigned)most, SmallClause());
        for (SmallClause& c : cnf) c = randomClause(rng, N);
    }
    return cnf;
}

TEST(OperatorTable, WeightsThatRepeatMergeAsCopies) {
    constexpr int N = 3;
    for (const Operator& op : operators()) {
        if (!op.weightsRepeat) continue;
        for (const char* distance : {"hamming", "drastic"})
            for (const char* within : {(const char*)nullptr, "sum"}) {
                SCOPED_TRACE(std::string(op.name) + " " + distance + (within ? " within sum" : ""));
                InProcessMerge merger({distance, op.name, within}, N);
                std::mt19937 rng(7);
                for (int round = 0; round < 30; ++round) {
                    SmallProfile weighted, copied;
                    weighted.constraint = copied.constraint = rng() % 3 == 0 ? SmallCnf() : randomCnf(rng, N, 2);
                    const SmallCnf repeated = randomCnf(rng, N, 3), other = randomCnf(rng, N, 3);
                    const int n = 2 + (int)(rng() % 2);
                    weighted.sources = {repeated, other};
                    weighted.weights = {n, 1};
                    copied.sources.assign((size_t)n, repeated);
                    copied.sources.push_back(other);
                    EXPECT_EQ(merger.merge(weighted), merger.merge(copied)) << "round " << round;
                }
            }
    }
}

}  // namespace
