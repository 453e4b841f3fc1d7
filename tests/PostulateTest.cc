// The postulate mode: the literature's known results on unweighted Hamming
// distance (a checker that finds a violation of a proven postulate is
// wrong), and every counterexample it prints re-checked from its text alone:
// each profile parsed, merged again by the brute-force oracle (model-based
// or DA²), its printed merged base compared, and the postulate's violation
// shown on those merged bases; each printed profile read back by the program
// itself, which merges it to the same models; then the command line's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "core/merging/PostulateProfiles.h"
#include "core/reading/Profile.h"
#include "tests/Oracle.h"
#include "tests/RemovedTwin.h"
#include "tests/Support.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;

// The names the run must print one verdict for. With the count check in the table test, a missing
// or an extra name shows up.
const char* const postulates[] = {"IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC6", "IC7", "IC8", "Maj", "Arb"};

// A block of a counterexample: "# profile LABEL" with its profile and the
// printed merged base, or "# formula LABEL" with its clauses.
struct Block {
    std::string label;
    bool profile = false;
    test::Instance inst;      // the profile (a formula: its clauses as the integrity constraint)
    std::set<unsigned> base;  // as printed
    std::string text;         // the profile's lines as printed
};

// The blocks keep their printed order, and recheck relies on it: it picks each profile or formula
// by position, not by label.
struct Verdict {
    bool holds = false;
    std::vector<Block> blocks;
};

// Strips spaces only. A string with nothing but spaces gives npos for both searches, so it is
// answered as "" before substr could throw on it.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The models of a disjunction of conjunctions over atoms a, b, ...:
// "(a & !b) | c".
std::set<unsigned> termModels(const std::string& f, int N) {
    std::set<unsigned> models;
    std::istringstream terms(f);
    for (std::string term; std::getline(terms, term, '|');) {
        unsigned fixed = 0, value = 0;
        std::istringstream lits(term);
        for (std::string lit; std::getline(lits, lit, '&');) {
            lit = trim(lit);
            lit.erase(std::remove(lit.begin(), lit.end(), '('), lit.end());
            lit.erase(std::remove(lit.begin(), lit.end(), ')'), lit.end());
            lit = trim(lit);
            const bool negative = lit[0] == '!';
            const unsigned bit = 1u << (lit[negative ? 1 : 0] - 'a');
            fixed |= bit;
            value |= negative ? 0 : bit;
        }
        for (unsigned i = 0; i < (1u << N); ++i)
            if ((i & fixed) == value) models.insert(i);
    }
    return models;
}

// "a | !b", "false" (the empty clause), "true" (no clause), or a
// disjunction of conjunctions (a constraint given by its models), added as
// the clauses that exclude each interpretation outside it.
void addFormula(const std::string& line, test::Clauses& into, int N) {
    const std::string f = trim(line);
    if (f == "true") return;
    if (f.find('&') != std::string::npos) {
        const std::set<unsigned> models = termModels(f, N);
        for (unsigned i = 0; i < (1u << N); ++i) {
            if (models.count(i)) continue;
            std::vector<int> clause;
            for (int v = 1; v <= N; ++v) clause.push_back((i >> (v - 1)) & 1 ? -v : v);
            into.push_back(clause);
        }
        return;
    }
    std::vector<int> clause;
    if (f != "false") {
        std::istringstream parts(f);
        for (std::string lit; std::getline(parts, lit, '|');) {
            lit = trim(lit);
            const bool negative = lit[0] == '!';
            const int v = lit[negative ? 1 : 0] - 'a' + 1;
            clause.push_back(negative ? -v : v);
        }
    }
    into.push_back(clause);
}

// "{a, c} {}" or "none".
std::set<unsigned> parseSet(const std::string& text) {
    std::set<unsigned> s;
    if (text == "none") return s;
    // The mask is built between braces and stored at the closing one, so "{a, c} {}" gives {5, 0}.
    // The empty interpretation 0 is a model, unlike "none", which leaves the set without any.
    unsigned m = 0;
    for (char c : text) {
        if (c == '{') m = 0;
        if (c >= 'a' && c <= 'z') m |= 1u << (c - 'a');
        if (c == '}') s.insert(m);
    }
    return s;
}

// The verdict lines and counterexamples of a run, by postulate.
std::map<std::string, Verdict> parse(const std::string& out) {
    std::map<std::string, Verdict> verdicts;
    std::istringstream lines(out);
    Verdict* current = nullptr;
    test::Clauses* formulas = nullptr;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (second == "holds" || second == "fails") {
            current = &verdicts[first];
            current->holds = second == "holds";
            continue;
        }
        if (current == nullptr) continue;
        Block* b = current->blocks.empty() ? nullptr : &current->blocks.back();
        if (line.rfind("# profile ", 0) == 0 || line.rfind("# formula ", 0) == 0) {
            current->blocks.emplace_back();
            b = &current->blocks.back();
            b->profile = line[2] == 'p';
            b->label = line.substr(10);
            formulas = &b->inst.integrity;
        } else if (line.rfind("# merged base: ", 0) == 0 && b != nullptr) {
            b->base = parseSet(line.substr(15));
            continue;
        }
        if (b != nullptr && line[0] != '#') b->text += line + "\n";
        if (first == "atoms" && b != nullptr) {
            std::istringstream atoms(line.substr(5));
            for (std::string a; atoms >> a;) ++b->inst.N;
            b->inst.variableWeights.assign((size_t)b->inst.N, 1);
        } else if (first == "constraint" && b != nullptr) {
            formulas = &b->inst.integrity;
        } else if (first == "source" && b != nullptr) {
            std::string weight;  // after the name
            words >> weight;
            b->inst.sources.emplace_back();
            b->inst.sourceWeights.push_back(weight.empty() ? 1 : std::stoi(weight));
            formulas = &b->inst.sources.back();
        } else if (line.rfind("  ", 0) == 0 && formulas != nullptr) {
            addFormula(line, *formulas, b->inst.N);
        }
    }
    return verdicts;
}

struct Operator {
    DistanceKind d;
    AggregatorKind a;
    const char* within;  // null: model-based
    // A removed-set strategy, in place of the three above (each clause an item).
    const char* removed = nullptr;

    std::vector<std::string> mergingWords() const {
        if (removed != nullptr) return {"-removed", removed};
        std::vector<std::string> v = {"-d", test::distanceWord(d), "-a", test::aggregatorWord(a)};
        if (within != nullptr) v.insert(v.end(), {"-within", within});
        return v;
    }
    std::vector<std::string> args() const {
        std::vector<std::string> v = {"-postulates"};
        for (const std::string& w : mergingWords()) v.push_back(w);
        return v;
    }
    // Weights are multiplicities for Maj: not for max, nor for card and
    // inclusion, which read no weight.
    bool weightsRepeat() const {
        if (removed != nullptr) return std::string(removed) == "sigma" || std::string(removed) == "gmax";
        return a != AggregatorKind::Max;
    }
    std::set<unsigned> merge(const test::Instance& inst) const {
        if (test::models(inst.integrity, inst.N).empty()) return {};
        if (removed != nullptr) return test::twinMerge(test::twinOf(inst), removed);
        if (within == nullptr) return test::merge(inst, d, a).base;
        return test::mergeWithin(inst, d, std::string(within) == "sum" ? test::WithinKind::Sum : test::WithinKind::Max,
                                 a)
            .base;
    }
};

using Set = std::set<unsigned>;
// Formulas are handled as sets of models, so this intersection is their conjunction.
Set both(const Set& x, const Set& y) {
    Set r;
    for (unsigned m : x)
        if (y.count(m)) r.insert(m);
    return r;
}
Set setOf(const std::vector<unsigned>& v) { return Set(v.begin(), v.end()); }
// Entailment as inclusion of model sets. The empty set entails everything, so a check that x does
// not entail y also shows that x has a model.
bool entails(const Set& x, const Set& y) { return both(x, y) == x; }
Set modelsOf(const test::Clauses& cls, int N) { return setOf(test::models(cls, N)); }

// The source model sets of a profile, sorted: equal for equivalent profiles.
std::vector<Set> sourceModels(const test::Instance& inst) {
    std::vector<Set> s;
    for (const test::Clauses& src : inst.sources) s.push_back(modelsOf(src, inst.N));
    // Sorting drops the order of the sources but keeps duplicates, so two profiles compare equal
    // as multisets of model sets, however their clauses are written.
    std::sort(s.begin(), s.end());
    return s;
}

// Putting two clause lists together is their conjunction. The order matters to the IC7 and IC8
// check, which compares the result clause by clause.
test::Clauses joined(const test::Clauses& x, const test::Clauses& y) {
    test::Clauses r = x;
    r.insert(r.end(), y.begin(), y.end());
    return r;
}

// Re-checks the counterexample of `name` from its blocks alone.
void recheck(const std::string& name, const std::vector<Block>& blocks, const Operator& op) {
    SCOPED_TRACE(name);
    for (const Block& b : blocks)
        if (b.profile) {
            EXPECT_EQ(op.merge(b.inst), b.base) << "the printed merged base of " << b.label;
        }
    auto block = [&](size_t i) -> const Block& { return blocks.at(i); };
    const int N = block(0).inst.N;
    const Set D1 = block(0).base, mu = modelsOf(block(0).inst.integrity, N);
    if (name == "IC0") {
        EXPECT_FALSE(entails(D1, mu));
    } else if (name == "IC1") {
        EXPECT_FALSE(mu.empty());
        EXPECT_TRUE(D1.empty());
    } else if (name == "IC2") {
        Set agreed = mu;
        for (const test::Clauses& s : block(0).inst.sources) agreed = both(agreed, modelsOf(s, N));
        EXPECT_FALSE(agreed.empty());
        EXPECT_NE(D1, agreed);
    } else if (name == "IC3") {
        EXPECT_EQ(modelsOf(block(1).inst.integrity, N), mu);
        EXPECT_EQ(sourceModels(block(1).inst), sourceModels(block(0).inst));
        EXPECT_NE(block(1).base, D1);
    } else if (name == "IC4") {
        const test::Instance& k = block(0).inst;
        ASSERT_EQ(k.sources.size(), 2u);
        const Set k1 = modelsOf(k.sources[0], N), k2 = modelsOf(k.sources[1], N);
        EXPECT_FALSE(k1.empty() || k2.empty());
        EXPECT_TRUE(entails(k1, mu) && entails(k2, mu));
        EXPECT_NE(both(D1, k1).empty(), both(D1, k2).empty());
    } else if (name == "IC5" || name == "IC6") {
        const test::Instance &e1 = block(0).inst, &e2 = block(1).inst, &e12 = block(2).inst;
        std::vector<test::Clauses> expected = e1.sources;
        expected.insert(expected.end(), e2.sources.begin(), e2.sources.end());
        EXPECT_EQ(e12.sources, expected);
        EXPECT_EQ(e2.integrity, e1.integrity);
        EXPECT_EQ(e12.integrity, e1.integrity);
        const Set D12 = both(D1, block(1).base);
        if (name == "IC5") {
            EXPECT_FALSE(entails(D12, block(2).base));
        }
        if (name == "IC6") {
            EXPECT_FALSE(D12.empty());
            EXPECT_FALSE(entails(block(2).base, D12));
        }
    } else if (name == "IC7" || name == "IC8") {
        ASSERT_FALSE(block(1).profile);
        const test::Clauses& mu2 = block(1).inst.integrity;
        EXPECT_EQ(block(2).inst.integrity, joined(block(0).inst.integrity, mu2));
        EXPECT_EQ(block(2).inst.sources, block(0).inst.sources);
        const Set kept = both(D1, modelsOf(mu2, N));
        if (name == "IC7") {
            EXPECT_FALSE(entails(kept, block(2).base));
        }
        if (name == "IC8") {
            EXPECT_FALSE(kept.empty());
            EXPECT_FALSE(entails(block(2).base, kept));
        }
    } else if (name == "Maj") {
        // No n up to the one shown: each E1+E2^n merged again here.
        const test::Instance &e1 = block(0).inst, &e2 = block(1).inst;
        const std::string& label = block(2).label;
        const int top = std::stoi(label.substr(label.find('^') + 1));
        for (int n = 1; n <= top; ++n) {
            test::Instance en = e1;
            for (size_t k = 0; k < e2.sources.size(); ++k) {
                en.sources.push_back(e2.sources[k]);
                en.sourceWeights.push_back(n);
            }
            if (!op.weightsRepeat()) {  // n copies where weights are no multiplicities
                en = e1;
                for (int c = 0; c < n; ++c)
                    for (const test::Clauses& s : e2.sources) {
                        en.sources.push_back(s);
                        en.sourceWeights.push_back(1);
                    }
            }
            EXPECT_FALSE(entails(op.merge(en), block(1).base)) << "n = " << n;
        }
    } else if (name == "Arb") {
        const Set m1 = mu, m2 = modelsOf(block(1).inst.integrity, N);
        Set x, either = m1;
        either.insert(m2.begin(), m2.end());
        for (unsigned i : either)
            if (m1.count(i) != m2.count(i)) x.insert(i);
        EXPECT_EQ(modelsOf(block(2).inst.integrity, N), x);
        EXPECT_EQ(modelsOf(block(3).inst.integrity, N), either);
        const test::Clauses pair[] = {block(0).inst.sources.at(0), block(1).inst.sources.at(0)};
        EXPECT_EQ(block(2).inst.sources, std::vector<test::Clauses>(pair, pair + 2));
        EXPECT_EQ(block(3).inst.sources, std::vector<test::Clauses>(pair, pair + 2));
        EXPECT_FALSE(entails(m1, m2) || entails(m2, m1));
        EXPECT_EQ(block(0).base, block(1).base);
        EXPECT_EQ(block(2).base, x);
        EXPECT_NE(block(3).base, block(0).base);
    } else {
        ADD_FAILURE() << "unknown postulate";
    }
}

// A printed profile read back by the program itself (a profile file, merged
// with the exact test solver, -models 0): it reads, and lists the printed
// merged base; an empty one is an integrity constraint without model.
void readBack(const Block& b, const Operator& op) {
    SCOPED_TRACE(b.label + "\n" + b.text);
    test::TempDir dir;
    test::writeFile(dir.file("p.profile"), b.text);
    std::vector<std::string> args = {"p.profile", "out"};
    for (const std::string& w : op.mergingWords()) args.push_back(w);
    args.insert(args.end(), {"-path", test::exactMaxSat(), "-models", "0"});
    const test::RunResult r = test::runVantrel(args, dir.path());
    if (b.base.empty()) {
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("integrity constraint"), std::string::npos) << r.err;
        return;
    }
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Set listed;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("v ", 0) != 0) continue;
        unsigned m = 0;
        std::istringstream lits(line.substr(2));
        for (int l; lits >> l && l != 0;)
            if (l > 0) m |= 1u << (l - 1);
        listed.insert(m);
    }
    EXPECT_EQ(listed, b.base);
}

struct KnownRow {
    Operator op;
    std::vector<std::string> extra;  // options after the operator
    // A postulate in neither list may go either way, as Maj and Arb do for "hamming max"; if it
    // fails, its counterexample is still re-checked.
    std::vector<std::string> holds;  // postulates proven for the operator
    std::vector<std::string> fails;  // violations the checker must find
    std::string name;
};
// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const KnownRow& row, std::ostream* os) { *os << row.name; }

// Must stay above knownRows: objects at namespace scope in one source file are initialized in
// order of definition, and the table copies this list.
const std::vector<std::string> ic0to8 = {"IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC6", "IC7", "IC8"};
// Takes v by value, so the shared lists passed in are not changed.
std::vector<std::string> plus(std::vector<std::string> v, const std::vector<std::string>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Max at the defaults (its IC6 counterexample must be found there); sum and
// leximax on half as many profiles, which keeps the suite quick under the
// sanitizers.
const KnownRow knownRows[] = {
    {{DistanceKind::Hamming, AggregatorKind::Sum, nullptr},
     {"-count", "100"},
     plus(ic0to8, {"Maj"}),
     {},
     "hamming sum"},
    // On four atoms the sum fails Arb: constraints given by their models.
    {{DistanceKind::Hamming, AggregatorKind::Sum, nullptr},
     {"-count", "100", "-atoms", "4"},
     plus(ic0to8, {"Maj"}),
     {"Arb"},
     "hamming sum on four atoms"},
    {{DistanceKind::Hamming, AggregatorKind::Leximax, nullptr},
     {"-count", "100"},
     plus(ic0to8, {"Arb"}),
     {"Maj"},
     "hamming leximax"},
    {{DistanceKind::Hamming, AggregatorKind::Max, nullptr},
     {},
     {"IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC7", "IC8"},
     {"IC6"},
     "hamming max"},
    // DA² operators: rewriting a source changes its items (IC3), on fewer
    // profiles.
    {{DistanceKind::Hamming, AggregatorKind::Sum, "sum"},
     {"-count", "40", "-seed", "7"},
     {"IC0", "IC1"},
     {"IC3"},
     "hamming sum within sum"},
    {{DistanceKind::Drastic, AggregatorKind::Leximin, "max"},
     {"-count", "40", "-atoms", "2"},
     {"IC0", "IC1"},
     {},
     "drastic leximin within max"},
    // Removed sets, each clause an item: syntax counts (IC3).  A count of
    // falsified clauses per source is a score that sigma adds and gmax
    // sorts as any distance: IC5 to IC8 hold, and Maj for sigma; card
    // counts a clause in several sources once, which breaks IC5, IC6 and
    // Maj.  max and inclusion select ⊆-minimal sets: a removed set under mu
    // stays one under mu & mu2 (IC7), not the converse (IC8 fails for
    // inclusion).
    {{DistanceKind::Hamming, AggregatorKind::Sum, nullptr, "sigma"},
     {},
     {"IC0", "IC1", "IC2", "IC5", "IC6", "IC7", "IC8", "Maj"},
     {"IC3", "IC4"},
     "removed sigma"},
    {{DistanceKind::Hamming, AggregatorKind::Sum, nullptr, "card"},
     {},
     {"IC0", "IC1", "IC2", "IC7", "IC8"},
     {"IC3", "IC4", "IC5", "IC6", "Maj"},
     "removed card"},
    {{DistanceKind::Hamming, AggregatorKind::Max, nullptr, "max"},
     {},
     {"IC0", "IC1", "IC2", "IC7"},
     {"IC3", "IC4", "IC6", "Maj"},
     "removed max"},
    {{DistanceKind::Hamming, AggregatorKind::Leximax, nullptr, "gmax"},
     {},
     {"IC0", "IC1", "IC2", "IC5", "IC6", "IC7", "IC8"},
     {"IC3", "IC4", "Maj"},
     "removed gmax"},
    {{DistanceKind::Hamming, AggregatorKind::Sum, nullptr, "inclusion"},
     {},
     {"IC0", "IC1", "IC2", "IC7"},
     {"IC3", "IC6", "IC8", "Maj", "Arb"},
     "removed inclusion"},
};

class PostulateKnown : public ::testing::TestWithParam<KnownRow> {};

// Every line is a verdict or a counterexample's; the proven postulates hold,
// the violations of the row are found, and every printed counterexample
// stands when re-checked.
TEST_P(PostulateKnown, HoldsWhereProvenAndEveryCounterexampleStands) {
    const KnownRow& row = GetParam();
    test::RunResult r = test::runVantrel(plus(row.op.args(), row.extra));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, Verdict> verdicts = parse(r.out);
    ASSERT_EQ(verdicts.size(), 11u) << r.out;
    for (const char* p : postulates) EXPECT_EQ(verdicts.count(p), 1u) << p;
    for (const std::string& p : row.holds) EXPECT_TRUE(verdicts[p].holds) << p << "\n" << r.out;
    for (const std::string& p : row.fails) EXPECT_FALSE(verdicts[p].holds) << p << "\n" << r.out;
    for (const auto& [name, v] : verdicts) {
        if (v.holds) {
            EXPECT_TRUE(v.blocks.empty()) << name;
            continue;
        }
        ASSERT_FALSE(v.blocks.empty()) << name;
        recheck(name, v.blocks, row.op);
        for (const Block& b : v.blocks)
            if (b.profile) readBack(b, row.op);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PostulateKnown, ::testing::ValuesIn(knownRows), test::ByName());

// The text of a counterexample's profile: the constraint always has its
// block ("true" for none), and one given by its models is written as a
// short formula of them, not as the clauses excluding every other
// interpretation.
TEST(PostulateText, TheConstraintIsShownAndAShortFormulaOfItsModels) {
    using Minisat::modelsFormula;
    EXPECT_EQ(Minisat::profileText(Minisat::SmallProfile{{}, {{{1}}, {{-2}}}, {1, 2}}, 2),
              "atoms a b\nconstraint\n  true\nsource s1\n  a\nsource s2 2\n  !b\n");
    EXPECT_EQ(Minisat::profileText(Minisat::SmallProfile{{}, {{{1}}}, {}}, 2, true),
              "atoms a b\nconstraint\n  true\nsource s1\n  a\n");
    const struct {
        Minisat::ModelSet models;
        const char* text;
    } rows[] = {
        {0, "  false\n"},
        {0xFFFF, "  true\n"},
        {1u << 5, "  a & !b & c & !d\n"},                                              // {a, c}
        {(1u << 2) | (1u << 15), "  (!a & b & !c & !d) | (a & b & c & d)\n"},          // {b}, {a, b, c, d}
        {0xFFFF & ~3u, "  b | c | d\n"},                                               // all but {} and {a}
        {0xFFFF & ~((1u << 1) | (1u << 6)), "  !a | b | c | d\n  a | !b | !c | d\n"},  // all but {a}, {b, c}
        {0x00FF, "  !d\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(modelsFormula(row.models, 4), row.text) << row.models;
    // Every set of models over three atoms, read back by the profile reader:
    // the same models.
    for (unsigned set = 0; set < 256; ++set) {
        const std::string text = "atoms a b c\nconstraint\n" + modelsFormula(set, 3) + "source\n  a\n";
        std::vector<Minisat::ClauseSet> src;
        std::vector<int> wSrc, wVar;
        Minisat::InstanceNotes notes;
        Minisat::parse_PROFILE(text, src, wSrc, wVar, notes);
        unsigned read = 0;
        for (unsigned i = 0; i < 8; ++i) {
            const std::vector<bool> truth = {false, (i & 1) != 0, (i & 2) != 0, (i & 4) != 0};
            bool all = true;
            for (const Minisat::WrittenFormula& f : notes.formulas[0]) all = all && Minisat::evaluate(f.formula, truth);
            read |= (unsigned)all << i;
        }
        EXPECT_EQ(read, set) << text;
    }
}

TEST(PostulateMode, LinesAndSeeds) {
    const std::vector<std::string> args = {"-postulates", "-a", "sum", "-d", "drastic", "-count", "5", "-atoms", "2"};
    test::RunResult r = test::runVantrel(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Searching from position 0 and expecting 0 tests for a prefix. It ends before the number of
    // met premises, which the test leaves open.
    EXPECT_EQ(
        r.out.rfind("IC0 holds on 5 profiles\nIC1 holds on 5 profiles\nIC2 holds on 5 profiles (premise met on ", 0),
        0u)
        << r.out;
    // The same seed, the same output; the default seed is 0.
    EXPECT_EQ(test::runVantrel(plus(args, {"-seed", "0"})).out, r.out);
}

// args follow -postulates on the command line; line is the first line of the error output with its
// newline.
struct ErrorRow {
    std::vector<std::string> args;
    std::string line;
    std::string name;
};
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

const ErrorRow errorRows[] = {
    {{"-a", "sum"}, "c The option -d is required\n", "no distance"},
    {{"-d", "hamming"}, "c The option -a is required\n", "no aggregation"},
    {{"-d", "hamming", "-a", "avg"},
     "c Unknown aggregator: avg (sum, max, psum, leximin, leximax, quota or owa)\n",
     "unknown aggregation"},
    {{"-d", "hamming", "-a", "sum", "-within", "min"}, "c Unknown within-source aggregation: min\n", "unknown within"},
    {{"-d", "hamming", "-a", "sum", "-count", "0"},
     "c The value of -count must be a number of profiles from 1 to 1000000: 0\n",
     "count 0"},
    {{"-d", "hamming", "-a", "sum", "-atoms", "7"},
     "c The value of -atoms must be a number of atoms from 1 to 6: 7\n",
     "atoms 7"},
    {{"-d", "hamming", "-a", "sum", "-seed", "-1"},
     "c The value of -seed must be an integer from 0 to 4294967295: -1\n",
     "negative seed"},
    {{"-d", "hamming", "-a", "sum", "-path", "x"}, "c Unknown option of -postulates: -path\n", "merging option"},
    {{"-d", "hamming", "-a", "sum", "-count"}, "c The option -count needs a value\n", "missing value"},
    {{"-removed", "sigma", "-a", "sum"}, "c -removed merges without -a\n", "removed with an aggregation"},
    {{"-removed", "sigma", "-within", "sum"}, "c -removed merges without -within\n", "removed within"},
    {{"-removed", "least"},
     "c Unknown removed-set strategy: least (sigma, card, max, gmax or inclusion)\n",
     "unknown removed strategy"},
};

class PostulateCommandLine : public ::testing::TestWithParam<ErrorRow> {};

TEST_P(PostulateCommandLine, IsAUsageError) {
    test::RunResult r = test::runVantrel(plus({"-postulates"}, GetParam().args));
    EXPECT_EQ(r.status, 64);
    // Nothing may reach standard output, so a rejected command line leaves no partial verdicts.
    EXPECT_EQ(r.out, "");
    // Compares the whole error output, so a second complaint or a missing help hint fails as well.
    EXPECT_EQ(r.err, GetParam().line + "c see vantrel --help\n");
}

INSTANTIATE_TEST_SUITE_P(Table, PostulateCommandLine, ::testing::ValuesIn(errorRows), test::ByName());

}  // namespace
