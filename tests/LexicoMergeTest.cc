// Leximin and leximax merging end to end: the program runs on seeded random
// instances with the exact solver of the tests; the models of the result
// CNF, projected on the input variables, must be the merged base of the
// brute-force oracle, and the iteration lines must name the groups of the
// oracle's best sorted vector (each distinct distance with its
// multiplicity).  Without -path: the
// unoptimised CNF and the vectors printed for optimisation by other means.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "tests/Oracle.h"
#include "tests/Sat.h"
#include "tests/Support.h"

namespace {

const std::string& solver = test::exactMaxSat();

// The iteration lines of the optimisation for the best sorted vector.
std::string iterationLines(const std::vector<int64_t>& sorted) {
    std::vector<std::pair<int64_t, int64_t>> groups;
    for (int64_t d : sorted) {
        if (groups.empty() || groups.back().first != d) groups.push_back({d, 0});
        ++groups.back().second;
    }
    std::string lines;
    char line[80];
    for (size_t i = 0; i < groups.size(); ++i) {
        snprintf(line, sizeof line, "c %3d: (%5lld, %6lld)\n", (int)i, (long long)groups[i].first,
                 (long long)groups[i].second);
        lines += line;
    }
    return lines;
}

// The lines of `out` from "c run: (score, #base)" up to the line before
// "c Encoding generated in".
std::string loggedIterations(const std::string& out) {
    const std::string start = "c run: (score, #base)\n", end = "c Encoding generated in ";
    size_t from = out.find(start), to = out.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return "<missing>";
    return out.substr(from + start.size(), to - from - start.size());
}

void mergeRounds(unsigned seed, int rounds, const char* encoding) {
    test::TempDir dir;
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        test::Instance inst = test::randomInstance(rng);
        test::DistanceKind d = rng() % 2 ? test::DistanceKind::Hamming : test::DistanceKind::Drastic;
        test::AggregatorKind a = rng() % 2 ? test::AggregatorKind::Leximin : test::AggregatorKind::Leximax;
        std::string input = dir.file("in.txt"), base = dir.file("out");
        test::writeFile(input, inst.text());
        SCOPED_TRACE(std::string("round ") + std::to_string(round) + ", " + test::distanceWord(d) + ", " +
                     test::aggregatorWord(a) + ", instance:\n" + inst.text());

        std::vector<std::string> args = {input,   base,  "-d", test::distanceWord(d), "-a", test::aggregatorWord(a),
                                         "-path", solver};
        if (encoding != nullptr) args.insert(args.end(), {"-lex-encoding", encoding});
        test::RunResult r = test::runVantrel(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        test::Merged expected = test::merge(inst, d, a);
        EXPECT_EQ(test::projectedModels(base + ".cnf", inst.N), expected.base);
        EXPECT_EQ(loggedIterations(r.out), iterationLines(expected.sorted));
        EXPECT_NE(r.out.find("c Encoding generated in " + base + ".cnf\n"), std::string::npos);
    }
}

// 25 rounds per seed, the seeds split over a few cases so that ctest runs
// them in parallel; the default encoding, then the compact one (a sorting
// network) on other seeds.
struct MergeRounds {
    unsigned seed;
    const char* encoding;  // the value of -lex-encoding; null: the option left out
    std::string name;
};
void PrintTo(const MergeRounds& row, std::ostream* os) { *os << row.name; }

const MergeRounds mergeRoundRows[] = {
    {1, nullptr, "seed1"},
    {2, nullptr, "seed2"},
    {3, nullptr, "seed3"},
    {4, nullptr, "seed4"},
    {5, "compact", "compact_seed5"},
    {6, "compact", "compact_seed6"},
    {7, "pairwise", "pairwise_seed7"},
};

class LexicoMergeRandom : public ::testing::TestWithParam<MergeRounds> {};

TEST_P(LexicoMergeRandom, MatchesTheOracle) { mergeRounds(GetParam().seed, 25, GetParam().encoding); }

INSTANTIATE_TEST_SUITE_P(Seeds, LexicoMergeRandom, ::testing::ValuesIn(mergeRoundRows), test::ByName());

// Integers of a printed vector line "c [g] l1 l2 ... 0" after its tag.
std::vector<int> vectorLine(const std::string& line, const std::string& tag) {
    std::istringstream in(line.substr(tag.size()));
    std::vector<int> lits;
    for (int x; in >> x;) lits.push_back(x);
    return lits;
}

TEST(LexicoMerge, WithoutSolverPrintsTheVectorsToOptimise) {
    // Three variables of weight 1 (distance width 2), two sources of weights
    // 1 and 2 (total weight 3: group weights of 2 bits).
    test::Instance inst;
    inst.N = 3;
    inst.integrity = {{1, 2}};
    inst.sources = {{{1}, {-3}}, {{-1}, {-2}}};
    inst.sourceWeights = {1, 2};
    inst.variableWeights = {1, 1, 1};
    test::TempDir dir;
    std::string input = dir.file("in.txt"), base = dir.file("out");
    test::writeFile(input, inst.text());
    for (const char* word : {"leximin", "leximax"}) {
        SCOPED_TRACE(word);
        test::RunResult r = test::runVantrel({input, base, "-d", "hamming", "-a", word});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(test::fileExists(base + ".wcnf"));

        std::istringstream out(r.out);
        std::vector<std::string> lines;
        for (std::string l; std::getline(out, l);) lines.push_back(l);
        auto at = std::find(lines.begin(), lines.end(),
                            "c Here you find the necessary information to optimize the problem by our own");
        ASSERT_TRUE(lines.end() - at >= 8) << r.out;
        EXPECT_EQ(at[1], "c Vectors you have to minimize (the score vector)");
        std::vector<int> last;
        for (int g = 0; g < 2; ++g) {
            std::string tag = "c [" + std::to_string(g) + "] ";
            ASSERT_EQ(at[2 + g].substr(0, tag.size()), tag);
            std::vector<int> lits = vectorLine(at[2 + g], tag);
            EXPECT_EQ(lits.size(), 3u) << at[2 + g];  // two bits and the final 0
            EXPECT_EQ(lits.back(), 0);
        }
        EXPECT_EQ(at[4], "");
        EXPECT_EQ(at[5], std::string("c Vector you have to ") +
                             (std::string(word) == "leximin" ? "maximize" : "minimize") +
                             " in the order (left to right, give v[i] give the number of agents with the score i) ");
        for (int g = 0; g < 2; ++g) {
            std::string tag = "c {" + std::to_string(g) + "} ";
            ASSERT_EQ(at[6 + g].substr(0, tag.size()), tag);
            last = vectorLine(at[6 + g], tag);
            EXPECT_EQ(last.size(), 3u) << at[6 + g];
            EXPECT_EQ(last.back(), 0);
        }
        // The last variable of the encoding is the top bit of the last
        // weight row; the header announces one more.
        std::string cnf = test::readFile(base + ".cnf");
        std::string header = cnf.substr(0, cnf.find('\n'));
        EXPECT_EQ(header,
                  "p cnf " + std::to_string(last[1] + 1) + " " + std::to_string(test::readCnf(base + ".cnf").size()));
        // Nothing is optimised: every model of the constraint remains.
        EXPECT_EQ(test::projectedModels(base + ".cnf", 3), (std::set<unsigned>{1, 2, 3, 5, 6, 7}));
    }
}

}  // namespace
