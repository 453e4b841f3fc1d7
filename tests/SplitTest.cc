// The split mode as a user runs it, checked by properties that hold for any
// unsatisfiable input: two runs agree byte for byte; every written clause is
// an input clause in its normalised form; the integrity constraint is
// satisfiable; the header and the statistics describe the written bases; the
// state line agrees with an independent MiniSat check of each base together
// with the integrity constraint; the file reads back in the instance format.
// Inputs: pigeonhole formulas, random 3-SAT formulas above the threshold, and
// small hand-made formulas with repeated literals, tautologies and
// independent contradictions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "core/split/Split.h"
#include "minisat/core/Solver.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

using Clauses = std::vector<std::vector<int>>;

// The header's variable count is the largest variable that occurs, not the number of distinct
// ones, so {{1}, {5}} gives "p cnf 5 2". Without clauses the text is "p cnf 0 0".
std::string dimacs(const Clauses& cls) {
    int nVars = 0;
    for (const auto& c : cls)
        for (int l : c) nVars = std::max(nVars, std::abs(l));
    std::ostringstream s;
    s << "p cnf " << nVars << " " << cls.size() << "\n";
    for (const auto& c : cls) {
        for (int l : c) s << l << " ";
        s << "0\n";
    }
    return s.str();
}

// Largest variable that occurs in either sign, 0 without clauses. checkSplit compares it with the
// variable count of the written header.
int maxVar(const Clauses& cls) {
    int m = 0;
    for (const auto& c : cls)
        for (int l : c) m = std::max(m, std::abs(l));
    return m;
}

// Sorted by MiniSat literal code (variable first, positive before negative),
// repeats dropped.
std::vector<int> normalised(std::vector<int> c) {
    // Variable v gets code 2(v - 1), its negation one more. For {3, -1, 3} the codes are 4, 1, 4,
    // so the sorted clause is {-1, 3, 3} and ends as {-1, 3}. A tautology such as {2, -2} keeps
    // both literals, since their codes differ.
    auto code = [](int l) { return 2 * (std::abs(l) - 1) + (l < 0); };
    std::sort(c.begin(), c.end(), [&](int a, int b) { return code(a) < code(b); });
    c.erase(std::unique(c.begin(), c.end()), c.end());
    return c;
}

// An independent verdict from a fresh plain MiniSat solver, so nothing of the split run's own
// solver state enters. An empty clause list counts as satisfiable.
bool satisfiable(const Clauses& cls) {
    Solver S;
    for (const auto& c : cls) {
        vec<Lit> ps;
        for (int l : c) {
            while (std::abs(l) > S.nVars()) S.newVar();
            // MiniSat variables start at 0: literal 3 becomes variable 2, and -3 the negation of
            // variable 2. The loop above must have created the variable before the clause is
            // added.
            ps.push(l > 0 ? mkLit(l - 1) : ~mkLit(-l - 1));
        }
        // addClause_ returns false once the clauses added so far conflict by unit propagation
        // alone, so the formula is already refuted and no search is needed.
        if (!S.addClause_(ps)) return false;
    }
    return S.solve();
}

// holes + 1 pigeons, each in some hole, with no two in the same one: unsatisfiable for every size.
// The clause order matters to the tests below that pick clauses by index: the pigeon clauses come
// first, then the pairs hole by hole. With 3 holes there are 4 + 3 * 6 = 22 clauses.
Clauses pigeonhole(int holes) {
    Clauses cls;
    // Numbers the variables 1 to holes * (holes + 1) without gaps, pigeon by pigeon. With 3 holes,
    // pigeon 0 has 1 to 3 and pigeon 1 has 4 to 6.
    auto x = [&](int p, int h) { return p * holes + h + 1; };
    for (int p = 0; p <= holes; p++) {
        cls.emplace_back();
        for (int h = 0; h < holes; h++) cls.back().push_back(x(p, h));
    }
    for (int h = 0; h < holes; h++)
        for (int p = 0; p <= holes; p++)
            for (int q = p + 1; q <= holes; q++) cls.push_back({-x(p, h), -x(q, h)});
    return cls;
}

// The first unsatisfiable random 3-SAT formula from `seed` on.
Clauses random3Unsat(int nVars, int nClauses, unsigned seed) {
    // Ends only when some seed gives an unsatisfiable formula, so the caller must ask for enough
    // clauses. formulas() asks for 120 over 20 variables, a ratio of 6, where the threshold lies
    // near 4.3. Reseeding for each try makes the result depend on the arguments alone.
    for (;; seed++) {
        std::mt19937 rng(seed);
        Clauses cls;
        for (int i = 0; i < nClauses; i++) {
            std::vector<int> c;
            // Draws until three different variables are in, refusing a variable already present in
            // either sign, so no clause has repeats or is a tautology. With nVars below 3 this
            // loop would not end.
            while (c.size() < 3) {
                int v = (int)(rng() % nVars) + 1;
                if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end())
                    c.push_back(rng() % 2 ? v : -v);
            }
            cls.push_back(c);
        }
        if (!satisfiable(cls)) return cls;
    }
}

// The instance as written, parsed line by line in the writer's exact layout.
struct Written {
    // A value of -1 survives when the header cannot be parsed, so a later comparison with a real
    // count fails too.
    int nVars = -1, nBases = -1;
    Clauses integrity;
    std::vector<Clauses> bases;
};

// Clauses before the first "s 1" form the integrity constraint; each "s 1" opens a base that takes
// the clauses up to the next one. The second number of the header is therefore compared with the
// number of bases, not of clauses.
Written parseWritten(const std::string& text) {
    Written w;
    std::istringstream in(text);
    std::string line;
    EXPECT_TRUE(std::getline(in, line) && sscanf(line.c_str(), "p cnf %d %d", &w.nVars, &w.nBases) == 2) << line;
    while (std::getline(in, line)) {
        if (line == "s 1") {
            w.bases.emplace_back();
            continue;
        }
        std::istringstream ls(line);
        std::vector<int> c;
        std::string again;
        for (int l; ls >> l && l != 0;) {
            c.push_back(l);
            again += std::to_string(l) + " ";
        }
        // Rebuilding the line from its integers and comparing the text rejects what stream
        // extraction would let pass: double spaces, a missing final 0, or anything after it.
        EXPECT_EQ(line, again + "0") << "not a clause line";
        (w.bases.empty() ? w.integrity : w.bases.back()).push_back(c);
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return w;
}

// The integer after the line that starts with `prefix`; -1 when absent.
int statistic(const std::string& out, const std::string& prefix) {
    // The prefix counts only at the start of a line, so the first line, which has no newline
    // before it, needs its own test. Below, the extra 1 steps over the newline that was searched
    // for.
    if (out.compare(0, prefix.size(), prefix) == 0) return atoi(out.c_str() + prefix.size());
    size_t at = out.find("\n" + prefix);
    if (at == std::string::npos) return -1;
    return atoi(out.c_str() + at + 1 + prefix.size());
}

std::vector<int> stateLine(const std::string& out) {
    const std::string prefix = "c State of the different database w.r.t. the integrity constraint: ";
    size_t at = out.find(prefix);
    EXPECT_NE(at, std::string::npos);
    // The text is cut at the end of the state line so that numbers on later lines cannot be read
    // as states.
    std::istringstream ls(out.substr(at + prefix.size(), out.find('\n', at) - at - prefix.size()));
    std::vector<int> states;
    for (int s; ls >> s;) states.push_back(s);
    return states;
}

// The fields stand in the order of the -split arguments, and the brace lists below rely on it.
// checkSplit measures pMu and pDb as percentages of the input's clause count and r as a percentage
// of the bases written, while k is an upper bound on the number of bases.
struct Params {
    int pMu, pDb, k, r;
};

std::vector<std::string> splitArgs(const std::string& in, const std::string& out, const Params& p) {
    return {in, out, "-split", std::to_string(p.pMu), std::to_string(p.pDb), std::to_string(p.k), std::to_string(p.r)};
}

struct Outcome {
    test::RunResult run;
    std::string file;
};

// Writes in.cnf afresh, then runs with relative names inside the directory. Calls with the same
// directory need different `out` names if both result files are to be kept.
Outcome split(const test::TempDir& dir, const std::string& input, const Params& p, const std::string& out = "out") {
    test::writeFile(dir.file("in.cnf"), input);
    Outcome o;
    o.run = test::runVantrel(splitArgs("in.cnf", out, p), dir.path());
    o.file = test::readFile(dir.file(out + ".cnfs"));
    return o;
}

// Every property that holds for any input and any valid parameters.
void checkSplit(const Clauses& input, const Params& p) {
    test::TempDir dir;
    Outcome first = split(dir, dimacs(input), p);
    ASSERT_EQ(first.run.status, 0) << first.run.out << first.run.err;
    EXPECT_EQ(first.run.err, "");
    // Only the output name differs from the first run, so equal standard output also means that
    // the messages do not depend on that name.
    Outcome second = split(dir, dimacs(input), p, "again");
    EXPECT_EQ(second.file, first.file) << "the seed is fixed";
    EXPECT_EQ(second.run.out, first.run.out);

    const std::string& out = first.run.out;
    Written w = parseWritten(first.file);
    // n is the number of bases really written, which may be below p.k; the percentages for the
    // bases below are taken from n, not from p.k.
    const int n = (int)w.bases.size(), N = (int)input.size();
    EXPECT_EQ(w.nVars, maxVar(input));
    EXPECT_EQ(w.nBases, n);
    EXPECT_LE(n, p.k);
    EXPECT_EQ(statistic(out, "c Number of clauses: "), N);
    EXPECT_EQ(out.find("c Warning: not enough core") != std::string::npos, n < p.k);
    if (n < p.k) {
        EXPECT_THAT(out, testing::HasSubstr("c Warning: not enough core to compute " + std::to_string(p.k) +
                                            " bases: " + std::to_string(n) + "\n"));
    }

    // Written clauses come out sorted and without repeated literals, so the input has to be
    // normalised before the lookup. The set ignores how often a clause occurs, so a clause written
    // several times still passes.
    std::set<std::vector<int>> inputClauses;
    for (const auto& c : input) inputClauses.insert(normalised(c));
    for (const auto& c : w.integrity) EXPECT_EQ(inputClauses.count(c), 1u) << "integrity clause not from the input";
    for (const Clauses& b : w.bases)
        for (const auto& c : b) EXPECT_EQ(inputClauses.count(c), 1u) << "base clause not from the input";

    EXPECT_TRUE(satisfiable(w.integrity));
    EXPECT_EQ(statistic(out, "c Size of the integrity constraint: "), (int)w.integrity.size());
    // The share of pMu percent may be passed by one clause at most: 22 clauses at 20 percent give
    // 4.4 + 1, so up to 5. With pMu = 0 the bound is 1, not 0.
    EXPECT_LE((int)w.integrity.size(), (int)(N * (p.pMu / 100.0) + 1.0));
    // Rounds down: 3 bases at r = 50 give 3 / 2.0 = 1.5, so 1, and 2 bases at r = 30 give 0. The
    // case r = 0 stands apart because it would divide by zero.
    int nbUnsat = p.r == 0 ? 0 : (int)(n / (100.0 / p.r));
    EXPECT_EQ(statistic(out, "c The number of agent in contraction with the integrity constraint: "), nbUnsat);

    std::vector<int> states = stateLine(out);
    ASSERT_EQ((int)states.size(), n);
    // The minimum starts from the first base, since starting from 0 would leave it at 0; without
    // bases all three figures stay 0.
    size_t largest = 0, smallest = n > 0 ? w.bases[0].size() : 0, sum = 0;
    for (int i = 0; i < n; i++) {
        Clauses both = w.integrity;
        both.insert(both.end(), w.bases[i].begin(), w.bases[i].end());
        bool agrees = satisfiable(both);
        EXPECT_EQ(states[i], agrees ? 1 : 0) << "base " << i + 1;
        // The bases meant to contradict the integrity constraint come first, at indices below
        // nbUnsat. Nothing is demanded of their state beyond agreeing with MiniSat, since they may
        // turn out compatible.
        if (i >= nbUnsat) {
            EXPECT_EQ(states[i], 1) << "bases completed with the integrity constraint agree with it";
        }
        // The filling takes its clauses from the integrity constraint, so an empty one leaves
        // nothing to fill with and no size can be demanded. Otherwise 22 clauses at pDb = 40 give
        // 8.8, so at least 8. This is a lower bound only, as a core may already be larger.
        if (i >= nbUnsat && !w.integrity.empty()) {
            EXPECT_GE((int)w.bases[i].size(), (int)(N * (p.pDb / 100.0))) << "filled up to the target size";
        }
        largest = std::max(largest, w.bases[i].size());
        smallest = std::min(smallest, w.bases[i].size());
        sum += w.bases[i].size();
    }
    EXPECT_EQ(statistic(out, "c Max size of the databases: "), (int)largest);
    EXPECT_EQ(statistic(out, "c Min size of the databases: "), (int)smallest);
    // The average is rounded down by integer division, and the case without bases is kept apart
    // because it would divide by zero.
    EXPECT_EQ(statistic(out, "c Avg size of the databases: "), n > 0 ? (int)(sum / n) : 0);

    // Reads back: every base with weight 1; the variable count warns only when
    // the written clauses do not reach the input's largest variable.
    test::RunResult info = test::runVantrel({"out.cnfs", "-info"}, dir.path());
    EXPECT_EQ(info.status, 0);
    // The reader can only count variables that occur in the written clauses, whereas the header
    // keeps the input's count. Both parts of the file are gathered here to predict whether the
    // mismatch warning appears.
    Clauses all = w.integrity;
    for (const Clauses& b : w.bases) all.insert(all.end(), b.begin(), b.end());
    EXPECT_EQ(info.err,
              maxVar(all) == w.nVars ? "" : "c WARNING! DIMACS header mismatch: wrong number of variables.\n");
    EXPECT_THAT(info.out, testing::HasSubstr("c Number of sources: " + std::to_string(n) + "\n"));
    EXPECT_THAT(info.out,
                testing::HasSubstr("c Size of the integrity constraint: " + std::to_string(w.integrity.size()) + "\n"));
}

struct Formula {
    const char* name;
    Clauses cnf;
};

// Built once, at the first call, so the search for a random unsatisfiable formula is not repeated
// for each test or test name. The suite below indexes this list with Range(0, 5), so a formula
// added here runs only when that range grows too.
const std::vector<Formula>& formulas() {
    static const std::vector<Formula> f = {
        {"php43", pigeonhole(3)},
        {"php54", pigeonhole(4)},
        {"random3sat", random3Unsat(20, 120, 1)},
        {"twoContradictions", {{1}, {-1}, {2}, {-2}, {1, 2}}},
        {"repeatsAndTautology", {{3, -1, 3}, {1}, {-3}, {2, -2}, {2, 1, 2, -3}, {-2, -1}}},
    };
    return f;
}

// In the order pMu, pDb, k, r. The rows mix middling values with the limits 0 and 100. Range(0, 6)
// below indexes them and must change with their number.
const Params paramSets[] = {
    {20, 40, 3, 50}, {0, 50, 4, 100}, {100, 100, 3, 0}, {30, 0, 3, 0}, {10, 100, 5, 100}, {50, 60, 2, 30},
};

// The tuple holds an index into formulas() and one into paramSets, which keeps the parameters
// small and printable.
class SplitProperties : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SplitProperties, HoldForEveryRun) {
    const Formula& f = formulas()[std::get<0>(GetParam())];
    const Params& p = paramSets[std::get<1>(GetParam())];
    SCOPED_TRACE(std::string(f.name) + " -split " + std::to_string(p.pMu) + " " + std::to_string(p.pDb) + " " +
                 std::to_string(p.k) + " " + std::to_string(p.r));
    checkSplit(f.cnf, p);
}

INSTANTIATE_TEST_SUITE_P(Matrix, SplitProperties, ::testing::Combine(::testing::Range(0, 5), ::testing::Range(0, 6)),
                         [](const auto& testInfo) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // as in php43_20_40_3_50. The formula names therefore hold no spaces
                             // or hyphens, and the parameters no negative numbers.
                             const Params& p = paramSets[std::get<1>(testInfo.param)];
                             return std::string(formulas()[std::get<0>(testInfo.param)].name) + "_" +
                                    std::to_string(p.pMu) + "_" + std::to_string(p.pDb) + "_" + std::to_string(p.k) +
                                    "_" + std::to_string(p.r);
                         });

// pDb = 0 and r = 0: the bases are their cores alone, disjoint from the
// integrity constraint; pMu = 0: at most one integrity clause.
TEST(Split, ZeroPercentagesAddNothing) {
    test::TempDir dir;
    Outcome o = split(dir, dimacs(pigeonhole(4)), {0, 0, 3, 0});
    ASSERT_EQ(o.run.status, 0);
    Written w = parseWritten(o.file);
    EXPECT_LE(w.integrity.size(), 1u);
    // Both sides come from the written file and so are in the same normalised form, which lets
    // them be compared directly. The pigeonhole formula has no clause twice, so a match would mean
    // that one input clause was used in both places.
    std::set<std::vector<int>> ic(w.integrity.begin(), w.integrity.end());
    for (const Clauses& b : w.bases)
        for (const auto& c : b) EXPECT_EQ(ic.count(c), 0u);
}

TEST(Split, ShippedExampleOnStandardOutputEqualsTheFile) {
    test::TempDir dir;
    std::string input = test::readFile(test::sourcePath("examples/php-4-3.cnf"));
    ASSERT_THAT(input, testing::StartsWith("c pigeonhole"));
    // This run must come first: it writes the in.cnf that the next run reads, and its messages
    // followed by its file are the text expected on standard output.
    Outcome toFile = split(dir, input, {20, 40, 3, 50});
    test::RunResult toStdout = test::runVantrel(splitArgs("in.cnf", "/dev/stdout", {20, 40, 3, 50}), dir.path());
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, toFile.run.out + toFile.file);
    int files = 0;
    // Counted after both runs, so a stray result file that the second run left in the working
    // directory would show up as a third one.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2) << "only in.cnf and out.cnfs";
}

TEST(Split, RepeatedLiteralIsWrittenSortedOnce) {
    test::TempDir dir;
    Outcome o = split(dir, "p cnf 3 3\n3 -1 3 0\n1 0\n-3 0\n", {100, 100, 1, 0});
    ASSERT_EQ(o.run.status, 0);
    // Variable 1 sorts before variable 3 whatever the signs, so "3 -1 3" must come out as "-1 3".
    EXPECT_THAT(o.file, testing::HasSubstr("\n-1 3 0\n"));
    EXPECT_THAT(o.file, testing::Not(testing::HasSubstr("3 -1")));
}

// A base whose building stops because its switched-off clause is already
// false does not list that clause: the file holds the base the final check
// judged.  Here the core is the single clause "1", switched off, so the base
// starts empty and is filled up from the integrity constraint.
TEST(Split, StoppedBaseLeavesItsSwitchedOffClauseOut) {
    test::TempDir dir;
    Outcome o = split(dir, "p cnf 3 3\n3 -1 3 0\n1 0\n-3 0\n", {100, 100, 1, 0});
    // The header says 3 variables and 1 base. The base has three clauses because its target is 3 *
    // 100 / 100 = 3, and the same integrity clause may be taken again to reach it. An exact text
    // can be expected here because the seed is fixed.
    EXPECT_EQ(o.file, "p cnf 3 1\n-1 3 0\n-3 0\ns 1\n-3 0\n-3 0\n-3 0\n");
    EXPECT_EQ(stateLine(o.run.out), std::vector<int>{1});
}

// A base that contradicts itself once its switched-off clauses are back gets
// no extra clause, and the run goes on.
TEST(Split, SelfContradictoryBaseIsLeftAsItIs) {
    test::TempDir dir;
    // Two separate contradictions, on variable 1 and on variable 2, allow two disjoint cores and
    // so two bases. With r = 100 both belong to the group meant to contradict the integrity
    // constraint.
    Outcome o = split(dir, "p cnf 2 4\n1 0\n-1 0\n2 0\n-2 0\n", {0, 50, 2, 100});
    EXPECT_EQ(o.run.status, 0);
    EXPECT_THAT(o.run.out, testing::HasSubstr(
                               "c Warning: base 1 cannot hold with its switched-off clauses: no clause added to it\n"));
    // The warning does not drop the base: both are still written.
    EXPECT_EQ(parseWritten(o.file).bases.size(), 2u);
}

TEST(Split, SatisfiableInputGivesNoBase) {
    test::TempDir dir;
    // Without a contradiction there is no core to build a base from. pMu = 100 lets the whole
    // input become the integrity constraint, which is then all that the file holds, under a base
    // count of 0.
    Outcome o = split(dir, "p cnf 3 2\n1 2 0\n-1 3 0\n", {100, 50, 2, 50});
    ASSERT_EQ(o.run.status, 0);
    EXPECT_THAT(o.run.out, testing::HasSubstr("c Warning: not enough core to compute 2 bases: 0\n"));
    EXPECT_THAT(o.run.out, testing::HasSubstr("c Avg size of the databases: 0\n"));
    EXPECT_EQ(o.file, "p cnf 3 0\n1 2 0\n-1 3 0\n");
}

TEST(Split, FormulaWithoutClausesEndsCleanly) {
    // The last text holds a single empty clause. It is expected to count as no clause at all,
    // although its header announces one.
    for (const char* text : {"", "c nothing\n", "p cnf 0 1\n0\n"}) {
        test::TempDir dir;
        Outcome o = split(dir, text, {50, 50, 2, 50});
        EXPECT_EQ(o.run.status, 0) << text;
        EXPECT_EQ(o.file, "p cnf 0 0\n") << text;
        EXPECT_THAT(o.run.out, testing::StartsWith("c Number of clauses: 0\nc Number of variables: 0\n"));
    }
}

// Split-mode command lines: a table of status and message.
struct CliCase {
    const char* name;
    std::vector<std::string> args;  // "@in" stands for a pigeonhole input, "@X" for fixture X
    int status;
    std::string outHas;
    std::string errHas;
    bool writes = false;  // out.cnfs is created
};

// Must stay above cliCases: objects at namespace scope are initialised in the order of their
// definitions, and the table's rows append this string.
const std::string usageHint = "c see vantrel --help\n";

std::string fixture(const test::TempDir& dir, const std::string& name) {
    if (name == "in") test::writeFile(dir.file(name), dimacs(pigeonhole(3)));
    if (name == "dnf") test::writeFile(dir.file(name), "p dnf 1 1\n1 0\n");
    if (name == "pct") test::writeFile(dir.file(name), "p cnf 1 1\n%\n");
    return dir.file(name);
}

// Takes strings, not integers, so that a row can pass text that is no number or does not fit an
// int.
std::vector<std::string> cmd(const std::string& pMu, const std::string& pDb, const std::string& k,
                             const std::string& r) {
    return {"@in", "out", "-split", pMu, pDb, k, r};
}

// In these rows a bad split parameter ends with status 64, a file that cannot be opened with 1, a
// malformed input with 3 and a good run with 0. The stream matters as well: an unexpected header
// character is reported on standard output, a malformed integer on standard error.
const std::vector<CliCase> cliCases = {
    {"pMu not a number", cmd("x", "40", "3", "50"), 64, "",
     "c The split parameter pMu is not an integer: x\n" + usageHint},
    {"pDb with trailing letters", cmd("20", "40a", "3", "50"), 64, "",
     "c The split parameter pDb is not an integer: 40a\n" + usageHint},
    {"k empty", cmd("20", "40", "", "50"), 64, "", "c The split parameter k is not an integer: \n" + usageHint},
    {"r sign only", cmd("20", "40", "3", "-"), 64, "", "c The split parameter r is not an integer: -\n" + usageHint},
    {"leading space", cmd(" 20", "40", "3", "50"), 64, "",
     "c The split parameter pMu is not an integer:  20\n" + usageHint},
    {"beyond int", cmd("20", "40", "3000000000", "50"), 64, "",
     "c The split parameter k is not an integer: 3000000000\n" + usageHint},
    {"pMu negative", cmd("-1", "40", "3", "50"), 64, "",
     "c The split parameter pMu must not be negative: -1\n" + usageHint},
    {"pDb negative", cmd("20", "-5", "3", "50"), 64, "",
     "c The split parameter pDb must not be negative: -5\n" + usageHint},
    {"k zero", cmd("20", "40", "0", "50"), 64, "", "c The split parameter k must be at least 1: 0\n" + usageHint},
    {"r above 100", cmd("20", "40", "3", "101"), 64, "",
     "c The split parameter r must lie between 0 and 100: 101\n" + usageHint},
    {"r negative", cmd("20", "40", "3", "-1"), 64, "",
     "c The split parameter r must lie between 0 and 100: -1\n" + usageHint},
    {"plus sign accepted", cmd("+20", "+40", "+3", "+50"), 0, "c State of the different database", "", true},
    {"unreadable input",
     {"/nonexistent/x", "out", "-split", "20", "40", "3", "50"},
     1,
     "ERROR! Could not open file: /nonexistent/x\n",
     ""},
    {"output cannot be opened",
     {"@in", "/nonexistent/dir/out", "-split", "20", "40", "3", "50"},
     1,
     "ERROR! Could not open file: /nonexistent/dir/out.cnfs\n",
     ""},
    {"p dnf header",
     {"@dnf", "out", "-split", "20", "40", "3", "50"},
     3,
     "PARSE ERROR! Line 1: Unexpected char: d\n",
     ""},
    {"malformed integer",
     {"@pct", "out", "-split", "20", "40", "3", "50"},
     3,
     "",
     "PARSEINT ERROR! Line 2: Unexpected char: %\n"},
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as CliCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class SplitCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(SplitCommandLine, StatusAndMessages) {
    const CliCase& c = GetParam();
    test::TempDir dir;
    std::vector<std::string> args;
    // Only the arguments marked with @ become full paths into the temporary directory; "out" stays
    // relative and lands there because the program runs in it.
    for (const std::string& a : c.args) args.push_back(!a.empty() && a[0] == '@' ? fixture(dir, a.substr(1)) : a);
    test::RunResult r = test::runVantrel(args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_THAT(r.out, testing::HasSubstr(c.outHas));
    EXPECT_THAT(r.err, testing::HasSubstr(c.errHas));
    // Checked in both directions: a refused or failed run must not leave an out.cnfs behind.
    EXPECT_EQ(test::fileExists(dir.file("out.cnfs")), c.writes);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCommandLine, ::testing::ValuesIn(cliCases), test::ByName());

// In-process: the random reductions on the pigeonhole formula PHP(4, 3).
struct Loaded {
    SplitSolver S;
    vec<Lit> selectors;
    Clauses input = pigeonhole(3);
    // 4 pigeons times 3 holes. Variables 0 to 11 belong to the formula and those from 12 on are
    // selectors, so this must change together with the pigeonhole size above.
    int limitVar = 12;
};

void load(Loaded& f) {
    // The formula's variables have to be created before any selector, so that the selector of
    // clause i is variable limitVar + i. The tests recover clause indices from that.
    for (int v = 0; v < f.limitVar; v++) f.S.newVar();
    for (const auto& c : f.input) {
        vec<Lit> ps;
        for (int l : c) ps.push(l > 0 ? mkLit(l - 1) : ~mkLit(-l - 1));
        Var s = f.S.newVar();
        // With the negated selector in it, a clause binds only while its selector is true. The
        // solver thus stays consistent although the 22 clauses together are not.
        ps.push(~mkLit(s));
        f.S.addClause_(ps);
        f.selectors.push(mkLit(s));
    }
}

TEST(ExtractSatPart, LeavesASatisfiableSubsetInEveryStream) {
    for (unsigned seed = 0; seed < 20; seed++) {
        Loaded f;
        load(f);
        srandom(seed);
        vec<Lit> part;
        ASSERT_TRUE(extractSatPart(f.selectors, part, f.S, f.limitVar));
        ASSERT_GT(part.size(), 0);
        // All the selectors together would switch on the whole unsatisfiable formula, so a correct
        // part has to leave at least one out.
        ASSERT_LT(part.size(), f.selectors.size());
        Clauses chosen;
        std::set<int> seen;
        for (int i = 0; i < part.size(); i++) {
            // Undoes the numbering made by load: variable 16 is the selector of clause 16 - 12 =
            // 4.
            int idx = var(part[i]) - f.limitVar;
            ASSERT_FALSE(sign(part[i]));
            ASSERT_TRUE(idx >= 0 && idx < (int)f.input.size());
            ASSERT_TRUE(seen.insert(idx).second) << "selector taken twice";
            chosen.push_back(f.input[idx]);
        }
        EXPECT_TRUE(satisfiable(chosen)) << "seed " << seed;
    }
}

TEST(ExtractSatPart, ContradictoryFactsGiveNothing) {
    Loaded f;
    load(f);
    // Facts: pigeons 1 and 2 in hole 1, and clause 4 (-1 -4: not both) on.
    f.S.uncheckedEnqueue(mkLit(0));
    // Variable 3 is literal 4 of the formula. uncheckedEnqueue only records the assignments and
    // does not propagate, so the conflict with clause 4 is still undetected when extractSatPart is
    // called.
    f.S.uncheckedEnqueue(mkLit(3));
    f.S.uncheckedEnqueue(f.selectors[4]);
    srandom(0);
    vec<Lit> part;
    // A leftover entry, put in so that the size check below shows that a failed call also clears
    // the output vector.
    part.push(f.selectors[7]);
    EXPECT_FALSE(extractSatPart(f.selectors, part, f.S, f.limitVar));
    EXPECT_EQ(part.size(), 0);
}

TEST(RandomlyReduceVec, KeepsDistinctEntriesUpToTheBound) {
    // Covers 0, one entry, a middle value, one below the size, the exact size and a bound above
    // it; with 20 all 10 entries must remain.
    for (int sz : {0, 1, 4, 9, 10, 20}) {
        vec<Lit> v;
        // Odd variables are negated and even ones are not, so the sign check below notices an
        // entry whose sign was changed on the way, not just one that was lost or doubled.
        for (int i = 0; i < 10; i++) v.push(mkLit(i, i % 2));
        srandom(7);
        randomlyReduceVec(v, sz);
        EXPECT_EQ(v.size(), std::min(sz, 10));
        std::set<int> seen;
        for (int i = 0; i < v.size(); i++) {
            EXPECT_EQ(sign(v[i]), var(v[i]) % 2 == 1);
            EXPECT_TRUE(seen.insert(var(v[i])).second);
        }
    }
}

}  // namespace
