// The questions answered after a merging run: the distance table (-table,
// -table-limit), the explanation of one interpretation (-explain), and
// entailment and consistency of formulas (-entails, -consistent), read from
// the JSON report and checked against a brute-force merging (tests/Oracle.h)
// and formulas evaluated here, on small random instances and profiles; the
// three table formats byte for byte on a named example; the limit and the
// count past it; the errors of the option values; and that without the
// questions, or before their answers, the output is the run's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/answering/ModelCount.h"
#include "tests/Oracle.h"
#include "tests/Support.h"

namespace {

using nlohmann::json;
using test::AggregatorKind;
using test::DistanceKind;

const std::string& solver = test::exactMaxSat();

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// ---------------------------------------------------------------------------
// The brute-force side: aggregates as the definitions give them.

struct Expected {
    bool lexico = false;
    int64_t value = 0;
    std::vector<int64_t> sorted;  // each distance repeated weight times

    bool operator<(const Expected& o) const { return lexico ? sorted < o.sorted : value < o.value; }
    bool operator==(const Expected& o) const { return lexico ? sorted == o.sorted : value == o.value; }
    json toJson() const { return lexico ? json(sorted) : json(value); }
};

Expected expectedOf(const test::Instance& inst, DistanceKind d, AggregatorKind a, int power, unsigned i,
                    std::vector<int64_t>& distances) {
    Expected e;
    e.lexico = a == AggregatorKind::Leximin || a == AggregatorKind::Leximax;
    distances.clear();
    for (size_t k = 0; k < inst.sources.size(); ++k) {
        const int64_t dk = test::distanceToSource(inst, d, i, k), w = inst.sourceWeights[k];
        distances.push_back(dk);
        int64_t p = 1;
        for (int j = 0; j < power; ++j) p *= dk;
        if (a == AggregatorKind::Sum) e.value += w * dk;
        if (a == AggregatorKind::Max) e.value = std::max(e.value, w * dk);
        if (a == AggregatorKind::Psum) e.value += w * p;
        if (e.lexico) e.sorted.insert(e.sorted.end(), (size_t)w, dk);
    }
    std::sort(e.sorted.begin(), e.sorted.end());
    if (a == AggregatorKind::Leximax) std::reverse(e.sorted.begin(), e.sorted.end());
    return e;
}

unsigned maskOf(const json& literals) {
    unsigned m = 0;
    for (const json& l : literals)
        if (l.get<int>() > 0) m |= 1u << (l.get<int>() - 1);
    return m;
}

std::string atomsOf(unsigned m, int N) {
    std::string s;
    for (int v = 1; v <= N; ++v)
        if (m >> (v - 1) & 1) s += (s.empty() ? "" : ", ") + std::to_string(v);
    return s;
}

// A random formula over atoms 1..N in the syntax of -entails, every binary
// node in parentheses, each connective in one of its spellings, and its
// truth value computed here from the tree.
class RandomFormula {
   public:
    // Atom v is written `prefix` then v ("x3"; "3" without prefix).
    RandomFormula(std::mt19937& rng, int N, const std::string& atomPrefix = "") : prefix(atomPrefix) {
        root = grow(rng, N, 3);
    }
    const std::string& text() const { return nodes[(size_t)root].text; }
    bool holds(unsigned m) const { return value(root, m); }

   private:
    struct Node {
        char op;  // 'a' atom, 't' true, 'f' false, '!', '&', '|', '>' (->), '=' (<->)
        int atom = 0, left = -1, right = -1;
        std::string text;
    };

    int grow(std::mt19937& rng, int N, int depth) {
        Node n;
        const unsigned pick = (unsigned)(rng() % (depth == 0 ? 2u : 8u));
        if (pick < 2) {
            n.op = N == 0 || rng() % 5 == 0 ? (rng() % 2 ? 't' : 'f') : 'a';
            n.atom = N == 0 ? 0 : 1 + (int)(rng() % (unsigned)N);
            n.text = n.op == 'a' ? prefix + std::to_string(n.atom) : n.op == 't' ? "true" : "false";
        } else if (pick == 2) {
            n.op = '!';
            n.left = grow(rng, N, depth - 1);
            const char* spelling[] = {"!", "~", "not "};
            n.text = spelling[rng() % 3] + nodes[(size_t)n.left].text;
        } else {
            const char ops[] = {'&', '|', '>', '=', '&'};
            n.op = ops[pick - 3];
            n.left = grow(rng, N, depth - 1);
            n.right = grow(rng, N, depth - 1);
            std::string word = n.op == '>' ? "->" : n.op == '=' ? "<->" : std::string(1, n.op);
            if (n.op == '&' && rng() % 2) word = "and";
            if (n.op == '|' && rng() % 2) word = "or";
            n.text = "(" + nodes[(size_t)n.left].text + " " + word + " " + nodes[(size_t)n.right].text + ")";
        }
        nodes.push_back(n);
        return (int)nodes.size() - 1;
    }

    bool value(int i, unsigned m) const {
        const Node& n = nodes[(size_t)i];
        switch (n.op) {
            case 'a':
                return (m >> (n.atom - 1)) & 1;
            case 't':
                return true;
            case 'f':
                return false;
            case '!':
                return !value(n.left, m);
            case '&':
                return value(n.left, m) && value(n.right, m);
            case '|':
                return value(n.left, m) || value(n.right, m);
            case '>':
                return !value(n.left, m) || value(n.right, m);
            default:
                return value(n.left, m) == value(n.right, m);
        }
    }

    std::string prefix;
    std::vector<Node> nodes;
    int root = 0;
};

// ---------------------------------------------------------------------------
// Table, explanation, entailment and consistency against the oracle

struct QuestionRounds {
    AggregatorKind a;
    int power;
    unsigned seed;
    const char* name;
};
void PrintTo(const QuestionRounds& r, std::ostream* os) { *os << r.name; }

class QuestionsRandom : public ::testing::TestWithParam<QuestionRounds> {};

void checkTable(const json& table, const test::Instance& inst, DistanceKind d, AggregatorKind a, int power,
                const test::Merged& merged) {
    const std::vector<unsigned> models = test::models(inst.integrity, inst.N);
    ASSERT_TRUE(table["complete"].get<bool>());
    EXPECT_TRUE(table["marked"].get<bool>());
    EXPECT_EQ(table["model_count"], std::to_string(models.size()));
    ASSERT_EQ(table["rows"].size(), models.size());
    std::set<unsigned> seen;
    Expected previous;
    bool first = true;
    for (const json& row : table["rows"]) {
        const unsigned m = maskOf(row["literals"]);
        SCOPED_TRACE("row " + atomsOf(m, inst.N));
        EXPECT_EQ(row["literals"].size(), (size_t)inst.N);
        EXPECT_TRUE(test::satisfies(inst.integrity, m));
        EXPECT_TRUE(seen.insert(m).second) << "a row twice";
        std::vector<int64_t> distances;
        const Expected e = expectedOf(inst, d, a, power, m, distances);
        EXPECT_EQ(row["distances"], json(distances));
        EXPECT_EQ(row["aggregate"], e.toJson());
        EXPECT_EQ(row["merged"].get<bool>(), merged.base.count(m) == 1);
        EXPECT_FALSE(!first && e < previous) << "rows out of order";
        previous = e;
        first = false;
    }
}

// `constraintLine` > 0: the input is a profile whose constraint is the one
// formula of that line, which the explanation names when it is violated;
// otherwise the clauses violated are named by their positions.
void checkExplanation(const json& x, const test::Instance& inst, DistanceKind d, AggregatorKind a, int power,
                      const test::Merged& merged, unsigned m, int constraintLine = 0) {
    EXPECT_EQ(maskOf(x["literals"]), m);
    EXPECT_EQ(x["satisfies_constraint"].get<bool>(), test::satisfies(inst.integrity, m));
    std::vector<size_t> violated, reported;
    if (constraintLine > 0 && !test::satisfies(inst.integrity, m)) violated.push_back((size_t)constraintLine);
    for (size_t c = 0; c < inst.integrity.size() && constraintLine == 0; ++c)
        if (!test::satisfies({inst.integrity[c]}, m)) violated.push_back(c + 1);
    for (const json& v : x["violated"]) reported.push_back(v[constraintLine > 0 ? "line" : "clause"].get<size_t>());
    EXPECT_EQ(reported, violated);
    std::vector<int64_t> distances;
    const Expected e = expectedOf(inst, d, a, power, m, distances);
    EXPECT_EQ(x["distances"], json(distances));
    EXPECT_EQ(x["aggregate"], e.toJson());
    Expected optimum;
    optimum.lexico = e.lexico;
    optimum.value = merged.sum;
    optimum.sorted = merged.sorted;
    EXPECT_EQ(x["optimum"], optimum.toJson());
    const bool in = merged.base.count(m) == 1;
    EXPECT_EQ(x["merged"].get<bool>(), in);
    if (in || !test::satisfies(inst.integrity, m)) {
        EXPECT_TRUE(x["difference"].is_null());
        EXPECT_TRUE(x["loses_at"].is_null());
    } else if (!e.lexico) {
        EXPECT_EQ(x["difference"], e.value - optimum.value);
        EXPECT_GT(e.value, optimum.value);
    } else {
        size_t at = 0;
        while (at < e.sorted.size() && e.sorted[at] == optimum.sorted[at]) ++at;
        ASSERT_LT(at, e.sorted.size());
        EXPECT_GT(e.sorted[at], optimum.sorted[at]);
        EXPECT_EQ(x["loses_at"], at + 1);
    }
}

// -entails F: every merged model satisfies F, else the model shown is
// merged and falsifies it.  -consistent F: some merged model satisfies F,
// the one shown.
void checkFormula(const json& answer, const RandomFormula& f, const test::Merged& merged, bool entails) {
    EXPECT_EQ(answer["formula"], f.text());
    bool all = true, some = false;
    for (unsigned m : merged.base) {
        all = all && f.holds(m);
        some = some || f.holds(m);
    }
    EXPECT_EQ(answer["holds"].get<bool>(), entails ? all : some);
    if (answer["holds"].get<bool>() == entails) {
        EXPECT_TRUE(answer["model"].is_null());
        return;
    }
    ASSERT_FALSE(answer["model"].is_null());
    const unsigned m = maskOf(answer["model"]["literals"]);
    EXPECT_EQ(merged.base.count(m), 1u) << "the model shown is not merged";
    EXPECT_EQ(f.holds(m), !entails);
}

// One run per instance asks for the table, explains one interpretation
// drawn among all of them (in or out of the constraint) and asks whether
// the merged base entails one random formula and is consistent with another.
TEST_P(QuestionsRandom, TableAndExplanationMatchTheOracle) {
    const AggregatorKind a = GetParam().a;
    const int power = GetParam().power;
    std::mt19937 rng(GetParam().seed);
    test::TempDir dir;
    for (DistanceKind d : {DistanceKind::Hamming, DistanceKind::Drastic})
        for (int round = 0; round < 6 && !::testing::Test::HasFailure(); ++round) {
            const test::Instance inst = test::randomInstance(rng);
            const unsigned explained = inst.N == 0 ? 0 : (unsigned)(rng() % (1u << inst.N));
            const RandomFormula entailed(rng, inst.N), consistent(rng, inst.N);
            SCOPED_TRACE(std::string(test::distanceWord(d)) + " round " + std::to_string(round) + ", explain {" +
                         atomsOf(explained, inst.N) + "}, entails " + entailed.text() + ", consistent " +
                         consistent.text() + ":\n" + inst.text());
            test::writeFile(dir.file("in.txt"), inst.text());
            std::vector<std::string> args = {
                "in.txt", "out",     "-d",    test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
                solver,   "-report", "r.json"};
            args.insert(args.end(), {"-table", "text", "-explain", atomsOf(explained, inst.N)});
            args.insert(args.end(), {"-entails", entailed.text(), "-consistent", consistent.text()});
            if (a == AggregatorKind::Psum) args.insert(args.end(), {"-power", std::to_string(power)});
            const test::RunResult r = test::runVantrel(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            const json report = json::parse(test::readFile(dir.file("r.json")));
            const test::Merged merged = test::merge(inst, d, a, power);
            {
                SCOPED_TRACE("table");
                checkTable(report["table"], inst, d, a, power, merged);
            }
            {
                SCOPED_TRACE("explain");
                checkExplanation(report["explain"], inst, d, a, power, merged, explained);
            }
            {
                SCOPED_TRACE("entails");
                checkFormula(report["entails"], entailed, merged, true);
            }
            {
                SCOPED_TRACE("consistent");
                checkFormula(report["consistent"], consistent, merged, false);
            }
            // The text table: the heading line, the header, one line per row,
            // a mark on as many as are merged.
            const std::vector<std::string> ls = lines(r.out);
            const auto heading = std::find_if(
                ls.begin(), ls.end(), [](const std::string& l) { return l.rfind("c Distance table: ", 0) == 0; });
            ASSERT_NE(heading, ls.end());
            const size_t rows = report["table"]["rows"].size();
            ASSERT_GE((size_t)(ls.end() - heading), rows + 2);
            EXPECT_EQ(*heading, "c Distance table: " + std::to_string(rows) + " models of the integrity constraint, " +
                                    std::to_string(merged.base.size()) + " merged (marked *)");
            size_t marks = 0;
            for (auto l = heading + 2; l != heading + 2 + (long)rows; ++l) marks += (*l)[0] == '*';
            EXPECT_EQ(marks, merged.base.size());
        }
}

// A random profile over atoms x1..xN: one formula for the constraint and
// one per source, none a plain clause set as a rule, so that auxiliaries
// appear; with its twin instance for the oracle, each formula given by the
// clauses that exclude its non-models.
struct RandomProfile {
    std::string text;
    int constraintLine = 0;
    std::vector<RandomFormula> formulas;  // [0] the constraint, [k] source k
    test::Instance twin;
};

test::Clauses excludingNonModels(const RandomFormula& f, int N) {
    test::Clauses cls;
    for (unsigned m = 0; m < (1u << N); ++m) {
        if (f.holds(m)) continue;
        std::vector<int> clause;
        for (int v = 1; v <= N; ++v) clause.push_back((m >> (v - 1) & 1) ? -v : v);
        cls.push_back(clause);
    }
    return cls;
}

RandomFormula satisfiableFormula(std::mt19937& rng, int N) {
    for (;;) {
        RandomFormula f(rng, N, "x");
        for (unsigned m = 0; m < (1u << N); ++m)
            if (f.holds(m)) return f;
    }
}

RandomProfile randomProfile(std::mt19937& rng) {
    RandomProfile p;
    test::Instance& t = p.twin;
    t.N = 1 + (int)(rng() % 4);
    p.text = "atoms";
    for (int v = 1; v <= t.N; ++v) p.text += " x" + std::to_string(v);
    p.text += "\n";
    int line = 1;
    for (int v = 1; v <= t.N; ++v) {
        t.variableWeights.push_back(rng() % 3 == 0 ? (int)(rng() % 4) : 1);
        p.text += "weight x" + std::to_string(v) + " " + std::to_string(t.variableWeights.back()) + "\n";
        ++line;
    }
    p.formulas.push_back(satisfiableFormula(rng, t.N));
    p.text += "constraint\n  " + p.formulas[0].text() + "\n";
    p.constraintLine = line + 2;
    t.integrity = excludingNonModels(p.formulas[0], t.N);
    for (int k = 1, n = (int)(rng() % 4); k <= n; ++k) {
        p.formulas.push_back(satisfiableFormula(rng, t.N));
        t.sources.push_back(excludingNonModels(p.formulas.back(), t.N));
        t.sourceWeights.push_back(1 + (int)(rng() % 3));
        p.text += "source s" + std::to_string(k) + " " + std::to_string(t.sourceWeights.back()) + "\n  " +
                  p.formulas.back().text() + "\n";
    }
    return p;
}

// Over a profile the questions range over the atoms alone, whatever the
// auxiliaries of its formulas, and speak in its names.
TEST_P(QuestionsRandom, OnProfilesOverTheAtomsAloneMatchTheOracle) {
    const AggregatorKind a = GetParam().a;
    const int power = GetParam().power;
    std::mt19937 rng(GetParam().seed + 100);
    test::TempDir dir;
    for (DistanceKind d : {DistanceKind::Hamming, DistanceKind::Drastic})
        for (int round = 0; round < 4 && !::testing::Test::HasFailure(); ++round) {
            const RandomProfile p = randomProfile(rng);
            const test::Instance& inst = p.twin;
            const unsigned explained = (unsigned)(rng() % (1u << inst.N));
            std::string atoms;
            for (int v = 1; v <= inst.N; ++v)
                if (explained >> (v - 1) & 1) atoms += " x" + std::to_string(v);
            const RandomFormula entailed(rng, inst.N, "x"), consistent(rng, inst.N, "x");
            SCOPED_TRACE(std::string(test::distanceWord(d)) + " round " + std::to_string(round) + ", explain" + atoms +
                         ", entails " + entailed.text() + ", consistent " + consistent.text() + ":\n" + p.text);
            test::writeFile(dir.file("in.profile"), p.text);
            std::vector<std::string> args = {
                "in.profile", "out",     "-d",    test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
                solver,       "-report", "r.json"};
            args.insert(args.end(), {"-table", "md", "-explain", atoms});
            args.insert(args.end(), {"-entails", entailed.text(), "-consistent", consistent.text()});
            if (a == AggregatorKind::Psum) args.insert(args.end(), {"-power", std::to_string(power)});
            const test::RunResult r = test::runVantrel(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.out << r.err;
            const json report = json::parse(test::readFile(dir.file("r.json")));
            const test::Merged merged = test::merge(inst, d, a, power);
            checkTable(report["table"], inst, d, a, power, merged);
            checkExplanation(report["explain"], inst, d, a, power, merged, explained, p.constraintLine);
            checkFormula(report["entails"], entailed, merged, true);
            checkFormula(report["consistent"], consistent, merged, false);
            std::vector<std::string> sources;
            for (size_t k = 1; k <= inst.sources.size(); ++k) sources.push_back("s" + std::to_string(k));
            EXPECT_EQ(report["table"]["sources"], json(sources));
            for (const json& row : report["table"]["rows"]) EXPECT_EQ(row["names"].size(), (size_t)inst.N);
        }
}

const QuestionRounds questionRounds[] = {
    {AggregatorKind::Sum, 2, 31, "sum"},         {AggregatorKind::Max, 2, 32, "max"},
    {AggregatorKind::Psum, 3, 33, "psum_3"},     {AggregatorKind::Leximin, 2, 34, "leximin"},
    {AggregatorKind::Leximax, 2, 35, "leximax"},
};
INSTANTIATE_TEST_SUITE_P(Seeds, QuestionsRandom, ::testing::ValuesIn(questionRounds), test::ByName());

// ---------------------------------------------------------------------------
// The formats, byte for byte, on named atoms with characters to escape

// Atoms pool, ten_nis and a*b|c; the constraint forbids all three together.
// Source 1 wants all three, source 2 none, source 3 pool alone.  Under
// hamming and sum, {pool} is merged at 2 + 1 + 0 = 3.
const char* const namedInstance =
    "c name 1 pool\nc name 2 ten_nis\nc name 3 a*b|c\n"
    "p cnf 3 3\n-1 -2 -3 0\n"
    "s 1\n1 0\n2 0\n3 0\n"
    "s 1\n-1 0\n-2 0\n-3 0\n"
    "s 1\n1 0\n-2 0\n-3 0\n";

// The same instance with atom 2 named in UTF-8 (é and α, two bytes each).
std::string utf8NamedInstance() {
    std::string instance = namedInstance;
    return instance.replace(instance.find("ten_nis"), 7, "caf\xc3\xa9_\xce\xb1");
}

test::RunResult runNamed(const test::TempDir& dir, const std::vector<std::string>& extra) {
    test::writeFile(dir.file("in.txt"), namedInstance);
    std::vector<std::string> args = {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::runVantrel(args, dir.path());
}

// What follows the line "c Compilation time".
std::string answers(const std::string& out) {
    const size_t at = out.find("c Compilation time");
    return at == std::string::npos ? "" : out.substr(out.find('\n', at) + 1);
}

TEST(TableFormats, TextMarkdownAndLatex) {
    test::TempDir dir;
    const std::string heading = "c Distance table: 7 models of the integrity constraint, 1 merged (marked *)\n";
    test::RunResult r = runNamed(dir, {"-table", "text"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out), heading +
                                  "merged  interpretation    1  2  3  sum\n"
                                  "*       {pool}            2  1  0    3\n"
                                  "        {}                3  0  1    4\n"
                                  "        {pool, ten_nis}   1  2  1    4\n"
                                  "        {pool, a*b|c}     1  2  1    4\n"
                                  "        {ten_nis}         2  1  2    5\n"
                                  "        {a*b|c}           2  1  2    5\n"
                                  "        {ten_nis, a*b|c}  1  2  3    6\n");
    r = runNamed(dir, {"-table", "md"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out), heading +
                                  "| merged | interpretation | 1 | 2 | 3 | sum |\n"
                                  "|:-:|:--|--:|--:|--:|--:|\n"
                                  "| \\* | {pool} | 2 | 1 | 0 | 3 |\n"
                                  "|  | {} | 3 | 0 | 1 | 4 |\n"
                                  "|  | {pool, ten\\_nis} | 1 | 2 | 1 | 4 |\n"
                                  "|  | {pool, a\\*b\\|c} | 1 | 2 | 1 | 4 |\n"
                                  "|  | {ten\\_nis} | 2 | 1 | 2 | 5 |\n"
                                  "|  | {a\\*b\\|c} | 2 | 1 | 2 | 5 |\n"
                                  "|  | {ten\\_nis, a\\*b\\|c} | 1 | 2 | 3 | 6 |\n");
    r = runNamed(dir, {"-table", "tex"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out), heading +
                                  "\\begin{tabular}{clrrrr}\n"
                                  "\\hline\n"
                                  "merged & interpretation & 1 & 2 & 3 & sum \\\\\n"
                                  "\\hline\n"
                                  "{*} & \\{pool\\} & 2 & 1 & 0 & 3 \\\\\n"
                                  " & \\{\\} & 3 & 0 & 1 & 4 \\\\\n"
                                  " & \\{pool, ten\\_nis\\} & 1 & 2 & 1 & 4 \\\\\n"
                                  " & \\{pool, a*b\\textbar{}c\\} & 1 & 2 & 1 & 4 \\\\\n"
                                  " & \\{ten\\_nis\\} & 2 & 1 & 2 & 5 \\\\\n"
                                  " & \\{a*b\\textbar{}c\\} & 2 & 1 & 2 & 5 \\\\\n"
                                  " & \\{ten\\_nis, a*b\\textbar{}c\\} & 1 & 2 & 3 & 6 \\\\\n"
                                  "\\hline\n"
                                  "\\end{tabular}\n");
}

// The tabular compiles as it is, inside a minimal document, when pdflatex
// is installed (it is not required: the structure is checked above).
TEST(TableFormats, LatexCompilesWhenPdflatexIsThere) {
    const std::string pdflatex = test::findInPath("pdflatex");
    if (pdflatex.empty()) GTEST_SKIP() << "no pdflatex";
    test::TempDir dir;
    test::RunResult r = runNamed(dir, {"-table", "tex"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string table = answers(r.out).substr(answers(r.out).find('\n') + 1);
    test::writeFile(dir.file("t.tex"), "\\documentclass{article}\n\\begin{document}\n" + table + "\\end{document}\n");
    test::RunResult tex = test::run({pdflatex, "-interaction=nonstopmode", "-halt-on-error", "t.tex"}, dir.path());
    EXPECT_EQ(tex.status, 0) << tex.out;
}

// TeX reads past the line break after "\\": a row whose line starts with
// "*" or "[" would be taken as "\\*" or "\\[dimen]", the star eaten (so the
// mark of every merged row but the first would vanish, and still compile)
// or the bracket an error.  And a byte outside printable ASCII is a name
// that pdflatex may refuse ("Unicode character not set up").  Under max the
// named example keeps several models, and atom 2 gets a name in UTF-8.
TEST(TableFormats, LatexKeepsEveryMarkAndOnlyPrintableAscii) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), utf8NamedInstance());
    const test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "max", "-path", solver, "-table", "tex", "-report", "r.json"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    size_t merged = 0;
    const json report = json::parse(test::readFile(dir.file("r.json")));
    for (const json& row : report["table"]["rows"]) merged += row["merged"].get<bool>();
    ASSERT_GE(merged, 2u) << "several merged rows";
    const std::vector<std::string> ls = lines(answers(r.out));
    ASSERT_GE(ls.size(), 4u);
    size_t marks = 0;
    bool afterBreak = false;
    for (size_t i = 1; i < ls.size(); ++i) {
        const std::string& l = ls[i];
        for (unsigned char c : l) EXPECT_TRUE(c >= 32 && c < 127) << "byte " << (int)c << " in " << l;
        const size_t first = l.find_first_not_of(" \t");
        if (afterBreak && first != std::string::npos) {
            EXPECT_TRUE(l[first] != '*' && l[first] != '[') << "read as part of the \\\\ before it: " << l;
        }
        afterBreak = l.size() >= 2 && l.compare(l.size() - 2, 2, "\\\\") == 0;
        if (i >= 4 && l.rfind("\\", 0) != 0) marks += l.find(" & ") != 0;  // a row whose first cell is not empty
    }
    EXPECT_EQ(marks, merged);
    EXPECT_THAT(answers(r.out), ::testing::HasSubstr("caf\\textbackslash{}xC3\\textbackslash{}xA9\\_"
                                                     "\\textbackslash{}xCE\\textbackslash{}xB1"));
}

// Text: the columns align on characters, not bytes, when a name is UTF-8
// (é and α are two bytes each): every row's third column starts where the
// header's does.
TEST(TableFormats, TextAlignsUtf8NamesByCharacters) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), utf8NamedInstance());
    const test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver, "-table", "text"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> ls = lines(answers(r.out));
    ASSERT_EQ(ls.size(), 9u);
    auto characters = [](const std::string& s, size_t bytes) {
        size_t n = 0;
        for (size_t i = 0; i < bytes && i < s.size(); ++i) n += ((unsigned char)s[i] & 0xC0) != 0x80;
        return n;
    };
    const size_t column = characters(ls[1], ls[1].find(" 1  2  3  sum"));
    for (size_t i = 2; i < ls.size(); ++i) {
        // The last blank before the first distance.
        const size_t at = ls[i].find_first_of("0123456789", ls[i].find('}')) - 1;
        EXPECT_EQ(characters(ls[i], at), column) << ls[i];
    }
}

// Markdown: the characters that would start strikethrough, math or an
// entity are escaped too.
TEST(TableFormats, MarkdownEscapesTildesDollarsAndAmpersands) {
    test::TempDir dir;
    std::string instance = namedInstance;
    instance.replace(instance.find("ten_nis"), 7, "~t$&amp;");
    test::writeFile(dir.file("in.txt"), instance);
    const test::RunResult r =
        test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver, "-table", "md"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(answers(r.out), ::testing::HasSubstr("| {pool, \\~t\\$\\&amp;} |"));
}

TEST(TableFormats, LexicographicVectorsAndNoSolver) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), namedInstance);
    test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "leximax", "-path", solver, "-table", "text"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(answers(r.out), ::testing::HasSubstr("\nmerged  interpretation    1  2  3    leximax\n"
                                                     "*       {pool}            2  1  0  (2, 1, 0)\n"
                                                     "        {pool, ten_nis}   1  2  1  (2, 1, 1)\n"));
    // Without a solver nothing is optimised: the table has no mark.
    for (const char* a : {"sum", "leximin"}) {
        r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", a, "-table", "text"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> ls = lines(answers(r.out));
        ASSERT_EQ(ls.size(), 9u) << r.out;
        EXPECT_EQ(ls[0],
                  "c Distance table: 7 models of the integrity constraint, no merged base to mark without an "
                  "optimised result (-path)");
        for (size_t i = 2; i < ls.size(); ++i) EXPECT_EQ(ls[i][0], ' ') << ls[i];
    }
}

// ---------------------------------------------------------------------------
// The limit and the count past it

TEST(TableLimit, PastTheLimitOneLineWithTheCount) {
    test::TempDir dir;
    struct Row {
        std::string instance;
        std::vector<std::string> limit;
        std::string line;  // "" when the table is printed
    };
    // 13 free variables: 8192 models, past the default 4096.  70 variables:
    // 2^70, past 64 bits.  Five variables, one clause: 31 models.  A
    // profile: its models over the atoms, whatever its auxiliaries (one per
    // equivalence, fixed by the atoms).
    const Row rows[] = {
        {"p cnf 13 0\nw [1 13] 1\n",
         {},
         "c Distance table: the integrity constraint has 8192 models over the atoms 1..13, more than the limit of "
         "4096: no table (-table-limit K raises it)"},
        {"p cnf 70 1\ns 1\n1 0\nw [1 70] 1\n",
         {},
         "c Distance table: the integrity constraint has 1180591620717411303424 models over the atoms 1..70, more "
         "than the limit of 4096: no table (-table-limit K raises it)"},
        {"p cnf 5 1\n1 2 3 4 5 0\ns 1\n1 0\n",
         {"-table-limit", "30"},
         "c Distance table: the integrity constraint has 31 models over the atoms 1..5, more than the limit of 30: "
         "no table (-table-limit K raises it)"},
        {"p cnf 5 1\n1 2 3 4 5 0\ns 1\n1 0\n", {"-table-limit", "31"}, ""},
        {"atoms a b c d e f\nconstraint\n  a <-> b\n  c <-> (d | e)\nsource\n  a\n",
         {"-format", "profile", "-table-limit", "10"},
         "c Distance table: the integrity constraint has 16 models over the atoms 1..6, more than the limit of 10: "
         "no table (-table-limit K raises it)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.instance);
        test::writeFile(dir.file("in.txt"), row.instance);
        std::vector<std::string> args = {"in.txt", "out",  "-d",     "hamming", "-a",      "sum",
                                         "-path",  solver, "-table", "md",      "-report", "r.json"};
        args.insert(args.end(), row.limit.begin(), row.limit.end());
        test::RunResult r = test::runVantrel(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const json table = json::parse(test::readFile(dir.file("r.json")))["table"];
        if (row.line.empty()) {
            EXPECT_EQ(lines(answers(r.out)).size(), 1 + 2 + 31u);
            EXPECT_EQ(table["rows"].size(), 31u);
            continue;
        }
        EXPECT_EQ(answers(r.out), row.line + "\n");
        EXPECT_FALSE(table["complete"].get<bool>());
        EXPECT_TRUE(table["rows"].is_null());
    }
}

// The count past the limit, against enumeration, on random clause sets; a
// clause beyond the atoms or a search past its budget leaves it unknown.
TEST(ModelCount, MatchesEnumeration) {
    std::mt19937 rng(41);
    for (int round = 0; round < 300; ++round) {
        const int N = 1 + (int)(rng() % 8);
        Minisat::ClauseSet cls;
        test::Clauses plain;
        for (int c = (int)(rng() % 7); c > 0; --c) {
            std::vector<int> clause;
            for (int j = (int)(rng() % 4); j > 0; --j) {
                const int v = 1 + (int)(rng() % N);
                clause.push_back(rng() % 2 ? v : -v);
            }
            cls.add(0, clause);
            plain.push_back(clause);
        }
        EXPECT_EQ(Minisat::countModels(cls, N, 1000000), std::to_string(test::models(plain, N).size()))
            << "round " << round;
    }
    Minisat::ClauseSet beyond;
    beyond.add(0, {1, 4});
    EXPECT_EQ(Minisat::countModels(beyond, 3, 1000000), "");
    // Past its budget the search gives up rather than run on.
    Minisat::ClauseSet chain;
    for (int v = 1; v < 40; ++v) chain.add(0, {-v, v + 1});
    EXPECT_EQ(Minisat::countModels(chain, 40, 1000000), "41");
    EXPECT_EQ(Minisat::countModels(chain, 40, 1000), "");
    Minisat::ClauseSet none;
    EXPECT_EQ(Minisat::countModels(none, 100, 10), "1267650600228229401496703205376");
}

// ---------------------------------------------------------------------------
// -explain, -entails and -consistent on the named example

TEST(Explain, LinesOfEachVerdict) {
    test::TempDir dir;
    struct Row {
        std::string atoms;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"pool",
         {"c Explain {pool}", "c   integrity constraint: satisfied", "c   distances: d(1) = 2, d(2) = 1, d(3) = 0",
          "c   sum: 3, optimum 3", "c   verdict: merged"}},
        {"2,1",
         {"c Explain {pool, ten_nis}", "c   integrity constraint: satisfied",
          "c   distances: d(1) = 1, d(2) = 2, d(3) = 1", "c   sum: 4, optimum 3",
          "c   verdict: not merged, 1 above the optimum"}},
        {" pool ten_nis, a*b|c ",
         {"c Explain {pool, ten_nis, a*b|c}", "c   integrity constraint: violated by clause 1: -pool -ten_nis -a*b|c",
          "c   distances: d(1) = 0, d(2) = 3, d(3) = 2", "c   sum: 5, optimum 3",
          "c   verdict: not merged, outside the integrity constraint"}},
        {"",
         {"c Explain {}", "c   integrity constraint: satisfied", "c   distances: d(1) = 3, d(2) = 0, d(3) = 1",
          "c   sum: 4, optimum 3", "c   verdict: not merged, 1 above the optimum"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.atoms);
        test::RunResult r = runNamed(dir, {"-explain", row.atoms});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines(answers(r.out)), row.expected);
    }
    // Leximin: where the sorted vector loses.  Without a solver: no verdict.
    test::writeFile(dir.file("in.txt"), namedInstance);
    test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "leximin", "-path", solver, "-explain", "ten_nis"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(answers(r.out), ::testing::HasSubstr("c   leximin: (1, 2, 2), optimum (0, 1, 2)\nc   verdict: not "
                                                     "merged, its sorted vector loses at position 1: 1 against 0\n"));
    r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-explain", "pool"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(answers(r.out),
                ::testing::HasSubstr("c   sum: 3\nc   verdict: unknown, no optimised result without -path\n"));
}

TEST(Entailment, LinesWithNamesAndWithoutSolver) {
    test::TempDir dir;
    // The merged base is {pool} alone (see namedInstance).
    test::RunResult r = runNamed(dir, {"-entails", "pool & !ten_nis", "-consistent", "1 -> 2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out),
              "c Entails pool & !ten_nis: yes, every merged model satisfies it\n"
              "c Consistent 1 -> 2: no, no merged model satisfies it\n");
    r = runNamed(dir, {"-entails", "ten_nis | 3", "-consistent", "not ten_nis"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out),
              "c Entails ten_nis | 3: no, this merged model falsifies it: pool -ten_nis -a*b|c\n"
              "c Consistent not ten_nis: yes, this merged model satisfies it: pool -ten_nis -a*b|c\n");
    test::writeFile(dir.file("in.txt"), namedInstance);
    r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-entails", "pool", "-report", "r.json"},
                         dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(answers(r.out), "c Entails pool: unknown, no merged base without -path\n");
    EXPECT_TRUE(json::parse(test::readFile(dir.file("r.json")))["entails"]["holds"].is_null());
}

// -table-file: the table alone goes to the file, whole, in its format; the
// run prints the line of the count and where the table went.  No table (past
// the limit, a run that fails before the answers), no file: one left by an
// earlier run goes at the start, as the run's other outputs do.
TEST(TableFile, TheTableGoesToItsFileAndNoneStandsWithoutOne) {
    test::TempDir dir;
    const std::string heading = "c Distance table: 7 models of the integrity constraint, 1 merged (marked *)\n";
    for (const char* format : {"text", "md", "tex"}) {
        SCOPED_TRACE(format);
        const test::RunResult printed = runNamed(dir, {"-table", format});
        ASSERT_EQ(printed.status, 0) << printed.err;
        test::writeFile(dir.file("t"), "an earlier table\n");
        const test::RunResult r = runNamed(dir, {"-table", format, "-table-file", "t"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(answers(r.out), heading + "c Distance table in t\n");
        EXPECT_EQ(heading + test::readFile(dir.file("t")), answers(printed.out));
    }
    test::writeFile(dir.file("t"), "an earlier table\n");
    test::RunResult r = runNamed(dir, {"-table", "md", "-table-limit", "2", "-table-file", "t"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(answers(r.out), ::testing::StartsWith("c Distance table: the integrity constraint has 7 models"));
    EXPECT_FALSE(test::fileExists(dir.file("t"))) << "past the limit";
    test::writeFile(dir.file("t"), "an earlier table\n");
    test::writeFile(dir.file("in.txt"), namedInstance);
    r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", "/bin/false", "-table", "md", "-table-file", "t"},
        dir.path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_FALSE(test::fileExists(dir.file("t"))) << "a failed run";
}

// Never over the input, never into a folder (both before anything is
// written); a table that cannot be written ends the run with one line.
TEST(TableFile, RefusedTargetsAndAFullDisk) {
    test::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const struct {
        const char* file;
        int status;
        std::string err;
        bool written;  // out.wcnf
    } rows[] = {
        {"./in.txt", 1, "c ERROR! The output file ./in.txt is the input file in.txt: nothing written\n", false},
        {"sub", 1, "c ERROR! The table file sub is a directory: nothing written\n", false},
        {"/dev/full", 1, "c ERROR! Could not write the table file /dev/full: No space left on device\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        std::remove(dir.file("out.wcnf").c_str());
        const test::RunResult r = runNamed(dir, {"-table", "text", "-table-file", row.file});
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(test::fileExists(dir.file("out.wcnf")), row.written);
    }
    EXPECT_EQ(test::readFile(dir.file("in.txt")), namedInstance);
}

// ---------------------------------------------------------------------------
// Errors in the option values, and the output of a run that asks nothing

TEST(QuestionOptions, ErrorsAreUsageErrorsOfOneLine) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), namedInstance);
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const Row rows[] = {
        {{"-table", "html"}, "c The value of -table must be text, md or tex: html"},
        {{"-table", "md", "-table-limit", "0"},
         "c The value of -table-limit must be a number of models, at least 1: 0"},
        {{"-table", "md", "-table-limit", "x"},
         "c The value of -table-limit must be a number of models, at least 1: x"},
        {{"-table-limit", "9"}, "c The option -table-limit goes with -table only: 9"},
        {{"-table-file", "t.md"}, "c The option -table-file goes with -table only: t.md"},
        {{"-table", "md", "-table-file", ""}, "c The table file name is empty"},
        {{"-table", "md", "-table-file", "out.cnf"}, "c The table file would overwrite a file of the run: out.cnf"},
        {{"-table", "md", "-table-file", "./out.lock"},
         "c The table file would overwrite a file of the run: ./out.lock"},
        {{"-report", "r.json", "-table", "md", "-table-file", "r.json"},
         "c The table file would overwrite the report: r.json"},
        {{"-explain", "pool swim"},
         "c The word 'swim' of -explain is not an atom of the input (a name, or a number from 1 to 3)"},
        {{"-explain", "4"}, "c The word '4' of -explain is not an atom of the input (a name, or a number from 1 to 3)"},
        {{"-explain"}, "c The option -explain needs a value"},
        {{"-entails", "pool &"},
         "c The formula of -entails, column 7: expected an atom, true, false, '!' or '(', found the end of the input"},
        {{"-consistent", "pool & swim"},
         "c The formula of -consistent, column 8: expected an atom of the instance, found 'swim'"},
        {{"-entails", "(1 |\n 4)"}, "c The formula of -entails, 2:2: expected an atom number from 1 to 3, found '4'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        std::vector<std::string> args = {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver};
        args.insert(args.end(), row.args.begin(), row.args.end());
        test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, row.error + "\nc see vantrel --help\n");
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf"))) << "no solver run after a usage error";
    }
}

// A word of a question that could mean more than one variable (a name that
// several variables share, a name that is another variable's number) is
// refused alike by -explain and by the formulas; a name made of digits that
// is no other variable's number names its variable in both.
TEST(QuestionOptions, AWordOfSeveralVariablesIsRefusedByEveryQuestion) {
    test::TempDir dir;
    // Variable 1 is called 2, variables 2 and 3 are both called x, variable
    // 4 is called 7; the constraint fixes 1 true, 2 false, 3 true, 4 true.
    test::writeFile(dir.file("in.txt"),
                    "c name 1 2\nc name 2 x\nc name 3 x\nc name 4 7\np cnf 4 0\n1 0\n-2 0\n3 0\n4 0\n");
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const Row rows[] = {
        {{"-explain", "x"}, "c The word 'x' of -explain names more than one variable: the name of variables 2 and 3"},
        {{"-explain", "7 2"},
         "c The word '2' of -explain names more than one variable: the name of variable 1 and the number of "
         "variable 2"},
        {{"-entails", "x"},
         "c The formula of -entails, column 1: expected an atom that names one variable, found 'x', the name of "
         "variables 2 and 3"},
        {{"-consistent", "7 & !2"},
         "c The formula of -consistent, column 6: expected an atom that names one variable, found '2', the name of "
         "variable 1 and the number of variable 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        std::vector<std::string> args = {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, row.error + "\nc see vantrel --help\n");
    }
    // "7" is variable 4's name and no variable's number (there are 4): both
    // questions take it for variable 4, which every merged model makes true.
    const test::RunResult r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver,
                                                "-explain", "7", "-entails", "7", "-report", "r.json"},
                                               dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const json report = json::parse(test::readFile(dir.file("r.json")));
    EXPECT_EQ(report["explain"]["literals"], json({-1, -2, -3, 4}));
    EXPECT_TRUE(report["entails"]["holds"].get<bool>());
}

// A run that ends before its answers (here a source without model, and a
// solver out of its time) still reports each question asked: the field is
// there, null, as docs/report.md has every field not reached.
TEST(QuestionOptions, AReportThatEndsBeforeTheAnswersHoldsThemAsNull) {
    test::TempDir dir;
    test::writeScript(dir.file("slow.sh"), "sleep 30\n");
    const struct {
        std::string instance, solver;
        std::vector<std::string> extra;
        int status;
    } rows[] = {
        {"p cnf 1 1\ns 1\n1 0\n-1 0\n", solver, {}, 3},
        {namedInstance, dir.file("slow.sh"), {"-timeout", "1"}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.instance);
        test::writeFile(dir.file("in.txt"), row.instance);
        std::vector<std::string> args = {"in.txt",   "out",      "-d",       "hamming", "-a",          "sum",
                                         "-path",    row.solver, "-report",  "r.json",  "-table",      "md",
                                         "-explain", "1",        "-entails", "1",       "-consistent", "1"};
        args.insert(args.end(), row.extra.begin(), row.extra.end());
        const test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, row.status) << r.err;
        const json report = json::parse(test::readFile(dir.file("r.json")));
        for (const char* field : {"table", "explain", "entails", "consistent"}) {
            ASSERT_TRUE(report.contains(field)) << field;
            EXPECT_TRUE(report[field].is_null()) << field;
        }
    }
}

TEST(QuestionOptions, AnswersOnlyFollowTheRunsOwnOutput) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), namedInstance);
    const std::vector<std::string> base = {"in.txt",  "out",   "-d",   "drastic", "-a",
                                           "leximin", "-path", solver, "-models", "0"};
    const test::RunResult plain = test::runVantrel(base, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string cnf = test::readFile(dir.file("out.cnf"));
    std::vector<std::string> asked = base;
    asked.insert(asked.end(), {"-table", "md", "-explain", "pool"});
    const test::RunResult r = test::runVantrel(asked, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(test::readFile(dir.file("out.cnf")), cnf);
    // The options block names the questions; the rest of the run is the same,
    // and the answers come after it.
    const std::string block = "c\t\ttable   : md\nc\t\texplain : pool\n";
    std::string out = r.out;
    const size_t at = out.find(block);
    ASSERT_NE(at, std::string::npos) << out;
    out.erase(at, block.size());
    const std::string time = "c Compilation time";
    const auto withoutTime = [&](const std::string& s) { return s.substr(0, s.find(time)) + answers(s); };
    ASSERT_EQ(withoutTime(out).compare(0, withoutTime(plain.out).size(), withoutTime(plain.out)), 0) << out;
    EXPECT_THAT(answers(r.out), ::testing::HasSubstr("c Distance table: "));
}

}  // namespace
