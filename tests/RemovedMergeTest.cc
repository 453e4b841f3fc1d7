// Removed-set merging (-removed STRATEGY) against a brute-force twin written
// here: every interpretation of the atoms, the set of items it falsifies, the
// removed sets (no model of the constraint falsifies a proper subset), the
// optimum of each strategy among them, the merged base.  Random DIMACS
// instances (weights, empty clauses, clauses repeated across and within
// sources) and random profiles (a formula repeated in another source with
// blanks moved, a false formula), through the built program with both
// solvers; the listed counts, the distance table and -explain of a random
// interpretation (its falsified items, whether they are a removed set, its
// aggregate, its verdict); the enumeration limit; the command line's
// refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

#include "core/reading/Profile.h"
#include "tests/Oracle.h"
#include "tests/RandomProfile.h"
#include "tests/RemovedTwin.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

using test::aggregate;
using test::Clause;
using test::clauseHolds;
using test::clauseKey;
using test::counts;
using test::falsified;
using test::Twin;
using test::TwinItem;
using test::twinMerge;
using test::twinRemoved;

const char* const strategies[] = {"sigma", "card", "max", "gmax", "inclusion"};

// Counts the listing gives ("c distances c1 .. cn, ...") per listed model.
std::map<unsigned, std::vector<int64_t>> listedCounts(const std::string& out) {
    std::map<unsigned, std::vector<int64_t>> listed;
    std::istringstream lines(out);
    unsigned last = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            last = 0;
            for (int l; words >> l && l != 0;)
                if (l > 0) last |= 1u << (l - 1);
        } else if (line.rfind("c distances", 0) == 0) {
            std::istringstream ds(line.substr(12, line.find(',') - 12));
            for (int64_t v; ds >> v;) listed[last].push_back(v);
        }
    }
    return listed;
}

// One run per strategy on the input `text`, against the twin: the merged
// base of the result CNF and, for the strategies with an aggregate, the
// counts listed beside each model (card: the formulas first met in each
// source).
// -explain of `explained` (its true atoms by number) in the report: the
// falsified items, whether they are a removed set, the counts, the
// aggregate (a number), the verdict.  -entails and -consistent of atom 1
// (`first`, its name or number); gmax with both sorting encodings.
void checkStrategies(const Twin& t, const std::string& text, const char* name, bool engine, unsigned explained,
                     const std::string& first) {
    test::TempDir dir;
    test::writeFile(dir.file(name), text);
    std::string atoms;
    for (int v = 1; v <= t.N; ++v)
        if ((explained >> (v - 1)) & 1u) atoms += std::to_string(v) + " ";
    for (const char* s : strategies) {
        SCOPED_TRACE(std::string(s) + "\n" + text + "explained: " + atoms);
        std::vector<std::string> args = {name, "out",      "-removed", s,         "-models",
                                         "0",  "-explain", atoms,      "-report", "r.json"};
        const bool aggregated = std::string(s) != "inclusion";
        if (aggregated) args.insert(args.end(), {"-table", "text"});
        args.insert(args.end(), {"-entails", first, "-consistent", "!" + first});
        if (std::string(s) == "gmax" && engine) args.insert(args.end(), {"-lex-encoding", "compact"});
        if (engine)
            args.insert(args.end(), {"-solver", "builtin"});
        else
            args.insert(args.end(), {"-path", test::exactMaxSat()});
        const test::RunResult r = test::runVantrel(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::set<unsigned> expected = twinMerge(t, s);
        EXPECT_EQ(test::projectedModels(dir.file("out.cnf"), t.N), expected);
        const nlohmann::json report = nlohmann::json::parse(test::readFile(dir.file("r.json")));
        bool allTrue = true, someFalse = false;
        for (unsigned m : expected) {
            allTrue = allTrue && (m & 1u) != 0;
            someFalse = someFalse || (m & 1u) == 0;
        }
        EXPECT_EQ(report["entails"]["holds"], allTrue) << report["entails"].dump();
        EXPECT_EQ(report["consistent"]["holds"], someFalse) << report["consistent"].dump();
        const nlohmann::json e = report["explain"];
        const std::vector<bool> F = falsified(t, explained);
        EXPECT_EQ(e["falsified"].size(), (size_t)std::count(F.begin(), F.end(), true)) << e.dump();
        EXPECT_EQ(e["satisfies_constraint"], t.constraint(explained)) << e.dump();
        if (t.constraint(explained)) {
            EXPECT_EQ(e["removed_set"], twinRemoved(t, explained)) << e.dump();
            EXPECT_EQ(e["smaller"].is_null(), twinRemoved(t, explained)) << e.dump();
        }
        EXPECT_EQ(e["merged"], expected.count(explained) > 0) << e.dump();
        if (std::string(s) != "gmax" && std::string(s) != "inclusion") {
            EXPECT_EQ(e["aggregate"], aggregate(t, s, F)[0]) << e.dump();
        }
        if (std::string(s) != "card") {
            EXPECT_EQ(e["distances"].get<std::vector<int64_t>>(), test::counts(t, F)) << e.dump();
        }
        if (!aggregated) continue;
        // The table: every model of the constraint, its counts (their sum
        // for card), its aggregate but gmax's, its mark.
        const nlohmann::json table = nlohmann::json::parse(test::readFile(dir.file("r.json")))["table"];
        std::set<unsigned> rows, constraintModels;
        for (unsigned m = 0; m < (1u << t.N); ++m)
            if (t.constraint(m)) constraintModels.insert(m);
        for (const nlohmann::json& row : table["rows"]) {
            unsigned m = 0;
            for (int l : row["literals"])
                if (l > 0) m |= 1u << (l - 1);
            rows.insert(m);
            const std::vector<bool> Fm = falsified(t, m);
            const std::vector<int64_t> c = counts(t, Fm), d = row["distances"].get<std::vector<int64_t>>();
            if (std::string(s) == "card") {
                EXPECT_EQ(std::accumulate(d.begin(), d.end(), int64_t(0)), aggregate(t, s, Fm)[0]) << row.dump();
            } else {
                EXPECT_EQ(d, c) << row.dump();
            }
            if (std::string(s) != "gmax") {
                EXPECT_EQ(row["aggregate"], aggregate(t, s, Fm)[0]) << row.dump();
            }
            EXPECT_EQ(row["merged"], expected.count(m) > 0) << row.dump();
        }
        EXPECT_EQ(rows, constraintModels);
        const std::map<unsigned, std::vector<int64_t>> listed = listedCounts(r.out);
        EXPECT_EQ(listed.size(), expected.size()) << r.out;
        for (const auto& [m, c] : listed) {
            const std::vector<bool> Fm = falsified(t, m);
            if (std::string(s) != "card") {
                EXPECT_EQ(c, counts(t, Fm)) << "model " << m;
            } else {
                int64_t total = 0;
                for (int64_t v : c) total += v;
                EXPECT_EQ(total, aggregate(t, s, Fm)[0]) << "model " << m;
            }
        }
    }
}

// DIMACS: 3 or 4 variables, a constraint with a model, 1 to 3 sources of
// weight 1 to 3 whose clauses come from a small pool (so that clauses repeat,
// in another order or with a literal twice), sometimes the empty clause.
TEST(RemovedMerge, DimacsAgainstTheTwin) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 24 && !::testing::Test::HasFailure(); ++round) {
        const int N = 3 + (int)(rng() % 2);
        auto literal = [&]() { return (int)(rng() % (unsigned)N + 1) * (rng() % 2 ? 1 : -1); };
        std::vector<Clause> pool;
        for (int i = 0; i < 5; ++i) {
            Clause c;
            for (int j = 0, len = 1 + (int)(rng() % 3); j < len; ++j) c.push_back(literal());
            pool.push_back(c);
        }
        Twin t;
        t.N = N;
        std::vector<Clause> mu;
        do {
            mu.clear();
            for (int i = 0, n = (int)(rng() % 3); i < n; ++i) mu.push_back({literal(), literal()});
            t.constraint = [mu](unsigned m) {
                for (const Clause& c : mu)
                    if (!clauseHolds(c, m)) return false;
                return true;
            };
        } while (test::models(mu, N).empty());
        std::ostringstream text;
        const int n = 1 + (int)(rng() % 3);
        std::vector<std::vector<Clause>> sources((size_t)n);
        size_t clauses = mu.size();
        for (auto& src : sources) {
            for (int i = 0, len = 1 + (int)(rng() % 4); i < len; ++i) {
                Clause c = rng() % 9 == 0 ? Clause() : pool[rng() % pool.size()];
                std::shuffle(c.begin(), c.end(), rng);
                src.push_back(c);
            }
            clauses += src.size();
        }
        text << "p cnf " << N << " " << n << "\n";
        // Every variable weighs (its weight never counts here), so that all N are read.
        for (int v = 1; v <= N; ++v) text << "w " << v << " " << 1 + (int)(rng() % 3) << "\n";
        for (const Clause& c : mu) {
            for (int l : c) text << l << " ";
            text << "0\n";
        }
        for (size_t k = 0; k < sources.size(); ++k) {
            const int w = 1 + (int)(rng() % 3);
            t.weights.push_back(w);
            text << "s " << w << "\n";
            for (const Clause& c : sources[k]) {
                for (int l : c) text << l << " ";
                text << "0\n";
                t.items.push_back({k, clauseKey(c), [c](unsigned m) { return clauseHolds(c, m); }});
            }
        }
        checkStrategies(t, text.str(), "in.cnf", round % 2 == 1, (unsigned)(rng() % (1u << N)), "1");
    }
}

Minisat::InstanceNotes notesOf(const std::string& text) {
    std::vector<Minisat::ClauseSet> src;
    std::vector<int> wSrc, wVar;
    Minisat::InstanceNotes notes;
    Minisat::parse_PROFILE(text, src, wSrc, wVar, notes);
    return notes;
}

// Profiles: the random ones of the tests, each given one more source that
// repeats a formula of source 1 with blanks added and holds a false formula.
TEST(RemovedMerge, ProfilesAgainstTheTwin) {
    std::mt19937 rng(977);
    test::ProfileShape shape;
    shape.maxFormulas = 3;
    shape.jointlyConsistentSources = false;
    for (int round = 0; round < 16 && !::testing::Test::HasFailure(); ++round) {
        test::TestProfile p = test::randomProfile(rng, shape);
        const test::TestFormula repeated = p.entries[1][rng() % p.entries[1].size()];
        std::string spaced;
        for (char c : repeated.text) spaced += c == '(' ? std::string("( ") : std::string(1, c);
        p.text += "source again 2\n" + spaced + "\nfalse\n";
        p.entries.push_back(
            {{spaced, repeated.truth}, {"false", [](const std::map<std::string, bool>&) { return false; }}});
        p.sourceWeights.push_back(2);
        const std::map<std::string, int> var = test::variablesOf(notesOf(p.text));
        Twin t;
        t.N = (int)var.size();
        const std::vector<test::TestFormula> constraint = p.entries[0];
        t.constraint = [constraint, var](unsigned m) { return test::entryHolds(constraint, var, m); };
        for (size_t k = 1; k < p.entries.size(); ++k) {
            t.weights.push_back(p.sourceWeights[k - 1]);
            for (const test::TestFormula& f : p.entries[k]) {
                std::string key;
                for (char c : f.text)
                    if (!isspace((unsigned char)c)) key += c;
                t.items.push_back({k - 1, key, [f, var](unsigned m) { return test::entryHolds({f}, var, m); }});
            }
        }
        std::string first;
        for (const auto& [atom, v] : var)
            if (v == 1) first = atom;
        checkStrategies(t, p.text, "in.profile", round % 2 == 0, (unsigned)(rng() % (1u << t.N)), first);
    }
}

// Two sources that contradict each other on two atoms give 4 removed sets by
// inclusion, 2 of them optimal by max; a limit one below stops the run,
// status 3, without result file (max: not even the one of its
// optimisation), and says so; the limit itself lets it through.
TEST(RemovedMerge, EnumerationLimit) {
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), "source\np\nq\nsource\n!p\n!q\n");
    for (const auto& [s, sets] : {std::pair<const char*, int>{"inclusion", 4}, {"max", 2}}) {
        SCOPED_TRACE(s);
        const std::string below = std::to_string(sets - 1), limit = std::to_string(sets);
        const test::RunResult r = test::runVantrel({"in.profile", "out", "-removed", s, "-solver", "builtin",
                                                    "-enumeration-limit", below, "-report", "r.json"},
                                                   dir.path());
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_NE(r.err.find("More than " + below + " removed sets to enumerate"), std::string::npos) << r.err;
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));
        const nlohmann::json report = nlohmann::json::parse(test::readFile(dir.file("r.json")));
        EXPECT_FALSE(report["files"].contains("cnf")) << report.dump();
        const test::RunResult enough =
            test::runVantrel({"in.profile", "out", "-removed", s, "-solver", "builtin", "-enumeration-limit", limit,
                              "-verbose", "1", "-report", "r.json"},
                             dir.path());
        EXPECT_EQ(enough.status, 0) << enough.err;
        EXPECT_NE(enough.out.find("c enumerated: " + limit + " removed sets"), std::string::npos) << enough.out;
        EXPECT_EQ(nlohmann::json::parse(test::readFile(dir.file("r.json")))["removed_sets"], sets);
    }
}

// The command line: -removed takes no -d, -a or -within; an unknown
// strategy lists them; inclusion has no aggregate for -table; -power fits
// no strategy.
TEST(RemovedMerge, CommandLineRefusals) {
    test::TempDir dir;
    test::writeFile(dir.file("in.profile"), "source\np\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-removed", "sigma", "-d", "hamming"}, "-removed merges without -d"},
        {{"-removed", "card", "-a", "sum"}, "-removed merges without -a"},
        {{"-removed", "max", "-within", "sum"}, "-removed merges without -within"},
        {{"-removed", "best"}, "Unknown removed-set strategy: best (sigma, card, max, gmax or inclusion)"},
        {{"-removed", "inclusion", "-table", "text"}, "-table takes an aggregate: -removed inclusion has none"},
        {{"-removed", "sigma", "-power", "3"}, "The option -power does not go with -removed sigma"},
    };
    for (const auto& [words, line] : cases) {
        std::vector<std::string> args = {"in.profile", "out"};
        args.insert(args.end(), words.begin(), words.end());
        const test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 64) << line;
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    }
}

}  // namespace

namespace {

// The worked example of docs/semantics.md ("Removed sets"), read from the
// page: the merged base of each strategy as the page states it, and the
// explanation of {} it shows.
TEST(RemovedMerge, TheDocumentedExample) {
    const std::string page = test::readFile(test::sourcePath("docs/semantics.md"));
    const size_t section = page.find("### Worked example");
    ASSERT_NE(section, std::string::npos);
    const size_t open = page.find("```\n", section) + 4, close = page.find("```\n", open);
    test::TempDir dir;
    test::writeFile(dir.file("ex.profile"), page.substr(open, close - open));
    const std::vector<std::pair<const char*, std::set<std::string>>> cases = {
        {"sigma", {"p q -r"}},
        {"card", {"p -q -r", "p q -r", "-p q r", "-p -q r"}},
        {"max", {"p -q -r", "p q -r", "-p q r"}},
        {"gmax", {"p -q -r", "-p q r"}},
        {"inclusion", {"p -q -r", "p q -r", "-p q r", "-p -q r"}},
    };
    for (const auto& [s, base] : cases) {
        SCOPED_TRACE(s);
        const test::RunResult r = test::runVantrel(
            {"ex.profile", "out", "-removed", s, "-solver", "builtin", "-models", "0", "-explain", ""}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::set<std::string> listed;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("c names: ", 0) == 0) listed.insert(line.substr(9));
        EXPECT_EQ(listed, base) << r.out;
        if (std::string(s) == "sigma") {
            const size_t shown = page.find("c Explain {}", section);
            const std::string block = page.substr(shown, page.find("```", shown) - shown);
            EXPECT_NE(r.out.find(block), std::string::npos) << r.out;
        }
    }
}

}  // namespace
