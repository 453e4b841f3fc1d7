// The quota and OWA aggregations end to end: random small instances in both
// formats (weighted sources, weight-0 atoms, ties) run through the built
// program, against a brute-force twin written here from the definitions;
// OWA's special cases against the program's own sum, max and leximax; the
// quota at the total weight; and the usage errors of -quota and -owa.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/reading/Profile.h"
#include "tests/Oracle.h"
#include "tests/RandomProfile.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

using test::DistanceKind;

// The twin's merged base and its least aggregate.
struct Twin {
    std::set<unsigned> base;
    int64_t optimum = 0;
};

int64_t totalWeight(const test::Instance& inst) {
    int64_t total = 0;
    for (int w : inst.sourceWeights) total += w;
    return total;
}

std::vector<int64_t> distancesOf(const test::Instance& inst, DistanceKind d, unsigned i) {
    std::vector<int64_t> ds;
    for (size_t k = 0; k < inst.sources.size(); ++k) ds.push_back(test::distanceToSource(inst, d, i, k));
    return ds;
}

// The ordered weighted average: every distance written out as often as its
// source weighs, the largest first, weighed by `w`.
int64_t owaOf(const std::vector<int64_t>& ds, const std::vector<int>& weights, const std::vector<long long>& w) {
    std::vector<int64_t> all;
    for (size_t k = 0; k < ds.size(); ++k)
        for (int c = 0; c < weights[k]; ++c) all.push_back(ds[k]);
    std::sort(all.rbegin(), all.rend());
    int64_t value = 0;
    for (size_t j = 0; j < all.size(); ++j) value += w[j] * all[j];
    return value;
}

Twin owaTwin(const test::Instance& inst, DistanceKind d, const std::vector<long long>& w) {
    Twin t;
    bool first = true;
    for (unsigned i : test::models(inst.integrity, inst.N)) {
        const int64_t a = owaOf(distancesOf(inst, d, i), inst.sourceWeights, w);
        if (first || a < t.optimum) t.base.clear(), t.optimum = a;
        if (first || a == t.optimum) t.base.insert(i);
        first = false;
    }
    return t;
}

// The models of the constraint whose satisfied sources weigh K or more,
// optimum 0; when there is none, every model, optimum 1.  A source is
// satisfied at drastic distance 0: by a model of it, up to the atoms of
// weight 0.
Twin quotaTwin(const test::Instance& inst, int64_t K) {
    Twin t;
    const std::vector<unsigned> mu = test::models(inst.integrity, inst.N);
    for (unsigned i : mu) {
        int64_t satisfied = 0;
        for (size_t k = 0; k < inst.sources.size(); ++k)
            if (test::distanceToSource(inst, DistanceKind::Drastic, i, k) == 0) satisfied += inst.sourceWeights[k];
        if (satisfied >= K) t.base.insert(i);
    }
    if (t.base.empty()) t.base = std::set<unsigned>(mu.begin(), mu.end()), t.optimum = 1;
    return t;
}

std::string listText(const std::vector<long long>& w) {
    std::string text;
    for (long long x : w) text += (text.empty() ? "" : ",") + std::to_string(x);
    return text;
}

// The optimum the program printed, -1 when it printed none.
int64_t printedOptimum(const std::string& out) {
    const std::string tag = "c The optimal value found is: ";
    const size_t at = out.find(tag);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + tag.size()));
}

// One run on `input` (its name tells the format) with the solver of the
// tests or the built-in engine: the merged base of the result CNF, the
// optimum printed, and every listed model's aggregate in the report, all
// against the twin; `aggregate(i)` is the twin's aggregate of model i.
void checkRun(const std::string& dir, const std::string& input, int N, std::vector<std::string> operatorArgs,
              bool engine, const Twin& expected, const std::function<int64_t(unsigned)>& aggregate) {
    std::vector<std::string> args = {input, "out"};
    args.insert(args.end(), operatorArgs.begin(), operatorArgs.end());
    if (engine)
        args.insert(args.end(), {"-solver", "builtin"});
    else
        args.insert(args.end(), {"-path", test::exactMaxSat()});
    args.insert(args.end(), {"-models", "0", "-report", "r.json"});
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const test::RunResult r = test::runVantrel(args, dir);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(printedOptimum(r.out), expected.optimum);
    EXPECT_EQ(test::projectedModels(dir + "/out.cnf", N), expected.base);
    const nlohmann::json report = nlohmann::json::parse(test::readFile(dir + "/r.json"));
    ASSERT_EQ(report["models"].size(), expected.base.size());
    for (const nlohmann::json& m : report["models"]) {
        unsigned model = 0;
        for (int l : m["literals"])
            if (l > 0) model |= 1u << (l - 1);
        EXPECT_EQ(m["aggregate"].get<int64_t>(), aggregate(model)) << m.dump();
    }
}

// A random list of OWA weights, one per unit of source weight: small
// entries, often equal (ties) and sometimes 0.
std::vector<long long> randomOwa(std::mt19937& rng, int64_t total) {
    std::vector<long long> w;
    for (int64_t j = 0; j < total; ++j) w.push_back(std::uniform_int_distribution<int>(0, 3)(rng));
    return w;
}

struct SeedRow {
    unsigned seed;
    std::string name;
};
void PrintTo(const SeedRow& row, std::ostream* os) { *os << row.name; }
const SeedRow seedRows[] = {{11, "seed 11"}, {12, "seed 12"}, {13, "seed 13"}};

class QuotaOwaRandom : public ::testing::TestWithParam<SeedRow> {};

// DIMACS instances: up to 5 atoms of weights 0 to 4, up to 4 sources of
// weights 1 to 3; quota at a random K and at the total weight, OWA with
// random weights under both distances.
TEST_P(QuotaOwaRandom, DimacsMatchesTheTwin) {
    std::mt19937 rng(GetParam().seed);
    test::RandomShape shape;
    shape.maxVars = 5;
    test::TempDir dir;
    for (int round = 0; round < 12 && !HasFailure(); ++round) {
        const test::Instance inst = test::randomInstance(rng, shape);
        if (inst.sources.empty()) continue;
        SCOPED_TRACE(inst.text());
        test::writeFile(dir.file("in.cnf"), inst.text());
        const int64_t total = totalWeight(inst);
        const bool engine = round % 2 == 1;
        for (int64_t K : {std::uniform_int_distribution<int64_t>(1, total)(rng), total}) {
            const Twin t = quotaTwin(inst, K);
            checkRun(dir.path(), "in.cnf", inst.N, {"-d", "drastic", "-a", "quota", "-quota", std::to_string(K)},
                     engine, t, [&](unsigned) { return t.optimum; });
        }
        for (DistanceKind d : {DistanceKind::Hamming, DistanceKind::Drastic}) {
            const std::vector<long long> w = randomOwa(rng, total);
            // Both sorting stages, by turns.
            checkRun(dir.path(), "in.cnf", inst.N,
                     {"-d", test::distanceWord(d), "-a", "owa", "-owa", listText(w), "-lex-encoding",
                      round % 3 == 0 ? "compact" : "pairwise"},
                     engine, owaTwin(inst, d, w),
                     [&](unsigned i) { return owaOf(distancesOf(inst, d, i), inst.sourceWeights, w); });
        }
    }
}

Minisat::InstanceNotes notesOf(const std::string& text) {
    std::vector<Minisat::ClauseSet> src;
    std::vector<int> wSrc, wVar;
    Minisat::InstanceNotes notes;
    Minisat::parse_PROFILE(text, src, wSrc, wVar, notes);
    return notes;
}

// Profiles: formulas of any shape, their twin over their truth tables.
TEST_P(QuotaOwaRandom, ProfilesMatchTheTwin) {
    std::mt19937 rng(GetParam().seed + 100);
    test::TempDir dir;
    for (int round = 0; round < 6 && !HasFailure(); ++round) {
        const test::TestProfile p = test::randomProfile(rng);
        SCOPED_TRACE(p.text);
        const std::map<std::string, int> var = test::variablesOf(notesOf(p.text));
        const test::Instance inst = test::oracleInstance(p, var);
        test::writeFile(dir.file("in.profile"), p.text);
        const int64_t total = totalWeight(inst);
        const int64_t K = std::uniform_int_distribution<int64_t>(1, total)(rng);
        const Twin q = quotaTwin(inst, K);
        checkRun(dir.path(), "in.profile", inst.N, {"-d", "drastic", "-a", "quota", "-quota", std::to_string(K)},
                 round % 2 == 0, q, [&](unsigned) { return q.optimum; });
        const DistanceKind d = round % 2 ? DistanceKind::Drastic : DistanceKind::Hamming;
        const std::vector<long long> w = randomOwa(rng, total);
        checkRun(dir.path(), "in.profile", inst.N, {"-d", test::distanceWord(d), "-a", "owa", "-owa", listText(w)},
                 round % 2 == 1, owaTwin(inst, d, w),
                 [&](unsigned i) { return owaOf(distancesOf(inst, d, i), inst.sourceWeights, w); });
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, QuotaOwaRandom, ::testing::ValuesIn(seedRows), test::ByName());

// The merged base of a run of the program, over variables 1..N.
std::set<unsigned> mergedBy(const test::TempDir& dir, int N, std::vector<std::string> operatorArgs) {
    std::vector<std::string> args = {"in.cnf", "out"};
    args.insert(args.end(), operatorArgs.begin(), operatorArgs.end());
    args.insert(args.end(), {"-path", test::exactMaxSat()});
    const test::RunResult r = test::runVantrel(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return test::projectedModels(dir.file("out.cnf"), N);
}

// OWA's special cases, each against another aggregation of the program:
// all weights 1 is the sum; (1, 0, ..., 0) the max when every source weighs
// 1; W_j = B^(m-j), B above the largest distance, the leximax (the weighted
// sum of the sorted vector read as digits in base B).
TEST(QuotaOwa, OwaSpecialCasesAreSumMaxAndLeximax) {
    std::mt19937 rng(5);
    test::RandomShape shape;
    shape.maxVars = 4;
    test::TempDir dir;
    for (int round = 0; round < 24 && !::testing::Test::HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        if (inst.sources.empty() || inst.N == 0) continue;
        const DistanceKind d = round % 2 ? DistanceKind::Drastic : DistanceKind::Hamming;
        const bool unitWeights = round % 3 == 0;
        if (unitWeights) inst.sourceWeights.assign(inst.sources.size(), 1);
        SCOPED_TRACE(std::string(test::distanceWord(d)) + "\n" + inst.text());
        test::writeFile(dir.file("in.cnf"), inst.text());
        const int64_t m = totalWeight(inst);
        const std::string dist = test::distanceWord(d);
        EXPECT_EQ(mergedBy(dir, inst.N, {"-d", dist, "-a", "owa", "-owa", listText(std::vector<long long>(m, 1))}),
                  mergedBy(dir, inst.N, {"-d", dist, "-a", "sum"}))
            << "sum";
        if (unitWeights) {
            std::vector<long long> first((size_t)m, 0);
            first[0] = 1;
            EXPECT_EQ(mergedBy(dir, inst.N, {"-d", dist, "-a", "owa", "-owa", listText(first)}),
                      mergedBy(dir, inst.N, {"-d", dist, "-a", "max"}))
                << "max";
        }
        int64_t B = 1;
        for (int v = 1; v <= inst.N; ++v) B += d == DistanceKind::Hamming ? inst.variableWeights[v - 1] : 0;
        if (d == DistanceKind::Drastic)
            B += *std::max_element(inst.variableWeights.begin(), inst.variableWeights.end());
        std::vector<long long> powers((size_t)m, 1);
        for (int64_t j = m - 2; j >= 0; --j) powers[(size_t)j] = powers[(size_t)j + 1] * B;
        EXPECT_EQ(mergedBy(dir, inst.N, {"-d", dist, "-a", "owa", "-owa", listText(powers)}),
                  mergedBy(dir, inst.N, {"-d", dist, "-a", "leximax"}))
            << "leximax, base " << B;
    }
}

// The quota at the total weight: the models of the constraint and of every
// source when they share one, else every model of the constraint (up to the
// atoms of weight 0); written out here on hand-made cases.
TEST(QuotaOwa, QuotaAtTheTotalWeight) {
    struct Row {
        const char* name;
        const char* text;
        std::set<unsigned> base;
    };
    const Row rows[] = {
        {"sources agree", "p cnf 2 2\ns 1\n1 0\ns 2\n1 2 0\n", {0b01, 0b11}},
        {"sources disagree", "p cnf 2 2\nw 2 1\ns 1\n1 0\ns 1\n-1 0\n", {0b00, 0b01, 0b10, 0b11}},
        {"constraint keeps", "p cnf 2 2\n-2 0\ns 2\n1 0\ns 1\n-1 0\n", {0b00, 0b01}},
        // Atom 2 weighs 0: {1} satisfies both sources up to atom 2, {} not
        // the second.
        {"weight-0 atom", "p cnf 2 2\n-2 0\nw 2 0\ns 1\n2 0\ns 1\n1 0\n", {0b01}},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(dir.file("in.cnf"), row.text);
        int64_t total = 0;
        for (const char* at = row.text; (at = strstr(at, "\ns ")) != nullptr; ++at) total += atoi(at + 3);
        EXPECT_EQ(mergedBy(dir, 2, {"-d", "drastic", "-a", "quota", "-quota", std::to_string(total)}), row.base);
    }
}

// OWA weights whose weighted sum of the distances could reach 2^62: refused
// with status 3 before any file is written.
TEST(QuotaOwa, TooHeavyOwaWeightsAreRefusedBeforeAnyFile) {
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), "p cnf 2 2\ns 1\n1 0\ns 1\n2 0\n");
    for (const char* w : {"4611686018427387903,0", "2305843009213693952,2305843009213693952"}) {
        SCOPED_TRACE(w);
        const test::RunResult r = test::runVantrel(
            {"in.cnf", "out", "-d", "hamming", "-a", "owa", "-owa", w, "-path", test::exactMaxSat()}, dir.path());
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("c ERROR! The ordered weighted sum of the distances can reach 2^62 or more"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }
}

// The options' errors: one line naming the problem, status 64, no result.
TEST(QuotaOwa, OptionErrors) {
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    const Row rows[] = {
        {{"-d", "drastic", "-a", "quota"}, "c The option -quota is required with -a quota\n"},
        {{"-d", "hamming", "-a", "owa"}, "c The option -owa is required with -a owa\n"},
        {{"-d", "hamming", "-a", "quota", "-quota", "1"}, "c -a quota takes -d drastic only, not -d hamming\n"},
        {{"-d", "drastic", "-a", "quota", "-quota", "4"},
         "c The quota 4 of -quota passes the total source weight 3: it must be from 1 to 3\n"},
        {{"-d", "drastic", "-a", "quota", "-quota", "0"},
         "c The value of -quota must be an integer from 1 to 4611686018427387903: 0\n"},
        {{"-d", "hamming", "-a", "owa", "-owa", "1,1"},
         "c The option -owa gives 2 weights, the sources weigh 3: it needs one weight per unit of source weight\n"},
        {{"-d", "hamming", "-a", "owa", "-owa", "1,,1"},
         "c The value of -owa must be a comma-separated list of integers from 0 to 4611686018427387903: 1,,1\n"},
        {{"-d", "hamming", "-a", "owa", "-owa", "1,-1,1"},
         "c The value of -owa must be a comma-separated list of integers from 0 to 4611686018427387903: 1,-1,1\n"},
        {{"-d", "hamming", "-a", "sum", "-owa", "1,1,1"}, "c The option -owa goes with -a owa only, not -a sum\n"},
        {{"-d", "drastic", "-a", "max", "-quota", "1"}, "c The option -quota goes with -a quota only, not -a max\n"},
        {{"-d", "hamming", "-a", "owa", "-owa", "4611686018427387904,0,0"},
         "c The value of -owa must be a comma-separated list of integers from 0 to 4611686018427387903: "
         "4611686018427387904,0,0\n"},
        {{"-revise", "satoh", "-owa", "1,1,1"}, "c The option -owa goes with merging, not with -revise\n"},
    };
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), "p cnf 2 2\ns 1\n1 0\ns 2\n2 0\n");
    for (const Row& row : rows) {
        std::vector<std::string> args = {"in.cnf", "out"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.insert(args.end(), {"-path", test::exactMaxSat()});
        SCOPED_TRACE(row.message);
        const test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, row.message + "c see vantrel --help\n");
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }
}

}  // namespace

namespace {

// The postulate mode's output before the line of `postulate` (all of it
// when there is none).
std::string before(const std::string& out, const std::string& postulate) {
    const size_t at = out.find("\n" + postulate + " ");
    return at == std::string::npos ? out : out.substr(0, at + 1);
}

// The postulate checker on OWA's special cases gives the verdicts and
// counterexamples of the operator they are, line for line: all weights 1
// the sum's whole output, (1, 0, ...) max's up to Maj (where max writes
// E2^n out and OWA weighs it n); and on quota the verdicts of its
// definition: IC2 fails below the total weight (a model of μ meeting the
// quota need not satisfy every source), IC0, IC1, IC3 and IC7 hold.
TEST(QuotaOwa, PostulateCheckerOnSpecialCasesAndQuota) {
    for (const char* d : {"hamming", "drastic"}) {
        SCOPED_TRACE(d);
        const test::RunResult sum = test::runVantrel({"-postulates", "-d", d, "-a", "sum", "-count", "60"});
        const test::RunResult owa =
            test::runVantrel({"-postulates", "-d", d, "-a", "owa", "-owa", "1", "-count", "60"});
        ASSERT_EQ(sum.status, 0) << sum.err;
        ASSERT_EQ(owa.status, 0) << owa.err;
        EXPECT_EQ(owa.out, sum.out);
        const test::RunResult max = test::runVantrel({"-postulates", "-d", d, "-a", "max", "-count", "60"});
        const test::RunResult first =
            test::runVantrel({"-postulates", "-d", d, "-a", "owa", "-owa", "1,0", "-count", "60"});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(before(first.out, "Maj"), before(max.out, "Maj"));
        EXPECT_NE(first.out.find("\nIC8 "), std::string::npos);
    }
    for (const char* K : {"1", "2"}) {
        SCOPED_TRACE(K);
        const test::RunResult r =
            test::runVantrel({"-postulates", "-d", "drastic", "-a", "quota", "-quota", K, "-count", "100"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* p : {"IC0", "IC1", "IC3", "IC7"})
            EXPECT_NE(r.out.find(std::string(p) + " holds on 100 profiles"), std::string::npos) << p << "\n" << r.out;
        EXPECT_NE(r.out.find("\nIC2 fails\n"), std::string::npos) << r.out;
    }
}

}  // namespace

namespace {

// -explain in each operator's own terms, on the example of
// docs/semantics.md: the satisfied sources against the quota, the sorted
// distances with the weights of their places.
TEST(QuotaOwa, ExplainInTheOperatorsTerms) {
    const char* const profile =
        "atoms a b c\nconstraint\n  !(b & c)\nsource K1\n  a & b\nsource K2\n  a & c\nsource K3\n  !a\n";
    struct Row {
        std::vector<std::string> args;
        const char* atoms;
        std::string lines;
    };
    const Row rows[] = {
        {{"-d", "drastic", "-a", "quota", "-quota", "1"},
         "a",
         "c   quota: 1, optimum 0\nc   satisfied sources: none (weight 0, quota 1): not met\n"
         "c   verdict: not merged, 1 above the optimum\n"},
        {{"-d", "drastic", "-a", "quota", "-quota", "2"},
         "a b",
         "c   quota: 1, optimum 1\nc   satisfied sources: K1 (weight 1, quota 2): not met\nc   verdict: merged\n"},
        {{"-d", "drastic", "-a", "quota", "-quota", "1"},
         "",
         "c   quota: 0, optimum 0\nc   satisfied sources: K3 (weight 1, quota 1): met\nc   verdict: merged\n"},
        {{"-d", "hamming", "-a", "owa", "-owa", "9,3,1"},
         "b",
         "c   owa: 21, optimum 12\nc   sorted distances weighed: 9*2 + 3*1 + 1*0\n"
         "c   verdict: not merged, 9 above the optimum\n"},
    };
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), profile);
    for (const Row& row : rows) {
        std::vector<std::string> args = {"in.profile", "out"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        args.insert(args.end(), {"-solver", "builtin", "-explain", row.atoms});
        SCOPED_TRACE(row.args[3] + " " + row.atoms);
        const test::RunResult r = test::runVantrel(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(row.lines), std::string::npos) << r.out;
    }
}

}  // namespace

namespace {

// The interpretations of "{} {a} {a, b}" as masks over `atoms` (bit i for
// atoms[i]).
std::set<unsigned> masksOf(const std::string& text, const std::vector<std::string>& atoms) {
    std::set<unsigned> masks;
    size_t at = 0;
    while ((at = text.find('{', at)) != std::string::npos) {
        const size_t end = text.find('}', at);
        std::istringstream names(text.substr(at + 1, end - at - 1));
        unsigned m = 0;
        for (std::string name; std::getline(names, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            const size_t i = (size_t)(std::find(atoms.begin(), atoms.end(), name) - atoms.begin());
            if (i < atoms.size()) m |= 1u << i;
        }
        masks.insert(m);
        at = end;
    }
    return masks;
}

// Every profile of every counterexample the postulate checker prints for
// quota (the default majority) and owa, merged again by the program from
// its printed text with the quota or weights of its total weight: the
// merged base the checker printed.
TEST(QuotaOwa, PostulateCounterexamplesReadBack) {
    struct Row {
        std::vector<std::string> args;
        bool quota;  // else owa with the list below
        std::vector<long long> owa;
    };
    const Row rows[] = {
        {{"-d", "drastic", "-a", "quota"}, true, {}},
        {{"-d", "hamming", "-a", "owa", "-owa", "1,0"}, false, {1, 0}},
        {{"-d", "drastic", "-a", "owa", "-owa", "0,1"}, false, {0, 1}},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        std::vector<std::string> args = {"-postulates"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const test::RunResult r = test::runVantrel(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string text;
        std::vector<std::string> atoms;
        int64_t total = 0, blocks = 0;
        bool inBlock = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("# profile ", 0) == 0) {
                inBlock = true, text.clear(), atoms.clear(), total = 0;
                continue;
            }
            if (!inBlock) continue;
            if (line.rfind("# merged base: ", 0) != 0) {
                text += line + "\n";
                std::istringstream words(line);
                std::string word;
                words >> word;
                if (word == "atoms")
                    for (std::string a; words >> a;) atoms.push_back(a);
                if (word == "source") {
                    std::string name, weight;
                    words >> name >> weight;
                    total += weight.empty() ? 1 : std::stoll(weight);
                }
                continue;
            }
            inBlock = false;
            ++blocks;
            SCOPED_TRACE(text);
            test::writeFile(dir.file("p.profile"), text);
            std::vector<std::string> run = {"p.profile", "out", row.args[0], row.args[1], row.args[2], row.args[3]};
            if (row.quota) {
                run.insert(run.end(), {"-quota", std::to_string(total / 2 + 1)});
            } else {
                std::vector<long long> w;
                for (int64_t j = 0; j < total; ++j) w.push_back(row.owa[std::min((size_t)j, row.owa.size() - 1)]);
                run.insert(run.end(), {"-owa", listText(w)});
            }
            run.insert(run.end(), {"-path", test::exactMaxSat(), "-models", "0"});
            const test::RunResult merged = test::runVantrel(run, dir.path());
            ASSERT_EQ(merged.status, 0) << merged.err;
            std::set<unsigned> listed;
            std::istringstream out(merged.out);
            for (std::string v; std::getline(out, v);) {
                if (v.rfind("v ", 0) != 0) continue;
                unsigned m = 0;
                std::istringstream lits(v.substr(2));
                for (int l; lits >> l && l != 0;)
                    if (l > 0) m |= 1u << (l - 1);
                listed.insert(m);
            }
            EXPECT_EQ(listed, masksOf(line.substr(15), atoms));
        }
        EXPECT_GT(blocks, 0) << r.out;
    }
}

}  // namespace
