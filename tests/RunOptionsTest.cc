// The options for the person at the terminal: -models lists the merged base
// (checked against the brute-force oracle), -show marks the input variables
// in the result CNF, -verbose reports sizes and times, -timeout stops a solver
// that runs too long with everything it started, and the seed of the split
// mode.  Each of them leaves every other line of output and every file as a
// run without it has them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>

#include "tests/Oracle.h"
#include "tests/Support.h"

namespace {

using test::AggregatorKind;
using test::DistanceKind;

const std::string& solver = test::exactMaxSat();
// The program prints this line after the message of a usage error; the tests below compare the
// whole error output with message plus hint.
const std::string usageHint = "c see vantrel --help\n";

// The newlines are dropped, and a final newline adds no empty line: "a\nb\n" gives a and b. A last
// line without newline is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// compare cuts the range to the length of s, so a string shorter than the prefix is unequal and
// nothing is read past its end.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The "v" lines of an output as interpretations (bit v-1 is variable v).  A
// line must hold the literals of 1..N in order, then 0.
struct Listing {
    std::set<unsigned> models;
    size_t nbLines = 0;
    std::string malformed;  // the first line that is not a model line of N variables
};

// With N = 3 the line "v 1 -2 3 0" sets bits 0 and 2, so m is 5. A malformed line still counts in
// nbLines and still puts its partial mask into models, so callers look at malformed as well. A
// repeated model raises nbLines but not the size of the set, which is how the tests notice
// duplicates. The mask is an unsigned, which limits N to its number of bits.
Listing listing(const std::string& out, int N) {
    Listing l;
    for (const std::string& line : lines(out)) {
        if (!startsWith(line, "v ")) continue;
        ++l.nbLines;
        std::istringstream in(line.substr(2));
        unsigned m = 0;
        bool ok = true;
        int lit = 0;
        for (int v = 1; v <= N && ok; ++v) {
            ok = (in >> lit) && (lit == v || lit == -v);
            if (lit > 0) m |= 1u << (v - 1);
        }
        std::string rest;
        // After the N literals there must be a 0 and then no further word. With N = 0 the loop is
        // skipped and "v 0" is well formed, with mask 0 for the empty interpretation.
        ok = ok && (in >> lit) && lit == 0 && !(in >> rest);
        if (!ok && l.malformed.empty()) l.malformed = line;
        l.models.insert(m);
    }
    return l;
}

std::string lastLine(const std::string& out) {
    std::vector<std::string> ls = lines(out);
    return ls.empty() ? "" : ls.back();
}

std::vector<std::string> mergeArgs(const std::string& in, const std::string& out, DistanceKind d, AggregatorKind a,
                                   bool withSolver) {
    // The order matters: the output name is element 1, and the -show test replaces it there to
    // write to other files.
    std::vector<std::string> args = {in, out, "-d", test::distanceWord(d), "-a", test::aggregatorWord(a)};
    if (withSolver) args.insert(args.end(), {"-path", solver});
    return args;
}

// args is taken by value, so the caller's vector stays as it was and can be extended again for the
// next run.
std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// ---------------------------------------------------------------------------
// -models

// Five random instances per row.
struct ListedBaseRounds {
    AggregatorKind a;
    DistanceKind d;
    unsigned seed;
    std::string name;
};
void PrintTo(const ListedBaseRounds& row, std::ostream* os) { *os << row.name; }

const ListedBaseRounds listedBaseRounds[] = {
    {AggregatorKind::Sum, DistanceKind::Hamming, 11, "sum hamming seed 11"},
    {AggregatorKind::Sum, DistanceKind::Drastic, 12, "sum drastic seed 12"},
    {AggregatorKind::Leximin, DistanceKind::Hamming, 13, "leximin hamming seed 13"},
    {AggregatorKind::Leximin, DistanceKind::Drastic, 14, "leximin drastic seed 14"},
    {AggregatorKind::Leximax, DistanceKind::Hamming, 15, "leximax hamming seed 15"},
    {AggregatorKind::Leximax, DistanceKind::Drastic, 16, "leximax drastic seed 16"},
    {AggregatorKind::Max, DistanceKind::Hamming, 17, "max hamming seed 17"},
    {AggregatorKind::Max, DistanceKind::Drastic, 18, "max drastic seed 18"},
    {AggregatorKind::Psum, DistanceKind::Hamming, 19, "psum hamming seed 19"},
    {AggregatorKind::Psum, DistanceKind::Drastic, 20, "psum drastic seed 20"},
};

class ModelsOptionRandom : public ::testing::TestWithParam<ListedBaseRounds> {};

TEST_P(ModelsOptionRandom, ListsTheOracleBase) {
    const AggregatorKind a = GetParam().a;
    const DistanceKind d = GetParam().d;
    std::mt19937 rng(GetParam().seed);
    test::TempDir dir;
    // HasFailure() ends the loop after the first bad round, so the log shows one failing instance
    // instead of the whole series.
    for (int round = 0; round < 5 && !HasFailure(); ++round) {
        test::Instance inst = test::randomInstance(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", instance:\n" + inst.text());
        test::writeFile(dir.file("in.txt"), inst.text());
        // Half the rounds read back a file that opens with the projection lines.
        std::vector<std::string> more = {"-models", "0"};
        if (round % 2) more.insert(more.end(), {"-show", "1"});
        test::RunResult r = test::runVantrel(plus(mergeArgs("in.txt", "out", d, a, true), more), dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::set<unsigned> expected = test::merge(inst, d, a).base;
        Listing got = listing(r.out, inst.N);
        // Checked along with the set, because a line that listing() could not parse may still have
        // left a mask that happens to be right.
        EXPECT_EQ(got.malformed, "");
        EXPECT_EQ(got.models, expected);
        // The sets can be equal although a model was printed twice; the number of lines shows
        // that.
        EXPECT_EQ(got.nbLines, expected.size()) << "a model listed twice";
        EXPECT_EQ(lastLine(r.out), "c Number of merged models: " + std::to_string(expected.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelsOptionRandom, ::testing::ValuesIn(listedBaseRounds), test::ByName());

TEST(ModelsOption, StopsAtTheLimit) {
    // One source that only forbids all three false: every one of its seven
    // models is at distance 0, so the merged base is those seven.
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 3 1\ns 1\n1 2 3 0\n");
    // The masks of listing(): 0 would be all three variables false, which the clause 1 2 3
    // forbids, and 1 to 7 are the rest.
    const std::set<unsigned> seven = {1, 2, 3, 4, 5, 6, 7};
    struct Row {
        const char* limit;
        size_t listed;
        const char* count;
    };
    // The limit 7 is the edge: the base has exactly seven models, so the count must be a plain 7,
    // while the limit 6 leaves one out and says "at least". The limit 0 means no limit.
    const Row rows[] = {
        {"1", 1, "at least 1"}, {"6", 6, "at least 6"}, {"7", 7, "7"}, {"100", 7, "7"}, {"0", 7, "7"},
    };
    for (AggregatorKind a : {AggregatorKind::Sum, AggregatorKind::Leximax})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(test::aggregatorWord(a)) + " -models " + row.limit);
            test::RunResult r = test::runVantrel(
                plus(mergeArgs("in.txt", "out", DistanceKind::Hamming, a, true), {"-models", row.limit}), dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            Listing got = listing(r.out, 3);
            EXPECT_EQ(got.malformed, "");
            EXPECT_EQ(got.nbLines, row.listed);
            EXPECT_EQ(got.models.size(), row.listed) << "a model listed twice";
            // Which models come first under a small limit is left open; they only have to be among
            // the seven.
            for (unsigned m : got.models) EXPECT_EQ(seven.count(m), 1u) << m;
            EXPECT_EQ(lastLine(r.out), std::string("c Number of merged models: ") + row.count);
        }
}

TEST(ModelsOption, NoInputVariableGivesTheEmptyModel) {
    // Over no variable the merged base of a consistent instance is the one
    // empty interpretation.
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 0 1\ns 1\n");
    for (AggregatorKind a : {AggregatorKind::Sum, AggregatorKind::Leximin}) {
        SCOPED_TRACE(test::aggregatorWord(a));
        test::RunResult r = test::runVantrel(
            plus(mergeArgs("in.txt", "out", DistanceKind::Drastic, a, true), {"-models", "0"}), dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, ::testing::EndsWith("\nv 0\nc Number of merged models: 1\n"));
    }
}

TEST(ModelsOption, WithoutSolverOneLineInstead) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath("examples/agents.txt")));
    struct Row {
        AggregatorKind a;
        const char* note;
    };
    // Without -path the first three write no result CNF at all. The lexicographic ones do write
    // one, but it is not yet restricted to the optimum, so its models would not be the merged
    // base, and the note gives that other reason.
    const Row rows[] = {
        {AggregatorKind::Sum, "c No result CNF to enumerate: -models needs -path"},
        {AggregatorKind::Max, "c No result CNF to enumerate: -models needs -path"},
        {AggregatorKind::Psum, "c No result CNF to enumerate: -models needs -path"},
        {AggregatorKind::Leximin, "c No merged base to enumerate: the result CNF is not optimised without -path"},
        {AggregatorKind::Leximax, "c No merged base to enumerate: the result CNF is not optimised without -path"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(test::aggregatorWord(row.a));
        test::RunResult r = test::runVantrel(
            plus(mergeArgs("in.txt", "out", DistanceKind::Hamming, row.a, false), {"-models", "3"}), dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lastLine(r.out), row.note);
        EXPECT_EQ(listing(r.out, 3).nbLines, 0u);
    }
}

// ---------------------------------------------------------------------------
// -show

TEST(ShowOption, ProjectionLinesOpenAnOtherwiseEqualCnf) {
    struct Row {
        const char* name;
        std::string input;
        AggregatorKind a;
        bool withSolver;
        // The exact text expected in front of the plain CNF: a fixed first line, then the input
        // variables from 1 upwards closed by 0. Without variables the list is just the 0.
        std::string lines;
    };
    const std::string agents = test::readFile(test::sourcePath("examples/agents.txt"));
    const std::string meeting = test::readFile(test::sourcePath("examples/meeting.txt"));
    const Row rows[] = {
        {"sum", agents, AggregatorKind::Sum, true, "c t pmc\nc p show 1 2 3 0\n"},
        {"leximin", meeting, AggregatorKind::Leximin, true, "c t pmc\nc p show 1 2 3 4 0\n"},
        {"leximax without solver", agents, AggregatorKind::Leximax, false, "c t pmc\nc p show 1 2 3 0\n"},
        {"no variable", "p cnf 0 1\ns 1\n", AggregatorKind::Leximax, true, "c t pmc\nc p show 0\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), row.input);
        // Three runs on the same input with different output names, so that their files lie side
        // by side for the comparison below.
        std::vector<std::string> args = mergeArgs("in.txt", "plain", DistanceKind::Hamming, row.a, row.withSolver);
        ASSERT_EQ(test::runVantrel(args, dir.path()).status, 0);
        args[1] = "shown";
        ASSERT_EQ(test::runVantrel(plus(args, {"-show", "1"}), dir.path()).status, 0);
        args[1] = "zero";
        ASSERT_EQ(test::runVantrel(plus(args, {"-show", "0"}), dir.path()).status, 0);

        std::string plain = test::readFile(dir.file("plain.cnf"));
        // Two empty texts would compare equal and prove nothing, so the plain CNF must have
        // content first.
        ASSERT_FALSE(plain.empty());
        // Byte for byte: -show may put lines in front but must not renumber or reorder anything
        // behind them.
        EXPECT_EQ(test::readFile(dir.file("shown.cnf")), row.lines + plain);
        EXPECT_EQ(test::readFile(dir.file("zero.cnf")), plain);
        // The problem handed to the solver gets no projection lines; they belong to the result CNF
        // alone.
        EXPECT_EQ(test::readFile(dir.file("shown.wcnf")), test::readFile(dir.file("plain.wcnf")));
    }
}

// ---------------------------------------------------------------------------
// Every other line unchanged

// Standard output without the lines that the new options add and without the
// compilation time.
std::string withoutNewLines(const std::string& out) {
    // Prefixes, matched at the start of a line. An option that prints a new kind of line needs its
    // prefix here, or the comparison with the plain run fails. The compilation time is in the list
    // because it differs from run to run.
    static const char* const added[] = {
        "c\t\tmodels  : ",
        "c\t\tshow    : ",
        "c\t\tverbose : ",
        "c\t\ttimeout : ",
        "c stage ",
        "c write ",
        "c solver run ",
        "c solver: o ",
        "c check: ",
        "c listing: ",
        "v ",
        "c Number of merged models: ",
        "c No result CNF to enumerate",
        "c No merged base to enumerate",
        "c Compilation time: ",
        "c distances ",
        "c names: ",
    };
    std::string kept;
    for (const std::string& line : lines(out)) {
        bool drop = false;
        for (const char* p : added) drop = drop || startsWith(line, p);
        if (!drop) kept += line + "\n";
    }
    return kept;
}

TEST(TerminalOptions, LeaveEveryOtherLineAndFileUnchanged) {
    struct Config {
        const char* example;
        DistanceKind d;
        AggregatorKind a;
        bool withSolver;
    };
    // The last two run without a solver, once under an aggregator that then writes no result CNF
    // and once under one that does.
    const Config configs[] = {
        {"examples/agents.txt", DistanceKind::Hamming, AggregatorKind::Sum, true},
        {"examples/meeting.txt", DistanceKind::Drastic, AggregatorKind::Leximin, true},
        {"examples/survey.txt", DistanceKind::Hamming, AggregatorKind::Leximax, true},
        {"examples/agents.txt", DistanceKind::Drastic, AggregatorKind::Sum, false},
        {"examples/meeting.txt", DistanceKind::Hamming, AggregatorKind::Leximax, false},
    };
    // The fourth variant gives the options with their value 0, which must equal leaving them out;
    // the last one combines all four. A limit of 60 seconds is meant to stay out of reach, so that
    // -timeout has nothing to stop.
    const std::vector<std::vector<std::string>> variants = {
        {"-verbose", "1"},
        {"-models", "2"},
        {"-timeout", "60"},
        {"-show", "0", "-verbose", "0"},
        {"-verbose", "1", "-models", "0", "-timeout", "60", "-show", "1"},
    };
    for (const Config& c : configs) {
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath(c.example)));
        std::vector<std::string> args = mergeArgs("in.txt", "out", c.d, c.a, c.withSolver);
        test::RunResult base = test::runVantrel(args, dir.path());
        ASSERT_EQ(base.status, 0) << base.err;
        // Read before the loop, because the variants write to the same output names and replace
        // these files.
        std::string cnf = test::readFile(dir.file("out.cnf")), wcnf = test::readFile(dir.file("out.wcnf"));
        for (const std::vector<std::string>& more : variants) {
            std::string name = std::string(c.example) + " " + test::aggregatorWord(c.a);
            for (const std::string& m : more) name += " " + m;
            SCOPED_TRACE(name);
            test::RunResult r = test::runVantrel(plus(args, more), dir.path());
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(withoutNewLines(r.out), withoutNewLines(base.out));
            EXPECT_EQ(r.err, base.err);
            std::string got = test::readFile(dir.file("out.cnf"));
            bool shown = false;
            // Looks for -show directly followed by 1; i + 1 < size() keeps the look ahead inside
            // the vector. The variant with "-show 0" leaves shown false, so its CNF is compared
            // uncut.
            for (size_t i = 0; i + 1 < more.size(); ++i) shown = shown || (more[i] == "-show" && more[i + 1] == "1");
            // Where the plain run has no result CNF there are no projection lines to look for, and
            // the two texts are compared as they are. Otherwise everything before the header is
            // cut off, and the rest must equal the plain CNF.
            if (shown && !cnf.empty()) {
                EXPECT_TRUE(startsWith(got, "c t pmc\nc p show "));
                got = got.substr(got.find("p cnf"));
            }
            EXPECT_EQ(got, cnf);
            EXPECT_EQ(test::readFile(dir.file("out.wcnf")), wcnf);
        }
    }
}

// ---------------------------------------------------------------------------
// -verbose

struct Report {
    std::vector<std::string> stages;  // names in order
    // Sums over the stages, to be compared with the header of the result CNF.
    int64_t variables = 0, clauses = 0;
    std::vector<std::pair<std::string, long>> writes;  // file, bytes
    std::vector<int> runs;                             // solver run numbers
    std::vector<long long> costs;                      // "c solver: o" values
    std::vector<long long> listings;                   // "c listing:" model counts
    std::vector<std::string> unparsed;                 // report lines off format
};

// Parses the report lines and checks that printing the parsed values back
// with the documented formats gives the lines again.
Report report(const std::string& out) {
    // Scanning is lenient, printing is strict. sscanf takes any blanks and any number of decimals,
    // and its result does not tell whether the final " s" was there. Printing the values again
    // with the exact format and comparing shows such differences: a time written as 0.5 s comes
    // back as 0.500 s, and the line goes to unparsed.
    Report rep;
    char buf[512];
    for (const std::string& line : lines(out)) {
        char name[64], file[256];
        int vars = 0, run = 0;
        size_t cls = 0, bytes = 0;
        double t = 0;
        long long cost = 0;
        // The widths 63 and 255 leave room for the closing zero in name and file. The result must
        // be 4, the number of conversions, so that a line which matches halfway is not taken.
        if (sscanf(line.c_str(), "c stage %63[a-z]: +%d variables, +%zu clauses, %lf s", name, &vars, &cls, &t) == 4) {
            snprintf(buf, sizeof buf, "c stage %s: +%d variables, +%zu clauses, %.3f s", name, vars, cls, t);
            rep.stages.push_back(name);
            rep.variables += vars;
            rep.clauses += (int64_t)cls;
        } else if (sscanf(line.c_str(), "c write %255[^:]: %zu bytes, %lf s", file, &bytes, &t) == 3) {
            snprintf(buf, sizeof buf, "c write %s: %zu bytes, %.3f s", file, bytes, t);
            rep.writes.push_back({file, (long)bytes});
        } else if (sscanf(line.c_str(), "c solver run %d: %lf s", &run, &t) == 2) {
            snprintf(buf, sizeof buf, "c solver run %d: %.3f s", run, t);
            rep.runs.push_back(run);
        } else if (sscanf(line.c_str(), "c solver: o %lld", &cost) == 1) {
            snprintf(buf, sizeof buf, "c solver: o %lld", cost);
            rep.costs.push_back(cost);
        } else if (sscanf(line.c_str(), "c listing: %lld models, %lf s", &cost, &t) == 2) {
            snprintf(buf, sizeof buf, "c listing: %lld models, %.3f s", cost, t);
            rep.listings.push_back(cost);
        } else {
            // The line is no report line. Going on to the comparison would set it against whatever
            // an earlier line left in buf.
            continue;
        }
        if (line != buf) rep.unparsed.push_back(line);
    }
    return rep;
}

long fileSize(const std::string& path) {
    struct stat st;
    // A missing file gives -1, which no printed byte count can equal.
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

TEST(VerboseOption, StagesAddUpToTheResultCnf) {
    struct Row {
        const char* example;
        DistanceKind d;
        AggregatorKind a;
    };
    const Row rows[] = {
        {"examples/agents.txt", DistanceKind::Hamming, AggregatorKind::Sum},
        {"examples/meeting.txt", DistanceKind::Drastic, AggregatorKind::Sum},
        {"examples/agents.txt", DistanceKind::Hamming, AggregatorKind::Leximin},
        {"examples/meeting.txt", DistanceKind::Hamming, AggregatorKind::Leximax},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.example) + " " + test::aggregatorWord(row.a));
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath(row.example)));
        test::RunResult r =
            test::runVantrel(plus(mergeArgs("in.txt", "out", row.d, row.a, true), {"-verbose", "1"}), dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        Report rep = report(r.out);
        EXPECT_THAT(rep.unparsed, ::testing::IsEmpty());
        // The order is part of the check: ElementsAre wants these four stages, once each and in
        // this sequence.
        EXPECT_THAT(rep.stages, ::testing::ElementsAre("read", "frame", "distances", "aggregator"));

        // Every variable and clause of the result belongs to one stage.
        int64_t headerVars = 0, headerClauses = 0;
        std::string cnf = test::readFile(dir.file("out.cnf"));
        ASSERT_EQ(sscanf(cnf.c_str(), "p cnf %ld %ld", &headerVars, &headerClauses), 2);
        EXPECT_EQ(rep.variables, headerVars - 1);  // the header counts one more
        EXPECT_EQ(rep.clauses, headerClauses);

        // One problem written before each solver run, the result last.
        size_t nbRuns = rep.runs.size();
        ASSERT_GE(nbRuns, 1u);
        for (size_t i = 0; i < nbRuns; ++i) EXPECT_EQ(rep.runs[i], (int)i + 1);
        // The lexicographic aggregators solve step by step and write out.wcnf anew for each run;
        // the extra write is the final out.cnf.
        ASSERT_EQ(rep.writes.size(), nbRuns + 1);
        for (size_t i = 0; i < nbRuns; ++i) EXPECT_EQ(rep.writes[i].first, "out.wcnf");
        EXPECT_EQ(rep.writes.back(), std::make_pair(std::string("out.cnf"), fileSize(dir.file("out.cnf"))));
        // Each run overwrites out.wcnf, so the size on disk can be compared with the last of its
        // writes and no earlier one.
        EXPECT_EQ(rep.writes[nbRuns - 1].second, fileSize(dir.file("out.wcnf")));

        // The solver's costs come through; for the sum the last is the optimum.
        ASSERT_FALSE(rep.costs.empty());
        if (row.a == AggregatorKind::Sum) {
            EXPECT_EQ(nbRuns, 1u);
            EXPECT_THAT(r.out, ::testing::HasSubstr(
                                   "c The optimal value found is: " + std::to_string(rep.costs.back()) + "\n"));
        } else {
            // One run per line "c %3d: (score, weight)" of the optimisation.
            size_t groups = 0;
            long long g, score, weight;
            // A comparison adds 1 or 0, so groups counts the lines from which all three numbers
            // could be read. That count comes from the optimiser's normal output and is
            // independent of the -verbose lines it is compared with.
            for (const std::string& l : lines(r.out))
                groups += sscanf(l.c_str(), "c %lld: (%lld, %lld)", &g, &score, &weight) == 3;
            EXPECT_EQ(nbRuns, groups);
        }
    }
}

// The listing's time comes right after the count line, with the count, and
// only with -verbose 1; without -models there is none.
TEST(VerboseOption, ListingTimeAfterTheCount) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath("examples/agents.txt")));
    for (AggregatorKind a : {AggregatorKind::Sum, AggregatorKind::Max, AggregatorKind::Leximin}) {
        SCOPED_TRACE(test::aggregatorWord(a));
        std::vector<std::string> args = mergeArgs("in.txt", "out", DistanceKind::Hamming, a, true);
        test::RunResult r = test::runVantrel(plus(args, {"-verbose", "1", "-models", "0"}), dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        Report rep = report(r.out);
        EXPECT_THAT(rep.unparsed, ::testing::IsEmpty());
        std::vector<std::string> ls = lines(r.out);
        ASSERT_GE(ls.size(), 2u);
        long long count = -1;
        // The line before the last, which is why the size is checked first. The format wants a
        // number right after the colon, so a count with "at least" would fail here; -models 0
        // lists everything and must give an exact one.
        ASSERT_EQ(sscanf(ls[ls.size() - 2].c_str(), "c Number of merged models: %lld", &count), 1) << r.out;
        EXPECT_EQ(rep.listings, std::vector<long long>{count});
        EXPECT_THAT(ls.back(), ::testing::StartsWith("c listing: "));

        // The two counter-checks, with one of the options left out each time: -models alone prints
        // no time, and -verbose alone has no listing to time.
        EXPECT_THAT(test::runVantrel(plus(args, {"-models", "0"}), dir.path()).out,
                    ::testing::Not(::testing::HasSubstr("c listing:")));
        EXPECT_THAT(report(test::runVantrel(plus(args, {"-verbose", "1"}), dir.path()).out).listings,
                    ::testing::IsEmpty());
    }
}

// ---------------------------------------------------------------------------
// -timeout

TEST(TimeoutOption, StopsTheSolverAndEverythingItStarted) {
    // Each fake solver writes its pid and that of a child it starts, then
    // waits for ever.
    struct Row {
        const char* name;
        const char* script;
    };
    // In the first two rows the sleeping child inherits the script's output and holds it open, so
    // stopping the script alone would not end that output. An ignored SIGTERM is inherited as
    // well, so in the second row neither process ends by that signal. In the third the output ends
    // at once while both processes live on, so the end of the output must not be taken for the end
    // of the solver.
    const Row rows[] = {
        {"waits for a sleeping child",
         "echo $$ > \"$0.pids\"\nsleep 1000 2>/dev/null &\necho $! >> \"$0.pids\"\nwait\n"},
        {"ignores SIGTERM",
         "trap '' TERM\necho $$ > \"$0.pids\"\nsleep 1000 2>/dev/null &\necho $! >> \"$0.pids\"\nwait\n"},
        {"closes its output and runs on",
         "exec >&-\necho $$ > \"$0.pids\"\nsleep 1000 2>/dev/null &\necho $! >> \"$0.pids\"\nwait\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        std::string script = dir.file("solver.sh");
        test::writeScript(script, row.script);
        test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath("examples/agents.txt")));
        test::RunResult r = test::runVantrel(
            {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", script, "-timeout", "1"}, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, ::testing::HasSubstr("c The solver ran out of its 1 s: stopped\n"));
        EXPECT_FALSE(test::fileExists(dir.file("out.cnf")));

        std::vector<std::string> pids = lines(test::readFile(script + ".pids"));
        // The script's own pid and that of its child. With fewer there would be a process that the
        // loop below does not check.
        ASSERT_EQ(pids.size(), 2u);
        for (const std::string& p : pids) {
            pid_t pid = (pid_t)std::stol(p);
            bool gone = false;
            // A killed process may need a moment to disappear, so the test asks up to 500 times
            // with 10 ms in between, about 5 s in all, and goes on as soon as it is gone.
            for (int i = 0; i < 500 && !gone; ++i) {
                gone = !test::processRunning(pid);
                if (!gone) usleep(10000);
            }
            EXPECT_TRUE(gone) << "process " << pid << " outlived the program";
            // Cleans up after a failure, so that a sleep of 1000 s does not outlive the test.
            if (!gone) kill(pid, SIGKILL);
        }
    }
}

// ---------------------------------------------------------------------------
// Values out of place, and the split seed

struct UsageCase {
    std::vector<std::string> more;  // after "in.txt out -d hamming -a sum"
    std::string message;
};

TEST(TerminalOptions, ValuesOutOfPlaceAreUsageErrors) {
    // The values go beyond plain nonsense: 3000000000 is a number but larger than a 32-bit int
    // holds, 01 has the value 1 but is not written as 1, and the empty string leaves the message
    // with nothing after its colon and blank. The last row has no value at all.
    const UsageCase cases[] = {
        {{"-models", "x"}, "c The value of -models must be a number of models, 0 for all: x\n"},
        {{"-models", "-1"}, "c The value of -models must be a number of models, 0 for all: -1\n"},
        {{"-models", ""}, "c The value of -models must be a number of models, 0 for all: \n"},
        {{"-models", "2.5"}, "c The value of -models must be a number of models, 0 for all: 2.5\n"},
        {{"-models", "3000000000"}, "c The value of -models must be a number of models, 0 for all: 3000000000\n"},
        {{"-show", "2"}, "c The value of -show must be 1 or 0: 2\n"},
        {{"-show", "yes"}, "c The value of -show must be 1 or 0: yes\n"},
        {{"-verbose", "01"}, "c The value of -verbose must be 1 or 0: 01\n"},
        {{"-timeout", "0"}, "c The value of -timeout must be a positive number of seconds: 0\n"},
        {{"-timeout", "-5"}, "c The value of -timeout must be a positive number of seconds: -5\n"},
        {{"-timeout", "1s"}, "c The value of -timeout must be a positive number of seconds: 1s\n"},
        {{"-timeout"}, "c The option -timeout needs a value\n"},
    };
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), test::readFile(test::sourcePath("examples/agents.txt")));
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.message);
        // The extra arguments come last, so that in the row with a bare -timeout nothing follows
        // that could be taken for its value.
        test::RunResult r = test::runVantrel(
            plus({"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver}, c.more), dir.path());
        EXPECT_EQ(r.status, 64);
        // Equality on the whole error output, an empty standard output and no out.wcnf together
        // show that the program stopped before it did any work.
        EXPECT_EQ(r.err, c.message + usageHint);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(test::fileExists(dir.file("out.wcnf")));
    }
}

TEST(SplitSeed, ValuesOutOfPlaceAreUsageErrors) {
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), test::readFile(test::sourcePath("examples/php-4-3.cnf")));
    // 4294967296 is 2^32, one more than the largest seed; the largest itself is accepted in the
    // next test.
    for (const char* seed : {"-1", "x", "4294967296", ""}) {
        SCOPED_TRACE(seed);
        test::RunResult r = test::runVantrel({"in.cnf", "out", "-split", "20", "40", "3", "50", seed}, dir.path());
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err,
                  "c The split seed must be an integer from 0 to 4294967295: " + std::string(seed) + "\n" + usageHint);
        EXPECT_FALSE(test::fileExists(dir.file("out.cnfs")));
    }
}

TEST(SplitSeed, ASeedGivesItsOwnInstanceAgainAndAgain) {
    test::TempDir dir;
    test::writeFile(dir.file("in.cnf"), test::readFile(test::sourcePath("examples/php-4-3.cnf")));
    // Each call writes out.cnfs anew and returns its text, so two calls can be compared although
    // they share one file. The status is checked with EXPECT because an ASSERT cannot stand in a
    // lambda that returns a value.
    auto instance = [&](const std::vector<std::string>& seed) {
        test::RunResult r =
            test::runVantrel(plus({"in.cnf", "out", "-split", "20", "40", "3", "50"}, seed), dir.path());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return test::readFile(dir.file("out.cnfs"));
    };
    const std::string byDefault = instance({});
    // An empty result would make the next comparison pass without meaning.
    ASSERT_FALSE(byDefault.empty());
    // Leaving the seed out is the same as giving 0, which is why 0 is not among the seeds below
    // that must differ from the default.
    EXPECT_EQ(instance({"0"}), byDefault);
    for (const char* seed : {"2", "3", "4294967295"}) {
        SCOPED_TRACE(seed);
        std::string first = instance({seed});
        // Differing from the default shows that the seed is used at all, up to the largest value;
        // the second call shows that nothing else, such as the time, has a part in the result.
        EXPECT_NE(first, byDefault);
        EXPECT_EQ(instance({seed}), first);
    }
}

}  // namespace
