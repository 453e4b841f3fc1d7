// DA² merging (-within sum|max) against the brute-force DA² merging of the
// oracle (every interpretation, every item's models): random small instances
// whose sources may contradict themselves, through the built program for both
// distances, both within-source aggregations and every aggregation, with the
// listed distances; formula items (several clauses) through the frame itself;
// profiles, whose items are their formula lines, against the oracle over the
// formulas' truth tables written in the test; one item per source against
// the model-based operator; the refusal of an item without model.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorPsum.h"
#include "core/encoding/AgregatorSum.h"
#include "core/encoding/MergingWithin.h"
#include "core/reading/Profile.h"
#include "tests/Oracle.h"
#include "tests/RandomProfile.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;
using test::WithinKind;

const AggregatorKind everyAggregation[] = {AggregatorKind::Sum, AggregatorKind::Max, AggregatorKind::Psum,
                                           AggregatorKind::Leximin, AggregatorKind::Leximax};

// A listed model ("v" line) with the distances of the line after it.
struct Listed {
    unsigned model = 0;
    std::vector<int64_t> distances;
};

std::vector<Listed> listing(const std::string& out) {
    std::vector<Listed> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            listed.emplace_back();
            for (int l; words >> l && l != 0;)
                if (l > 0) listed.back().model |= 1u << (l - 1);
        } else if (line.rfind("c distances", 0) == 0 && !listed.empty()) {
            std::string field = line.substr(12, line.find(',') - 12);
            std::istringstream ds(field);
            for (int64_t v; ds >> v;) listed.back().distances.push_back(v);
        }
    }
    return listed;
}

int64_t printedOptimum(const std::string& out) {
    const std::string tag = "c The optimal value found is: ";
    size_t at = out.find(tag);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + tag.size()));
}

// One run of the program with -within on `inst`, checked against the oracle:
// the merged base, the optimum (sum, max, psum), and the distances listed
// beside each merged model.
void checkRun(const test::Instance& inst, DistanceKind d, WithinKind w, AggregatorKind a) {
    SCOPED_TRACE(std::string(test::distanceWord(d)) + " within " + test::withinWord(w) + " " + test::aggregatorWord(a) +
                 "\n" + inst.text());
    test::Merged expected = test::mergeWithin(inst, d, w, a);
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), inst.text());
    test::RunResult r = test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", test::distanceWord(d), "-a",
                                          test::aggregatorWord(a), "-within", test::withinWord(w), "-path",
                                          test::exactMaxSat(), "-models", "0"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), inst.N), expected.base);
    if (a == AggregatorKind::Sum || a == AggregatorKind::Max || a == AggregatorKind::Psum) {
        EXPECT_EQ(printedOptimum(r.out), expected.sum);
    }
    if (inst.N == 0) return;
    std::vector<Listed> listed = listing(r.out);
    EXPECT_EQ(listed.size(), expected.base.size());
    for (const Listed& m : listed) {
        std::vector<int64_t> distances;
        for (size_t k = 0; k < inst.sources.size(); ++k)
            distances.push_back(test::withinDistance(inst, d, w, m.model, k));
        EXPECT_EQ(m.distances, distances) << "model " << m.model;
    }
}

struct WithinRow {
    DistanceKind d;
    WithinKind w;
    unsigned seed;
    std::string name;
};
void PrintTo(const WithinRow& row, std::ostream* os) { *os << row.name; }

const WithinRow withinRows[] = {
    {DistanceKind::Hamming, WithinKind::Sum, 301, "hamming within sum"},
    {DistanceKind::Hamming, WithinKind::Max, 302, "hamming within max"},
    {DistanceKind::Drastic, WithinKind::Sum, 303, "drastic within sum"},
    {DistanceKind::Drastic, WithinKind::Max, 304, "drastic within max"},
};

class WithinMergeRandom : public ::testing::TestWithParam<WithinRow> {};

// Sources of up to 4 clauses that may contradict each other, variable
// weights 0..3, every aggregation on each instance.
TEST_P(WithinMergeRandom, MatchesTheOracle) {
    const WithinRow& p = GetParam();
    std::mt19937 rng(p.seed);
    test::RandomShape shape;
    shape.maxVars = 4;
    shape.maxSources = 3;
    shape.maxClauses = 4;
    shape.maxVarWeight = 3;
    shape.consistentSources = false;
    for (int round = 0; round < 8 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        for (AggregatorKind a : everyAggregation) checkRun(inst, p.d, p.w, a);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WithinMergeRandom, ::testing::ValuesIn(withinRows), test::ByName());

// A source whose clauses contradict each other is merged like any other, and
// the listing and the report give the within-aggregated distances.
TEST(WithinMerge, SourceContradictingItselfIsMerged) {
    test::TempDir dir;
    // Source 1: x1, -x1, x2; source 2: -x2, x3.  Within sum the distances are
    // 1 + [not x2] and [x2] + [not x3]: the sum is 2 exactly where x3 holds.
    test::writeFile(dir.file("in.txt"), "p cnf 3 2\ns 1\n1 0\n-1 0\n2 0\ns 1\n-2 0\n3 0\n");
    test::RunResult r =
        test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum", "-within", "sum", "-path",
                          test::exactMaxSat(), "-models", "0", "-report", dir.file("r.json")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), 3), (std::set<unsigned>{4, 5, 6, 7}));
    EXPECT_NE(r.out.find("c The optimal value found is: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("c\t\twithin  : sum\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("v -1 -2 3 0\nc distances 2 0, sum 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("v 1 2 3 0\nc distances 1 1, sum 2\n"), std::string::npos) << r.out;
    nlohmann::json report = nlohmann::json::parse(test::readFile(dir.file("r.json")));
    EXPECT_EQ(report["options"]["within"], "sum");
    ASSERT_EQ(report["models"].size(), 4u);
    for (const nlohmann::json& m : report["models"]) {
        unsigned model = 0;
        for (int l : m["literals"])
            if (l > 0) model |= 1u << (l - 1);
        const bool x2 = model & 2;
        EXPECT_EQ(m["distances"], nlohmann::json({x2 ? 1 : 2, x2 ? 1 : 0})) << m.dump();
        EXPECT_EQ(m["aggregate"], 2);
    }

    // Without -within the same source has no model: refused, as before.
    r = test::runVantrel(
        {dir.file("in.txt"), dir.file("plain"), "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat()});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("source 1 has no model"), std::string::npos) << r.err;
}

// Items that cost nothing: every variable of the sources weighs 0, so every
// distance is 0 and the distance vectors have no bit, while each source
// contradicts itself.  Every model of the constraint is merged, under every
// aggregation (the lexicographic ones take a path of their own without bits).
TEST(WithinMerge, SourcesContradictingThemselvesOverFreeVariables) {
    test::Instance inst;
    inst.N = 2;
    inst.integrity = {{-2}};
    inst.sources = {{{1}, {-1}}, {{-1}, {1, 2}, {1}}};
    inst.sourceWeights = {1, 2};
    inst.variableWeights = {0, 3};
    for (DistanceKind d : {DistanceKind::Hamming, DistanceKind::Drastic})
        for (WithinKind w : {WithinKind::Sum, WithinKind::Max})
            for (AggregatorKind a : everyAggregation) checkRun(inst, d, w, a);
}

// A source of one clause: its only item is the source, and both within-source
// aggregations give the model-based operator (the oracle's, and the program's
// own run without -within).
TEST(WithinMerge, OneClausePerSourceIsTheModelBasedOperator) {
    std::mt19937 rng(401);
    for (int round = 0; round < 12 && !::testing::Test::HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng);
        for (test::Clauses& src : inst.sources) src.resize(src.empty() ? 0 : 1);
        const DistanceKind d = round % 2 ? DistanceKind::Hamming : DistanceKind::Drastic;
        const AggregatorKind a = everyAggregation[round % 5];
        SCOPED_TRACE(inst.text());
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), inst.text());
        std::vector<std::string> args = {
            dir.file("in.txt"), dir.file("plain"), "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
            test::exactMaxSat()};
        ASSERT_EQ(test::runVantrel(args).status, 0);
        const std::set<unsigned> base = test::projectedModels(dir.file("plain.cnf"), inst.N);
        EXPECT_EQ(base, test::merge(inst, d, a).base);
        for (WithinKind w : {WithinKind::Sum, WithinKind::Max}) {
            args[1] = dir.file(test::withinWord(w));
            std::vector<std::string> within = args;
            within.insert(within.end(), {"-within", test::withinWord(w)});
            ASSERT_EQ(test::runVantrel(within).status, 0);
            EXPECT_EQ(test::projectedModels(dir.file(std::string(test::withinWord(w)) + ".cnf"), inst.N), base)
                << test::withinWord(w);
        }
    }
}

// ---------------------------------------------------------------------------
// Formula items: the frame with an item layout, in the process.

Minisat::Agregator* aggregatorOf(AggregatorKind a, int N) {
    const Minisat::RunOptions options;
    switch (a) {
        case AggregatorKind::Sum:
            return new Minisat::AgregatorSum(options, N);
        case AggregatorKind::Max:
            return new Minisat::AgregatorMax(options, N);
        case AggregatorKind::Psum:
            return new Minisat::AgregatorPsum(options, N, 2);
        case AggregatorKind::Leximin:
        case AggregatorKind::Leximax:
            break;
    }
    return new Minisat::AgregatorLexico(options, N, a == AggregatorKind::Leximin);
}

// The instance read as the program reads it, merged by the DA² frame with
// `items` as the layout; the merged base of the result CNF.
std::set<unsigned> mergeItems(const test::Instance& inst, const test::Items& items, DistanceKind d, WithinKind w,
                              AggregatorKind a) {
    std::vector<Minisat::ClauseSet> sources(inst.sources.size() + 1);
    for (const std::vector<int>& c : inst.integrity) sources[0].add(0, c);
    Minisat::ItemLayout layout;
    for (size_t k = 0; k < items.size(); ++k) {
        layout.starts.emplace_back();
        for (const test::Clauses& item : items[k]) {
            layout.starts.back().push_back(sources[k + 1].size());
            for (const std::vector<int>& c : item) sources[k + 1].add(0, c);
        }
    }
    std::vector<int> ws = {0}, wv = {0};
    ws.insert(ws.end(), inst.sourceWeights.begin(), inst.sourceWeights.end());
    wv.insert(wv.end(), inst.variableWeights.begin(), inst.variableWeights.end());
    if (inst.N == 0) wv.clear();
    test::TempDir dir;
    std::unique_ptr<Minisat::Distance> distance;
    if (d == DistanceKind::Hamming)
        distance.reset(new Minisat::DistanceSum());
    else
        distance.reset(new Minisat::DistanceMax());
    std::unique_ptr<Minisat::Agregator> agg(aggregatorOf(a, inst.N));
    Minisat::MergingWithin merging(
        dir.file("out"), sources, ws, wv, test::exactMaxSat().c_str(), distance.get(),
        w == WithinKind::Sum ? Minisat::WithinAggregation::Sum : Minisat::WithinAggregation::Max, agg.get(),
        Minisat::RunOptions(), layout);
    merging.run();
    return test::projectedModels(dir.file("out.cnf"), inst.N);
}

// Each source's clauses grouped into items of 1 to 3 clauses, each item with
// a model (the items of a source may contradict each other).
test::Items randomItems(std::mt19937& rng, test::Instance& inst) {
    test::Items items(inst.sources.size());
    for (size_t k = 0; k < inst.sources.size(); ++k) {
        test::Clauses kept;
        for (size_t c = 0; c < inst.sources[k].size();) {
            size_t len = std::min<size_t>(1 + rng() % 3, inst.sources[k].size() - c);
            test::Clauses item(inst.sources[k].begin() + (long)c, inst.sources[k].begin() + (long)(c + len));
            c += len;
            if (test::models(item, inst.N).empty()) continue;
            items[k].push_back(item);
            kept.insert(kept.end(), item.begin(), item.end());
        }
        inst.sources[k] = kept;
    }
    return items;
}

TEST(WithinMergeItems, FormulaItemsMatchTheOracle) {
    std::mt19937 rng(501);
    test::RandomShape shape;
    shape.maxVars = 4;
    shape.maxSources = 3;
    shape.maxClauses = 5;
    shape.consistentSources = false;
    for (int round = 0; round < 16 && !::testing::Test::HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        test::Items items = randomItems(rng, inst);
        const DistanceKind d = round % 2 ? DistanceKind::Hamming : DistanceKind::Drastic;
        const WithinKind w = round % 4 < 2 ? WithinKind::Sum : WithinKind::Max;
        const AggregatorKind a = everyAggregation[round % 5];
        SCOPED_TRACE(std::string(test::withinWord(w)) + " " + test::aggregatorWord(a) + "\n" + inst.text());
        EXPECT_EQ(mergeItems(inst, items, d, w, a), test::mergeWithin(inst, d, w, a, 2, items).base);
    }
}

// A source given as one formula item is the model-based source.
TEST(WithinMergeItems, OneFormulaPerSourceIsTheModelBasedOperator) {
    std::mt19937 rng(502);
    for (int round = 0; round < 16 && !::testing::Test::HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng);
        test::Items items;
        for (const test::Clauses& src : inst.sources) {
            items.emplace_back();
            if (!src.empty()) items.back().push_back(src);
        }
        const DistanceKind d = round % 2 ? DistanceKind::Hamming : DistanceKind::Drastic;
        const AggregatorKind a = everyAggregation[round % 5];
        SCOPED_TRACE(std::string(test::aggregatorWord(a)) + "\n" + inst.text());
        const std::set<unsigned> expected = test::merge(inst, d, a).base;
        EXPECT_EQ(mergeItems(inst, items, d, WithinKind::Sum, a), expected);
        EXPECT_EQ(mergeItems(inst, items, d, WithinKind::Max, a), expected);
    }
}

// ---------------------------------------------------------------------------
// Profiles: each formula line of a source is one item

// The reader's notes of a profile, for the numbering of its atoms.
Minisat::InstanceNotes notesOf(const std::string& text) {
    std::vector<Minisat::ClauseSet> src;
    std::vector<int> wSrc, wVar;
    Minisat::InstanceNotes notes;
    Minisat::parse_PROFILE(text, src, wSrc, wVar, notes);
    return notes;
}

// One run of the program with -within on the profile `p`, against the
// oracle over the truth tables of its formulas: the merged base listed over
// the atoms alone (no auxiliary in a "v" line, in the count or in the
// report), the optimum, and the within-aggregated distances of each listed
// model, on standard output and in the report.
void checkProfileRun(const test::TestProfile& p, DistanceKind d, WithinKind w, AggregatorKind a) {
    SCOPED_TRACE(std::string(test::distanceWord(d)) + " within " + test::withinWord(w) + " " + test::aggregatorWord(a) +
                 "\n" + p.text);
    const std::map<std::string, int> var = test::variablesOf(notesOf(p.text));
    const test::Instance inst = test::oracleInstance(p, var);
    const test::Items items = test::formulaItems(p, var);
    const test::Merged expected = test::mergeWithin(inst, d, w, a, 2, items);
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), p.text);
    test::RunResult r =
        test::runVantrel({"in.profile", "out", "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-within",
                          test::withinWord(w), "-path", test::exactMaxSat(), "-models", "0", "-report", "r.json"},
                         dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    if (a == AggregatorKind::Sum || a == AggregatorKind::Max || a == AggregatorKind::Psum) {
        EXPECT_EQ(printedOptimum(r.out), expected.sum);
    }
    std::set<unsigned> base;
    for (const Listed& m : listing(r.out)) {
        EXPECT_TRUE(m.model < (1u << inst.N)) << "an auxiliary listed: " << m.model;
        base.insert(m.model);
        std::vector<int64_t> distances;
        for (size_t k = 0; k < inst.sources.size(); ++k)
            distances.push_back(test::withinDistance(inst, d, w, m.model, k, items));
        EXPECT_EQ(m.distances, distances) << "model " << m.model;
    }
    EXPECT_EQ(base, expected.base);
    EXPECT_NE(r.out.find("c Number of merged models: " + std::to_string(expected.base.size()) + "\n"),
              std::string::npos);
    const nlohmann::json report = nlohmann::json::parse(test::readFile(dir.file("r.json")));
    ASSERT_EQ(report["models"].size(), expected.base.size());
    for (const nlohmann::json& m : report["models"]) {
        ASSERT_EQ(m["literals"].size(), (size_t)inst.N) << m.dump();
        unsigned model = 0;
        for (int l : m["literals"])
            if (l > 0) model |= 1u << (l - 1);
        std::vector<int64_t> distances;
        for (size_t k = 0; k < inst.sources.size(); ++k)
            distances.push_back(test::withinDistance(inst, d, w, model, k, items));
        EXPECT_EQ(m["distances"], nlohmann::json(distances)) << m.dump();
    }
}

class WithinMergeProfile : public ::testing::TestWithParam<WithinRow> {};

// Sources of one to three formulas, each with a model, that may contradict
// each other; most formulas are no clause, so that their items carry
// auxiliaries.  Every aggregation on each profile.
TEST_P(WithinMergeProfile, MatchesTheOracleOverTheFormulas) {
    const WithinRow& row = GetParam();
    std::mt19937 rng(row.seed + 300);
    test::ProfileShape shape;
    shape.maxFormulas = 3;
    shape.jointlyConsistentSources = false;
    for (int round = 0; round < 5 && !HasFailure(); ++round) {
        const test::TestProfile p = test::randomProfile(rng, shape);
        for (AggregatorKind a : everyAggregation) checkProfileRun(p, row.d, row.w, a);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WithinMergeProfile, ::testing::ValuesIn(withinRows), test::ByName());

// A profile whose sources are one formula each: both within-source
// aggregations give the program's own run without -within, and the oracle's
// model-based merging.
TEST(WithinMergeProfile, OneFormulaPerSourceIsTheModelBasedOperator) {
    std::mt19937 rng(611);
    test::ProfileShape shape;
    shape.maxFormulas = 1;
    test::TempDir dir;
    for (int round = 0; round < 10 && !::testing::Test::HasFailure(); ++round) {
        const test::TestProfile p = test::randomProfile(rng, shape);
        const DistanceKind d = round % 2 ? DistanceKind::Hamming : DistanceKind::Drastic;
        const AggregatorKind a = everyAggregation[round % 5];
        SCOPED_TRACE(std::string(test::distanceWord(d)) + " " + test::aggregatorWord(a) + "\n" + p.text);
        const std::map<std::string, int> var = test::variablesOf(notesOf(p.text));
        const int N = (int)var.size();
        test::writeFile(dir.file("in.profile"), p.text);
        std::vector<std::string> args = {
            "in.profile",       "plain", "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
            test::exactMaxSat()};
        ASSERT_EQ(test::runVantrel(args, dir.path()).status, 0);
        const std::set<unsigned> base = test::projectedModels(dir.file("plain.cnf"), N);
        EXPECT_EQ(base, test::merge(test::oracleInstance(p, var), d, a).base);
        for (WithinKind w : {WithinKind::Sum, WithinKind::Max}) {
            std::vector<std::string> within = args;
            within[1] = test::withinWord(w);
            within.insert(within.end(), {"-within", test::withinWord(w)});
            test::RunResult r = test::runVantrel(within, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(test::projectedModels(dir.file(std::string(test::withinWord(w)) + ".cnf"), N), base)
                << test::withinWord(w);
        }
    }
}

// ---------------------------------------------------------------------------
// Items without model

TEST(WithinMerge, ItemWithoutModelIsRefusedBeforeAnyFile) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 2 2\ns 1\n1 0\ns 2\n2 0\n-1 0\n0\n1 2 0\n");
    for (const char* w : {"sum", "max"}) {
        test::RunResult r = test::runVantrel({dir.file("in.txt"), dir.file("out"), "-d", "hamming", "-a", "sum",
                                              "-within", w, "-path", test::exactMaxSat()});
        EXPECT_EQ(r.status, 3) << w;
        EXPECT_EQ(r.err, "c ERROR! Source 2, clause 3 has no model: an item without model has no distance\n") << w;
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
    }

    // A formula item without model, though each of its clauses has one.
    test::Instance inst;
    inst.N = 2;
    inst.sources = {{{1}, {-1}, {2}}};
    inst.sourceWeights = {1};
    inst.variableWeights = {1, 1};
    test::Items items = {{{{2}}, {{1}, {-1}}}};
    test::RunResult r =
        test::inChild([&] { mergeItems(inst, items, DistanceKind::Hamming, WithinKind::Sum, AggregatorKind::Sum); });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "c ERROR! Source 1, item 2 has no model: an item without model has no distance\n");
}

// A formula line without model is refused by its source's name (or number),
// its rank in the source and its line, before any file is written, whether
// its item is one clause or several, with auxiliaries or not.
TEST(WithinMerge, ProfileFormulaWithoutModelIsRefusedByName) {
    struct Case {
        const char* profile;
        const char* item;
    };
    const Case cases[] = {
        {"atoms a b\nconstraint\n  a | b\nsource alice\n  a\nsource bob 2\n  b -> a\n  a & !a  # never\n",
         "Source bob, formula 2 (line 8)"},
        {"source\n  a | b\nsource\n  false\n  a\n", "Source 2, formula 1 (line 4)"},
        {"source s\n  (a <-> b)\n  ((a <-> b) &\n   (a <-> !b))\n", "Source s, formula 2 (line 3)"},
    };
    for (const Case& c : cases)
        for (const char* w : {"sum", "max"}) {
            SCOPED_TRACE(std::string(w) + "\n" + c.profile);
            test::TempDir dir;
            test::writeFile(dir.file("in.profile"), c.profile);
            test::RunResult r = test::runVantrel(
                {"in.profile", "out", "-d", "hamming", "-a", "sum", "-within", w, "-path", test::exactMaxSat()},
                dir.path());
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err,
                      std::string("c ERROR! ") + c.item + " has no model: an item without model has no distance\n");
            EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
            EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
        }
}

}  // namespace
