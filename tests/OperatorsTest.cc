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

// A value of option `o` that the instance above takes: its default, or for
// the options that depend on the source weights (total 3) one that fits.
std::string validValue(OperatorOptionId o) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    if (o == optionQuota) return "2";
    if (o == optionOwa) return "2,1,0";
    return option.words.empty() ? std::to_string(option.byDefault) : option.words[(size_t)option.byDefault];
}

TEST(OperatorTable, EveryOptionGoesWithTheOperatorsThatTakeItOnly) {
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), instance);
    for (const Operator& op : operators())
        for (int o = 0; o < nbOperatorOptions; ++o) {
            const OperatorOptionId id = (OperatorOptionId)o;
            const OperatorOption& option = operatorOptions()[(size_t)o];
            const bool word = !option.words.empty();
            const std::string byDefault = validValue(id);
            SCOPED_TRACE(std::string(op.name) + " " + option.word);
            auto run = [&](const std::string& value) {
                std::vector<std::string> args = {dir.file("in.cnf"),
                                                 dir.file("out"),
                                                 "-d",
                                                 op.onlyDistance ? op.onlyDistance : "hamming",
                                                 "-a",
                                                 op.name};
                // The other options that the operator requires.
                for (OperatorOptionId other : op.options)
                    if (other != id && operatorOptions()[(size_t)other].required)
                        args.insert(args.end(), {operatorOptions()[(size_t)other].word, validValue(other)});
                args.insert(args.end(), {option.word, value, "-report", dir.file("r.json")});
                return test::runVantrel(args);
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
            const std::string recorded = option.isList ? "[" : word ? "\"" + byDefault + "\"" : byDefault;
            EXPECT_NE(test::readFile(dir.file("r.json")).find("\"" + std::string(option.reportKey) + "\": " + recorded),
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
                OperatorSettings settings;
                settings.list[optionOwa] = {3, 2, 1};
                InProcessMerge merger({distance, op.name, within}, N, settings);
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
