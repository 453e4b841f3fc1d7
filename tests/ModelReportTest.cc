// What the reader refuses in weight and name lines (with the line number,
// plain and gzip input alike), weight lines spread over several lines, and
// what -models says beside each model: the
// distances and the aggregate against the brute-force oracle, the names, the
// declared but unused variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Oracle.h"
#include "tests/Support.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;

const std::string& solver = test::exactMaxSat();

void writeGzip(const std::string& path, const std::string& text) {
    gzFile gz = gzopen(path.c_str(), "wb1");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, text.data(), (unsigned)text.size()), (int)text.size());
    gzclose(gz);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// ---------------------------------------------------------------------------
// Malformed weight and name lines

TEST(LineErrors, OneLineWithTheLineNumberInEveryModeAndEncoding) {
    // Three lines before the faulty one, a clause spanning two of them, so
    // that the number is that of lines, not of clauses.
    const std::string head = "p cnf 5 1\n1\n-2 0\ns 1\n";
    const char* weight = "\"w V W or w [LO HI] W\"";
    struct Row {
        const char* line;
        std::string error;
        int at = 5;  // the line of the error
    };
    const Row rows[] = {
        {"w [2 3 4 5] 1", std::string("expected ']' after HI in ") + weight + ", found '4'"},
        {"w 2 3 4", std::string("expected the end of the line after W in ") + weight + ", found '4'"},
        {"w 2 x", std::string("expected the weight W in ") + weight + ", found 'x'"},
        // Parts on several lines: the line of the part at fault; a closing
        // byte other than ']' and anything after W on its line stay errors.
        {"w 2\nc 3", std::string("expected the weight W in ") + weight + ", found 'c'", 6},
        {"w [2 3)\n1", std::string("expected ']' after HI in ") + weight + ", found ')'"},
        {"w\n[ 2\n3 4 ] 1", std::string("expected ']' after HI in ") + weight + ", found '4'", 7},
        {"w\n[2\n3]\n1 2", std::string("expected the end of the line after W in ") + weight + ", found '2'", 8},
        {"w\n2\n\n3 4", std::string("expected the end of the line after W in ") + weight + ", found '4'", 8},
        {"w\nx 3", std::string("expected the variable V in ") + weight + ", found 'x'", 6},
        {"w [2 3] 1 ]", std::string("expected the end of the line after W in ") + weight + ", found ']'"},
        {"w x 3", std::string("expected the variable V in ") + weight + ", found 'x'"},
        {"w [1 - 2] 3", std::string("expected the variable HI in ") + weight + ", found '-'"},
        {"w 3 4x", std::string("expected the weight W in ") + weight + ", found '4x'"},
        {"w [1 2] 1e3", std::string("expected the weight W in ") + weight + ", found '1e3'"},
        {"c name 0 zero", "expected a variable V from 1 to 2147483646 in \"c name V TEXT\", found ' '"},
        {"c name 2",
         "expected the name TEXT (one word, not starting with '-') in \"c name V TEXT\", found the end of the line"},
        {"c name 2 -x", "expected the name TEXT (one word, not starting with '-') in \"c name V TEXT\", found '-'"},
        {"c name 2 two words", "expected the end of the line after TEXT (one word) in \"c name V TEXT\", found 'w'"},
        {"c name 2x y", "expected a blank after V in \"c name V TEXT\", found 'x'"},
    };
    test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::string text = head + row.line + "\n2 0\n";
        test::writeFile(dir.file("in.txt"), text);
        writeGzip(dir.file("in.gz"), text);
        const std::string expected = "PARSE ERROR! Line " + std::to_string(row.at) + ": " + row.error + "\n";
        for (const char* file : {"in.txt", "in.gz"}) {
            test::RunResult info = test::runVantrel({file, "-info"}, dir.path());
            EXPECT_EQ(info.status, 3) << file;
            EXPECT_EQ(info.err, expected) << file;
            EXPECT_EQ(info.out, "") << file;
            test::RunResult merge = test::runVantrel({file, "out", "-d", "hamming", "-a", "sum"}, dir.path());
            EXPECT_EQ(merge.status, 3) << file;
            EXPECT_EQ(merge.err, expected) << file;
        }
    }
}

TEST(LineErrors, LineNumberBeyondTheFirstBufferOfAGzipFile) {
    // Past the reader's 1 MiB buffer: the count comes from reading the input
    // again, across refills, after a clause path that counts nothing.
    std::string text = "p cnf 3 0\n";
    const int clauses = 200000;
    for (int i = 0; i < clauses; ++i) text += "1 -2 3 0\n";
    text += "w 1 2 3\n";
    test::TempDir dir;
    writeGzip(dir.file("big.gz"), text);
    test::RunResult r = test::runVantrel({"big.gz", "-info"}, dir.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(r.err,
                ::testing::StartsWith("PARSE ERROR! Line " + std::to_string(clauses + 2) + ": expected the end"));
}

TEST(LineErrors, WellFormedWeightAndNameLinesReadAsBefore) {
    // The same instance with weight lines spelt in every accepted way, and
    // name lines, reads to the same listing as its plain form.
    const std::string plain = "p cnf 3 1\n1 2 0\ns 1\n-1 0\nw 1 2\nw 2 2\nw 3 0\n";
    const std::string spelt =
        "c name 1 alpha\np cnf 3 1\n1 2 0\ns 1\n-1 0\nw\t1 2 \r\nw [ 2 2 ] 2\nc name 3 gamma\nw [3 3]0";
    test::TempDir dir;
    test::writeFile(dir.file("plain.txt"), plain);
    writeGzip(dir.file("spelt.gz"), spelt);
    test::RunResult a = test::runVantrel({"plain.txt", "-info"}, dir.path());
    test::RunResult b = test::runVantrel({"spelt.gz", "-info"}, dir.path());
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(b.err, "");
}

// Weight lines whose parts stand on several lines: every output of a run,
// result files and standard output, is byte for byte that of the same
// instance with each weight line on one line.
TEST(SpreadWeightLines, GiveTheOutputsOfTheOneLineForm) {
    const std::string head = "p cnf 4 2\n1 2 0\ns 1\n-1 -3 0\ns 2\n3 4 0\n-2 0\n";
    const std::string oneLine = head + "w [2 3] 3\nw 4 2\n";
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"every part on its line", head + "w\n[\n2\n3\n]\n3\nw\n4\n2\n"},
        {"weight on the next line", head + "w [2 3]\n3\nw 4\n2\n"},
        {"bracket closed on the next line, blank lines", head + "w [ 2 3\n\n] 3\nw 4\r\n\t2 \t\n"},
        {"no line feed at the end", head + "w [2\n3] 3\nw 4\n2"},
        {"weight lines among the clauses", "p cnf 4 2\n1 2 0\ns 1\nw\n[2 3]\n3\n-1 -3 0\ns 2\nw 4\n 2\n3 4 0\n-2 0\n"},
    };
    const std::vector<std::vector<std::string>> runs = {
        {"-d", "hamming", "-a", "sum", "-path", solver, "-models", "0"},
        {"-d", "hamming", "-a", "leximax", "-path", solver},
        {"-d", "drastic", "-a", "psum", "-path", solver},
    };
    // Everything but the line of the time taken.
    auto withoutTime = [](const std::string& out) {
        std::string kept;
        for (const std::string& l : lines(out))
            if (l.compare(0, 18, "c Compilation time") != 0) kept += l + "\n";
        return kept;
    };
    for (const std::vector<std::string>& options : runs) {
        SCOPED_TRACE(options[3]);
        test::TempDir ref;
        test::writeFile(ref.file("in.txt"), oneLine);
        std::vector<std::string> args = {"in.txt", "out"};
        args.insert(args.end(), options.begin(), options.end());
        test::RunResult expected = test::runVantrel(args, ref.path());
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            test::TempDir dir;
            test::writeFile(dir.file("in.txt"), row.text);
            test::RunResult r = test::runVantrel(args, dir.path());
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, expected.err);
            EXPECT_EQ(withoutTime(r.out), withoutTime(expected.out));
            for (const char* ext : {".cnf", ".wcnf", ".opt"})
                EXPECT_EQ(test::readFile(dir.file(std::string("out") + ext)),
                          test::readFile(ref.file(std::string("out") + ext)))
                    << ext;
        }
    }
}

// ---------------------------------------------------------------------------
// Distances and aggregate beside each model

struct Listed {
    unsigned model = 0;
    std::vector<int64_t> distances;
    std::string aggregate;  // what follows the distances: "sum S" or "leximin ..."
};

// The "v" lines and the "c distances" line after each (after its names line).
std::vector<Listed> listedWithDistances(const std::string& out, int N, std::string& malformed) {
    std::vector<Listed> got;
    std::vector<std::string> ls = lines(out);
    for (size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].compare(0, 2, "v ") != 0) continue;
        Listed l;
        std::istringstream v(ls[i].substr(2));
        for (int x = 1, lit; x <= N && (v >> lit); ++x)
            if (lit > 0) l.model |= 1u << (x - 1);
        // A names line may come first; without source: "c distances, AGG ...".
        size_t j = i + 1 < ls.size() && ls[i + 1].compare(0, 9, "c names: ") == 0 ? i + 2 : i + 1;
        if (j >= ls.size() || ls[j].compare(0, 11, "c distances") != 0) {
            malformed = ls[i];
            continue;
        }
        std::string rest = ls[j].substr(11);
        size_t comma = rest.find(", ");
        std::istringstream d(rest.substr(0, comma));
        for (int64_t x; d >> x;) l.distances.push_back(x);
        l.aggregate = comma == std::string::npos ? "" : rest.substr(comma + 2);
        if (!l.aggregate.empty() && l.aggregate.back() == ' ') l.aggregate.pop_back();
        got.push_back(l);
    }
    return got;
}

// The aggregate as the listing writes it, from the oracle's distances.
std::string expectedAggregate(const test::Instance& inst, AggregatorKind a, int power, const std::vector<int64_t>& d) {
    if (a == AggregatorKind::Sum || a == AggregatorKind::Max || a == AggregatorKind::Psum) {
        int64_t s = 0;
        for (size_t k = 0; k < d.size(); ++k) {
            int64_t term = inst.sourceWeights[k] * (a == AggregatorKind::Psum ? (int64_t)std::pow(d[k], power) : d[k]);
            s = a == AggregatorKind::Max ? std::max(s, term) : s + term;
        }
        return std::string(test::aggregatorWord(a)) + " " + std::to_string(s);
    }
    std::vector<int64_t> sorted;
    for (size_t k = 0; k < d.size(); ++k) sorted.insert(sorted.end(), (size_t)inst.sourceWeights[k], d[k]);
    if (a == AggregatorKind::Leximin)
        std::sort(sorted.begin(), sorted.end());
    else
        std::sort(sorted.rbegin(), sorted.rend());
    std::string s = test::aggregatorWord(a);
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        s += " " + std::to_string(sorted[i]);
        if (j - i > 1) s += "*" + std::to_string(j - i);
        i = j;
    }
    return s;
}

struct DistanceRounds {
    AggregatorKind a;
    int power;
    unsigned seed;
    const char* name;
};
void PrintTo(const DistanceRounds& r, std::ostream* os) { *os << r.name; }

class ModelDistances : public ::testing::TestWithParam<DistanceRounds> {};

// Max takes the distances by a least descent on the result (its bits only
// bound them); the others read the bits.  Either way they must be the
// distances of the definition.
TEST_P(ModelDistances, MatchTheOracle) {
    const AggregatorKind a = GetParam().a;
    const int power = GetParam().power;
    std::mt19937 rng(GetParam().seed);
    test::TempDir dir;
    for (DistanceKind d : {DistanceKind::Hamming, DistanceKind::Drastic})
        for (int round = 0; round < 5 && !::testing::Test::HasFailure(); ++round) {
            test::Instance inst = test::randomInstance(rng);
            if (inst.N == 0) continue;
            SCOPED_TRACE(std::string(test::distanceWord(d)) + " round " + std::to_string(round) + ":\n" + inst.text());
            test::writeFile(dir.file("in.txt"), inst.text());
            std::vector<std::string> args = {
                "in.txt", "out",     "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
                solver,   "-models", "0"};
            if (a == AggregatorKind::Psum) args.insert(args.end(), {"-power", std::to_string(power)});
            test::RunResult r = test::runVantrel(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            std::string malformed;
            std::vector<Listed> got = listedWithDistances(r.out, inst.N, malformed);
            EXPECT_EQ(malformed, "");
            test::Merged merged = test::merge(inst, d, a, power);
            ASSERT_EQ(got.size(), merged.base.size());
            for (const Listed& l : got) {
                SCOPED_TRACE("model " + std::to_string(l.model));
                std::vector<int64_t> expected;
                for (size_t k = 0; k < inst.sources.size(); ++k)
                    expected.push_back(test::distanceToSource(inst, d, l.model, k));
                EXPECT_EQ(l.distances, expected);
                EXPECT_EQ(l.aggregate, expectedAggregate(inst, a, power, expected));
                if (a == AggregatorKind::Sum || a == AggregatorKind::Max || a == AggregatorKind::Psum) {
                    EXPECT_EQ(l.aggregate, std::string(test::aggregatorWord(a)) + " " + std::to_string(merged.sum));
                }
            }
        }
}

const DistanceRounds distanceRounds[] = {
    {AggregatorKind::Sum, 2, 21, "sum"},         {AggregatorKind::Leximin, 2, 22, "leximin"},
    {AggregatorKind::Leximax, 2, 23, "leximax"}, {AggregatorKind::Max, 2, 24, "max"},
    {AggregatorKind::Psum, 3, 25, "psum_3"},
};
INSTANTIATE_TEST_SUITE_P(Table, ModelDistances, ::testing::ValuesIn(distanceRounds), test::ByName());

// Max bounds every weighted distance by the optimum, so a copy of a near
// source may sit anywhere within the bound: here the third source holds every
// model but 000, and its copies may drift up to distance 2 while the true
// distance of each merged model to it is 0.
TEST(ModelDistances, MaxShowsTheLeastDistancesNotTheBound) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 3 3\ns 1\n1 0\n2 0\n3 0\ns 1\n-1 0\n-2 0\n-3 0\ns 1\n1 2 3 0\n");
    test::RunResult r =
        test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "max", "-path", solver, "-models", "0"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string malformed;
    std::vector<Listed> got = listedWithDistances(r.out, 3, malformed);
    EXPECT_EQ(malformed, "");
    ASSERT_EQ(got.size(), 6u);  // one or two variables true
    for (const Listed& l : got) {
        int ones = __builtin_popcount(l.model);
        EXPECT_EQ(l.distances, (std::vector<int64_t>{3 - ones, ones, 0})) << "model " << l.model;
        EXPECT_EQ(l.aggregate, "max 2");
    }
}

// ---------------------------------------------------------------------------
// Names and declared variables

TEST(ModelNotes, NamesUnusedVariablesAndTheCountOverTheDeclaredOnes) {
    // Variables 1..3 used, 4..6 declared only; variable 2 has no name and
    // variable 5 a name that no model shows.  One source: x1 and not x3.
    const std::string text =
        "c name 1 pool\nc name 3 car\nc name 5 unused\nc name 1 swim\np cnf 6 1\ns 1\n1 0\n-3 0\nw 2 1\n";
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), text);
    test::RunResult r =
        test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver, "-models", "0"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "c WARNING! DIMACS header mismatch: wrong number of variables.\n"
              "c Variables 4..6 are declared but unused: free in every merged model\n");
    std::vector<std::string> ls = lines(r.out);
    std::vector<std::string> tail(ls.end() - 7, ls.end());
    // Variable 2 is free: two models, in either order.
    std::vector<std::string> first = {"v 1 -2 -3 0", "c names: swim -2 -car", "c distances 0, sum 0"};
    std::vector<std::string> second = {"v 1 2 -3 0", "c names: swim 2 -car", "c distances 0, sum 0"};
    if (tail[0] != first[0]) std::swap(first, second);
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 3), first);
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 3, tail.begin() + 6), second);
    EXPECT_EQ(tail[6], "c Number of merged models: 2 over variables 1..3, 2 x 2^3 = 16 over the 6 declared variables");

    // A limit: both figures are lower bounds.  One declared variable more.
    test::writeFile(dir.file("in.txt"), "p cnf 4 1\ns 1\n1 0\nw 3 1\n");
    r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "leximin", "-path", solver, "-models", "1"},
                         dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, ::testing::HasSubstr("\nc Variable 4 is declared but unused: free in every merged model\n"));
    EXPECT_EQ(lines(r.out).back(),
              "c Number of merged models: at least 1 over variables 1..3, at least 1 x 2^1 = 2 over the 4 declared "
              "variables");
    EXPECT_EQ(r.out.find("c names:"), std::string::npos) << "no name line in the file: no names line";
}

}  // namespace
