// What the documents state, checked.  docs/semantics.md: the table of the
// shipped examples, read from the page itself (one row per example,
// distance and aggregation, each against the built program and the
// brute-force oracle), and the differences between max and leximax that the
// page gives, on its own small instances.  README.md: one table holds every
// option of the merging mode that --help lists.  The Makefile: `make run`
// builds what its run needs and shows the merged base.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;

// The merged base that the built program writes (OUT.cnf projected on
// 1..N), solved by the exact test solver; psum with its default power.
std::set<unsigned> programBase(const std::string& inputPath, int N, DistanceKind d, AggregatorKind a) {
    test::TempDir dir;
    test::RunResult r = test::runVantrel({inputPath, dir.file("out"), "-d", test::distanceWord(d), "-a",
                                          test::aggregatorWord(a), "-path", test::exactMaxSat()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    if (r.status != 0) return {};
    return test::projectedModels(dir.file("out.cnf"), N);
}

std::set<unsigned> programBase(const test::Instance& inst, DistanceKind d, AggregatorKind a) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), inst.text());
    return programBase(dir.file("in.txt"), inst.N, d, a);
}

// ---------------------------------------------------------------------------
// The shipped examples, written out here from their files' comments; names
// are those of their "c name" lines, variable v at index v-1.

struct Example {
    std::string file;
    test::Instance instance;
    std::vector<std::string> names;
};

const std::vector<Example>& examples() {
    static const std::vector<Example> all = [] {
        test::Instance council;
        council.N = 3;
        council.integrity = {{-1, -2, -3}};
        council.sources = {{{1}, {2}, {3}}, {{1}, {2}, {3}}, {{-1}, {-2}, {-3}}, {{-1}, {2}, {3}}};
        council.sourceWeights = {1, 1, 1, 1};
        council.variableWeights = {1, 1, 1};

        test::Instance majority;
        majority.N = 2;
        majority.sources = {{{1}, {2}}, {{1}, {2}}, {{-1}, {2}}};
        majority.sourceWeights = {1, 1, 1};
        majority.variableWeights = {1, 1};

        test::Instance weighted;
        weighted.N = 2;
        weighted.sources = {{{1}, {2}}, {{-1}, {-2}}};
        weighted.sourceWeights = {2, 1};
        weighted.variableWeights = {1, 3};

        return std::vector<Example>{{"examples/council.txt", council, {"pool", "tennis", "parking"}},
                                    {"examples/majority.txt", majority, {"a", "b"}},
                                    {"examples/weighted.txt", weighted, {"a", "b"}}};
    }();
    return all;
}

const DistanceKind allDistances[] = {DistanceKind::Hamming, DistanceKind::Drastic};
const AggregatorKind allAggregations[] = {AggregatorKind::Sum, AggregatorKind::Max, AggregatorKind::Psum,
                                          AggregatorKind::Leximin, AggregatorKind::Leximax};

// "council" for "examples/council.txt".
std::string shortName(const std::string& file) {
    size_t from = file.find('/') + 1;
    return file.substr(from, file.rfind('.') - from);
}

// One row of the page's table.
struct DocRow {
    std::string name;  // "council hamming max"
    size_t example = 0;
    DistanceKind d = DistanceKind::Hamming;
    AggregatorKind a = AggregatorKind::Sum;
    std::set<unsigned> base;  // bit v-1 is variable v
};
void PrintTo(const DocRow& row, std::ostream* os) { *os << row.name; }

struct DocTable {
    std::vector<DocRow> rows;
    std::vector<std::string> errors;  // lines of the table that do not read as a row
};

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// "{} {tennis, parking}" as models over the example's names; false with
// `error` set on a name that is not the example's or a stray character.
bool readBase(const std::string& cell, const Example& ex, std::set<unsigned>& base, std::string& error) {
    // The braced groups of the cell, and what stands outside them.
    std::vector<std::string> models;
    std::string rest;
    for (size_t i = 0; i < cell.size(); ++i) {
        size_t close = cell[i] == '{' ? cell.find_first_of("{}", i + 1) : std::string::npos;
        if (close != std::string::npos && cell[close] == '}') {
            models.push_back(cell.substr(i + 1, close - i - 1));
            i = close;
        } else {
            rest += cell[i];
        }
    }
    if (trimmed(rest) != "") {
        error = "unexpected text '" + trimmed(rest) + "'";
        return false;
    }
    for (const std::string& modelText : models) {
        unsigned m = 0;
        std::istringstream names(modelText);
        for (std::string word; std::getline(names, word, ',');) {
            word = trimmed(word);
            if (word.empty()) continue;
            size_t v = 0;
            while (v < ex.names.size() && ex.names[v] != word) v++;
            if (v == ex.names.size()) {
                error = "no variable named '" + word + "'";
                return false;
            }
            m |= 1u << v;
        }
        if (!base.insert(m).second) {
            error = "a model written twice";
            return false;
        }
    }
    return true;
}

// The rows of the table under "## Shipped examples" whose first cell is an
// example file in backticks.
DocTable documentedTable() {
    DocTable table;
    std::istringstream page(test::readFile(test::sourcePath("docs/semantics.md")));
    bool inSection = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Shipped examples";
        if (!inSection || line.rfind("| `examples/", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream cs(line.substr(1));
        for (std::string c; std::getline(cs, c, '|');) cells.push_back(trimmed(c));
        std::string error;
        DocRow row;
        if (cells.size() != 4) error = "not four cells";
        size_t e = 0;
        while (error.empty() && e < examples().size() && "`" + examples()[e].file + "`" != cells[0]) e++;
        if (error.empty() && e == examples().size()) error = "no such example";
        bool d = false, a = false;
        for (DistanceKind k : allDistances) {
            if (error.empty() && cells[1] == test::distanceWord(k)) {
                row.d = k;
                d = true;
            }
        }
        for (AggregatorKind k : allAggregations) {
            if (error.empty() && cells[2] == test::aggregatorWord(k)) {
                row.a = k;
                a = true;
            }
        }
        if (error.empty() && !(d && a)) error = "unknown distance or aggregation";
        if (error.empty()) {
            row.example = e;
            readBase(cells[3], examples()[e], row.base, error);
        }
        if (!error.empty()) {
            table.errors.push_back(line + ": " + error);
            continue;
        }
        row.name = shortName(examples()[e].file) + " " + cells[1] + " " + cells[2];
        table.rows.push_back(row);
    }
    return table;
}

const DocTable& docTable() {
    static const DocTable table = documentedTable();
    return table;
}

TEST(ShippedExamplesTable, OneRowPerExampleDistanceAndAggregation) {
    EXPECT_EQ(docTable().errors, std::vector<std::string>{});
    std::map<std::string, int> seen;
    for (const DocRow& row : docTable().rows) seen[row.name]++;
    std::map<std::string, int> expected;
    for (const Example& ex : examples())
        for (DistanceKind d : allDistances)
            for (AggregatorKind a : allAggregations)
                expected[shortName(ex.file) + " " + test::distanceWord(d) + " " + test::aggregatorWord(a)] = 1;
    EXPECT_EQ(seen, expected);
}

class ShippedExamples : public ::testing::TestWithParam<DocRow> {};

TEST_P(ShippedExamples, MergedBaseAsDocumented) {
    const DocRow& row = GetParam();
    const Example& ex = examples()[row.example];
    EXPECT_EQ(test::merge(ex.instance, row.d, row.a).base, row.base) << "the oracle disagrees with the page";
    EXPECT_EQ(programBase(test::sourcePath(ex.file), ex.instance.N, row.d, row.a), row.base)
        << "the program disagrees with the page";
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedExamples, ::testing::ValuesIn(docTable().rows), test::ByName());

// ---------------------------------------------------------------------------
// max and leximax, as the page compares them (bit v-1 is variable v).

TEST(MaxAndLeximax, LeximaxRefinesMaxUnderEqualSourceWeights) {
    std::mt19937 rng(2002);
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng);
        const int w = 1 + round % 3;
        for (int& sw : inst.sourceWeights) sw = w;
        for (DistanceKind d : allDistances) {
            std::set<unsigned> max = test::merge(inst, d, AggregatorKind::Max).base;
            for (unsigned m : test::merge(inst, d, AggregatorKind::Leximax).base)
                EXPECT_EQ(max.count(m), 1u) << "round " << round << "\n" << inst.text();
        }
    }
}

TEST(MaxAndLeximax, UnequalWeightsMayKeepDisjointModels) {
    // mu = v2, K1 = -v1 & -v2 (weight 1), K2 = v1 (weight 3), Hamming.
    test::Instance inst;
    inst.N = 2;
    inst.integrity = {{2}};
    inst.sources = {{{-1}, {-2}}, {{1}}};
    inst.sourceWeights = {1, 3};
    inst.variableWeights = {1, 1};
    const std::set<unsigned> max = {0b11}, leximax = {0b10};
    EXPECT_EQ(test::merge(inst, DistanceKind::Hamming, AggregatorKind::Max).base, max);
    EXPECT_EQ(test::merge(inst, DistanceKind::Hamming, AggregatorKind::Leximax).base, leximax);
    EXPECT_EQ(programBase(inst, DistanceKind::Hamming, AggregatorKind::Max), max);
    EXPECT_EQ(programBase(inst, DistanceKind::Hamming, AggregatorKind::Leximax), leximax);
}

TEST(MaxAndLeximax, MaxFailsIc6) {
    // mu = -b, K1 = a, K2 = b (a is variable 1, b variable 2), Hamming.
    // IC6: when merging {K1} and merging {K2} have models in common,
    // merging {K1, K2} keeps only such models.
    auto profile = [](const test::Clauses& integrity, std::vector<test::Clauses> sources) {
        test::Instance inst;
        inst.N = 2;
        inst.integrity = integrity;
        inst.sources = sources;
        inst.sourceWeights.assign(sources.size(), 1);
        inst.variableWeights = {1, 1};
        return inst;
    };
    const test::Clauses mu = {{-2}}, k1 = {{1}}, k2 = {{2}};
    const DistanceKind H = DistanceKind::Hamming;
    EXPECT_EQ(test::merge(profile(mu, {k1}), H, AggregatorKind::Max).base, (std::set<unsigned>{0b01}));
    EXPECT_EQ(test::merge(profile(mu, {k2}), H, AggregatorKind::Max).base, (std::set<unsigned>{0b00, 0b01}));
    // Their common part is a & -b; max merges both into both models of mu.
    EXPECT_EQ(test::merge(profile(mu, {k1, k2}), H, AggregatorKind::Max).base, (std::set<unsigned>{0b00, 0b01}));
    EXPECT_EQ(programBase(profile(mu, {k1, k2}), H, AggregatorKind::Max), (std::set<unsigned>{0b00, 0b01}));
    // Leximax keeps the common part.
    EXPECT_EQ(test::merge(profile(mu, {k1}), H, AggregatorKind::Leximax).base, (std::set<unsigned>{0b01}));
    EXPECT_EQ(test::merge(profile(mu, {k2}), H, AggregatorKind::Leximax).base, (std::set<unsigned>{0b00, 0b01}));
    EXPECT_EQ(test::merge(profile(mu, {k1, k2}), H, AggregatorKind::Leximax).base, (std::set<unsigned>{0b01}));
    EXPECT_EQ(programBase(profile(mu, {k1, k2}), H, AggregatorKind::Leximax), (std::set<unsigned>{0b01}));
}

// ---------------------------------------------------------------------------
// The README's table of options

// The option words of the merging mode, as --help lists them: the lines
// "  -word ..." of the section "MERGING MODE:", up to the next "NAME:".
std::set<std::string> helpOptions() {
    // A section head: a capital, then capitals and blanks, then ':'.
    auto sectionHead = [](const std::string& line) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon < 2 || !isupper((unsigned char)line[0])) return false;
        for (size_t i = 1; i < colon; ++i)
            if (!isupper((unsigned char)line[i]) && line[i] != ' ') return false;
        return true;
    };
    std::set<std::string> words;
    std::istringstream help(test::runVantrel({"--help"}).out);
    bool inSection = false;
    for (std::string line; std::getline(help, line);) {
        if (sectionHead(line)) inSection = line.rfind("MERGING MODE", 0) == 0;
        if (inSection && line.rfind("  -", 0) == 0) words.insert(line.substr(2, line.find(' ', 2) - 2));
    }
    return words;
}

// What the help says of -within, -explain and the source lines holds for
// both input formats: a profile's items are its formula lines (not its
// clauses), -explain names the formulas it violates, and a DIMACS clause
// may run over several lines (it ends with 0).
TEST(HelpText, SaysWhatHoldsForProfilesToo) {
    const std::string help = test::runVantrel({"--help"}).out;
    std::string flat;  // the help with its line breaks and indentation as single blanks
    for (char c : help) {
        if (c == '\n' || c == ' ') {
            if (!flat.empty() && flat.back() != ' ') flat += ' ';
        } else {
            flat += c;
        }
    }
    EXPECT_NE(flat.find("each clause of a source (each formula line of a profile's source) is an item"),
              std::string::npos);
    EXPECT_NE(flat.find("the clauses (a profile's formulas) it violates"), std::string::npos);
    EXPECT_EQ(flat.find("one per line ending with 0"), std::string::npos);
}

TEST(ReadmeOptions, OneTableHoldsEveryOptionOfTheHelp) {
    std::istringstream readme(test::readFile(test::sourcePath("README.md")));
    std::vector<std::set<std::string>> tables;  // the option words of each table headed "| option | value | effect |"
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| option | value | effect |") {
            tables.emplace_back();
            inTable = true;
        } else if (inTable && line.rfind("| `-", 0) == 0) {
            tables.back().insert(line.substr(3, line.find('`', 3) - 3));
        } else if (inTable && line.rfind("|", 0) != 0) {
            inTable = false;  // the table ends at its first line that is not a row
        }
    }
    ASSERT_EQ(tables.size(), 1u) << "one table of the merging options";
    const std::set<std::string> help = helpOptions();
    EXPECT_GE(help.size(), 9u) << "the help lists the options";
    EXPECT_EQ(tables[0], help);
}

// `make run` is a newcomer's first run: it builds the program and the solver
// scripts/clasp-maxsat runs, not the whole tree (the tests, the benchmarks),
// and it shows the merged base (its models, the distance table), not the
// head of the result CNF.
TEST(MakeRun, BuildsWhatTheRunNeedsAndShowsTheMergedBase) {
    std::istringstream makefile(test::readFile(test::sourcePath("Makefile")));
    std::string head, recipe;
    for (std::string line; std::getline(makefile, line);) {
        if (line.rfind("run:", 0) == 0)
            head = line;
        else if (!head.empty() && !line.empty() && line[0] == '\t')
            recipe += line + "\n";
        else if (!head.empty())
            break;
    }
    ASSERT_NE(head, "") << "a run target";
    EXPECT_EQ(head.find(" build"), std::string::npos) << head;
    EXPECT_NE(recipe.find("--target vantrel maxsat-portfolio"), std::string::npos) << recipe;
    for (const char* shown : {"-path scripts/clasp-maxsat", "-models 0", "-table text"})
        EXPECT_NE(recipe.find(shown), std::string::npos) << shown << "\n" << recipe;
    EXPECT_EQ(recipe.find("head "), std::string::npos) << recipe;
}

}  // namespace
