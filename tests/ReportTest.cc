// The JSON report (-report FILE.json) read back with nlohmann-json in every
// ending: success, usage error, input error, solver failure, timeout; the
// parts without model named under every aggregation; the optimal sorted
// vector of leximin and leximax against the oracle; the solver's lower
// bounds and the count over the declared variables.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "core/run/Report.h"
#include "core/solving/SolverLowerBound.h"
#include "tests/Oracle.h"
#include "tests/Support.h"

namespace {

using nlohmann::json;

// The emptiness check does not stop the function: json::parse then throws on empty or malformed
// text, and that exception fails the calling test. The callers keep the result in a non-const
// json, where j["key"] on an absent key gives null instead of an error.
json readReport(const std::string& path) {
    std::string text = test::readFile(path);
    EXPECT_FALSE(text.empty()) << path;
    return json::parse(text);
}

// Every file of `dir`: the report leaves no temporary file behind.
std::vector<std::string> filesOf(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives an empty list: the loop ends at once and closedir is
    // skipped. Names that begin with a dot are left out, which covers . and .. too. readdir
    // promises no order, hence the sort below, so that callers can compare with a fixed list.
    while (dirent* e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// One hard clause, -1 or -2, stands before the sources. Source 1 wants 1 and 2 with weight 1,
// source 2 wants -3 with weight 2. The w lines give variable 2 the weight 3 and variable 3,
// written as a range of one, the weight 2; variable 1 keeps the default 1.
const char* const named =
    "p cnf 5 2\n"
    "c name 1 pool\nc name 3 car\n"
    "-1 -2 0\n"
    "s 1\n1 0\n2 0\n"
    "s 2\n-3 0\n"
    "w 2 3\n"
    "w [3 3] 2\n";  // variables 4 and 5 are declared but unused

TEST(Report, SuccessHoldsTheWholeRun) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), named);
    test::RunResult r = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", test::exactMaxSat(),
                                          "-models", "0", "-report", "r.json"},
                                         dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(filesOf(dir.path()), (std::vector<std::string>{"in.txt", "out.cnf", "out.opt", "out.wcnf", "r.json"}));
    json j = readReport(dir.file("r.json"));
    EXPECT_EQ(j["version"], VANTREL_VERSION);
    EXPECT_EQ(j["status"], 0);
    EXPECT_EQ(j["message"], "");
    // The 4 clauses are the hard one, the two units of source 1 and the unit of source 2. The
    // names are keyed by strings because a JSON object has no other keys.
    EXPECT_EQ(j["instance"], json::parse(R"({"file": "in.txt", "variables": 3, "declared_variables": 5,
        "sources": 2, "clauses": 4, "integrity_clauses": 1, "source_weights": [1, 2],
        "variable_weights": [1, 3, 2], "names": {"1": "pool", "3": "car"}})"));
    // The whole object is compared, so a key too many fails as well: power and timeout must be
    // there as null, lex_encoding must not be there. The solver's path is pasted into the JSON
    // text as it is, so it must hold nothing that JSON needs escaped.
    EXPECT_EQ(j["options"], json::parse(R"({"distance": "hamming", "aggregation": "sum", "power": null,
        "solver": ")" + test::exactMaxSat() +
                                        R"(", "models": 0, "timeout": null, "show": false,
        "verbose": false, "output": "out"})"));
    std::vector<std::string> stages;
    for (const json& s : j["stages"]) stages.push_back(s["name"]);
    EXPECT_EQ(stages, (std::vector<std::string>{"read", "frame", "distances", "aggregator"}));
    EXPECT_EQ(j["stages"][0]["variables"], 3);
    EXPECT_EQ(j["stages"][0]["clauses"], 4);

    // Models of -1 -2: the sum of 1*d1 + 2*d2 is least at 1 -2 -3 (d1 = 3, d2 = 0)
    // and -1 2 -3 (d1 = 1, d2 = 0): the optimum is 1.
    ASSERT_EQ(j["solver_runs"].size(), 1u);
    const json& run = j["solver_runs"][0];
    EXPECT_EQ(run["verdict"], "optimum");
    EXPECT_EQ(run["optimum"], 1);
    EXPECT_EQ(run["problem"], "out.wcnf");
    // The solver may print worse costs on its way, and how many is its own affair; the test fixes
    // just the last one, which must be the optimum.
    EXPECT_EQ(run["costs"].back(), 1);
    EXPECT_EQ(run["signal"], nullptr);
    EXPECT_EQ(j["optimum"], 1);
    EXPECT_EQ(j["timed_out"], false);
    // Variable 2 has no name line and appears as its number; a false variable keeps its minus sign
    // in front of the name. The aggregate is 1*1 + 2*0 = 1.
    EXPECT_EQ(j["models"], json::parse(R"([{"literals": [-1, 2, -3], "names": ["-pool", "2", "-car"],
        "distances": [1, 0], "aggregate": 1}])"));
    EXPECT_EQ(j["model_count"], 1);
    EXPECT_EQ(j["model_count_complete"], true);
    // The one model settles variables 1 to 3, while 4 and 5 are free, so the count is 1 * 2^2 = 4.
    // It is a string because such counts soon outgrow 64 bits.
    EXPECT_EQ(j["model_count_declared"], "4");
    std::istringstream cnf(test::readFile(dir.file("out.cnf")));
    std::string p, word;
    int vars = 0, clauses = 0;
    cnf >> p >> word >> vars >> clauses;
    EXPECT_EQ(j["result"], (json{{"variables", vars}, {"clauses", clauses}}));
    EXPECT_EQ(j["files"], (json{{"wcnf", "out.wcnf"}, {"opt", "out.opt"}, {"cnf", "out.cnf"}}));
    // This has to be fatal: get<double>() on a null throws, and the dump of the report would not
    // be shown.
    ASSERT_TRUE(j["listing_seconds"].is_number()) << j.dump();
    EXPECT_GE(j["listing_seconds"].get<double>(), 0.0);
}

// The fields of options given only sometimes: listing_seconds comes with
// -models (null when nothing is listed), lex_encoding with -lex-encoding; a
// run without them has neither.
TEST(Report, FieldsOnlyWithTheirOption) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), named);
    struct Row {
        std::vector<std::string> more;
        bool listing;                // listing_seconds present
        // The name that json::type_name() gives, not a value, since a measured time cannot be
        // predicted. It is read only when listing is true.
        const char* listingSeconds;  // "number" or "null"
        const char* encoding;        // lex_encoding; null: absent
    };
    const std::string& solver = test::exactMaxSat();
    // The last row asks for -models without -path: there is no solver, so nothing is listed and
    // the field is there but null. The first two rows differ in -lex-encoding alone.
    const Row rows[] = {
        {{"-a", "leximin", "-path", solver}, false, "", nullptr},
        {{"-a", "leximin", "-path", solver, "-lex-encoding", "compact"}, false, "", "compact"},
        {{"-a", "leximax", "-path", solver, "-lex-encoding", "pairwise", "-models", "1"}, true, "number", "pairwise"},
        {{"-a", "leximax", "-models", "0"}, true, "null", nullptr},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"in.txt", "out", "-d", "hamming", "-report", "r.json"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        test::RunResult r = test::runVantrel(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        json j = readReport(dir.file("r.json"));
        SCOPED_TRACE(j.dump());
        // Presence has to be asked with contains: j["listing_seconds"] on the non-const json would
        // add a null for a missing key, and an absent field would look like a null one.
        EXPECT_EQ(j.contains("listing_seconds"), row.listing);
        if (row.listing) {
            EXPECT_EQ(j["listing_seconds"].type_name(), std::string(row.listingSeconds));
        }
        EXPECT_EQ(j["options"].contains("lex_encoding"), row.encoding != nullptr);
        if (row.encoding != nullptr) {
            EXPECT_EQ(j["options"]["lex_encoding"], row.encoding);
        }
    }
}

// The failures: the report holds the status and the failure line, and only
// what the run reached.
struct FailureCase {
    std::string name;
    std::string input;
    std::string solverScript;  // "" : the exact solver
    // When not empty it must bring its own -a, because the test adds "-a sum" only to rows without
    // extra arguments.
    std::vector<std::string> more;
    int status;
    // Compared in full when set; empty means that the report must hold some message, whatever its
    // text.
    std::string message;
    std::string verdict;  // of the one solver run; "" : no solver run
};
// GoogleTest finds this overload by the argument's type and prints the row's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Two sources of weight 1 want -1 and -2, but the hard clause wants 1 or 2. Under hamming and sum
// the models 1 -2 and -1 2 both cost 1, so the true optimum is 1.
const char* const agents = "p cnf 2 2\n1 2 0\ns 1\n-1 0\ns 1\n-2 0\n";

// The first two rows stop before a solver is started, hence no verdict. The scripted rows print
// the cost 5 without ever claiming an optimum, so the run counts as failed and the 5 must not turn
// up as the optimum. The last row has the contradicting hard clauses 1 and -1 and goes to the
// exact solver, which finds no model.
const FailureCase failureCases[] = {
    {"usage error",
     agents,
     "",
     {"-a", "median"},
     64,
     "c Unknown aggregator: median (sum, max, psum, leximin, leximax, quota or owa)",
     ""},
    {"malformed weight line", "p cnf 2 1\ns 1\n1 0\nw 1 2 3\n", "", {}, 3, "", ""},
    {"solver says unknown",
     agents,
     "echo 'o 5'\necho 's UNKNOWN'\n",
     {},
     3,
     "c An error occurs when we collec the optimal solution out.opt",
     "failed"},
    // Killed without a status line: its costs are not believed, a failed run.
    {"solver killed", agents, "echo 'o 5'\nkill -9 $$\n", {}, 2, "", "failed"},
    {"solver says unsatisfiable",
     "p cnf 1 1\n1 0\n-1 0\ns 1\n1 0\n",
     "",
     {},
     3,
     "c ERROR! The hard clauses have no model: the integrity constraint has no model",
     "unsatisfiable"},
};

class ReportOnFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReportOnFailure, StatusMessageAndWhatWasReached) {
    const FailureCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), c.input);
    std::string solver = test::exactMaxSat();
    if (!c.solverScript.empty()) {
        solver = dir.file("solver.sh");
        test::writeScript(solver, c.solverScript);
    }
    std::vector<std::string> args = {"in.txt", "out", "-report", "r.json", "-d", "hamming", "-path", solver};
    if (c.more.empty()) args.insert(args.end(), {"-a", "sum"});
    args.insert(args.end(), c.more.begin(), c.more.end());
    test::RunResult r = test::runVantrel(args, dir.path());
    ASSERT_EQ(r.status, c.status) << r.out << r.err;
    json j = readReport(dir.file("r.json"));
    EXPECT_EQ(j["status"], c.status);
    // The conversion throws when the field is not a string, so a null message fails the test here.
    const std::string message = j["message"];
    EXPECT_FALSE(message.empty());
    if (!c.message.empty()) {
        EXPECT_EQ(message, c.message);
    }
    // The message is the last line printed.
    EXPECT_NE((r.out + r.err).find(message + "\n"), std::string::npos) << message;
    EXPECT_EQ(j["optimum"], nullptr);
    EXPECT_EQ(j["models"], nullptr);
    EXPECT_EQ(j["files"]["cnf"], nullptr);
    if (c.verdict.empty()) {
        EXPECT_TRUE(j["solver_runs"].empty());
    } else {
        // Fatal, because the next lines index element 0.
        ASSERT_EQ(j["solver_runs"].size(), 1u);
        EXPECT_EQ(j["solver_runs"][0]["verdict"], c.verdict);
        EXPECT_EQ(j["solver_runs"][0]["optimum"], nullptr);
    }
    for (const std::string& f : filesOf(dir.path())) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(Table, ReportOnFailure, ::testing::ValuesIn(failureCases), test::ByName());

// in.txt is not created: the bad -timeout must stop the program before it reads any input, yet the
// options already understood are in the report. The parameterised tests run under the prefix
// Table/, so this plain test can share their suite name.
TEST(ReportOnFailure, UsageErrorKeepsTheKnownOptions) {
    test::TempDir dir;
    test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "sum", "-timeout", "0", "-report", "r.json"}, dir.path());
    ASSERT_EQ(r.status, 64);
    json j = readReport(dir.file("r.json"));
    EXPECT_EQ(j["message"], "c The value of -timeout must be a positive number of seconds: 0");
    EXPECT_EQ(j["options"]["output"], "out");
    EXPECT_EQ(j["instance"]["file"], nullptr);  // nothing was read
}

TEST(ReportOnTimeout, BestCostAndLowerBound) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), agents);
    std::string solver = dir.file("slow.sh");
    // The numbers are invented: the optimum of agents is 1, so 7 and 2 can come only from the
    // solver's own lines. Costs and bounds alternate and the bound comes in two spellings; the
    // last of each kind counts. The final exec replaces the shell, so the process that overruns
    // the limit is the sleep itself.
    test::writeScript(solver, "echo 'o 9'\necho 'c LB 1'\necho 'o 7'\necho 'c lower bound: 2'\nexec sleep 30\n");
    test::RunResult r = test::runVantrel(
        {"in.txt", "out", "-d", "hamming", "-a", "sum", "-path", solver, "-timeout", "1", "-report", "r.json"},
        dir.path());
    ASSERT_EQ(r.status, 2) << r.err;
    json j = readReport(dir.file("r.json"));
    EXPECT_EQ(j["status"], 2);
    EXPECT_EQ(j["message"], "c The solver ran out of its 1 s: stopped");
    EXPECT_EQ(j["timed_out"], true);
    EXPECT_EQ(j["optimum"], nullptr);
    ASSERT_EQ(j["solver_runs"].size(), 1u);
    const json& run = j["solver_runs"][0];
    EXPECT_EQ(run["verdict"], "timeout");
    EXPECT_EQ(run["costs"], json::parse("[9, 7]"));
    EXPECT_EQ(run["best_cost"], 7);
    EXPECT_EQ(run["lower_bound"], 2);
    EXPECT_EQ(run["optimum"], nullptr);
    EXPECT_EQ(j["files"]["wcnf"], "out.wcnf");
    EXPECT_EQ(j["files"]["cnf"], nullptr);
}

TEST(SolverLowerBound, TheLinesThatGiveABound) {
    // Accepted are both spellings in either case, a colon, an equals sign or blanks before the
    // number, a tab after the c, blanks at the end and a negative bound.
    const std::pair<const char*, long long> bounds[] = {
        {"c LB 12", 12}, {"c lb: 12", 12}, {"c Lower bound = -3", -3}, {"c\tLB   7  ", 7}, {"c lower bound:4", 4}};
    for (const auto& [line, value] : bounds) {
        int64_t v = 0;
        EXPECT_TRUE(Minisat::LowerBoundScanner::boundOf(line, v)) << line;
        EXPECT_EQ(v, value) << line;
    }
    // In order: no number, text after the number, two longer words that merely begin alike, a cost
    // line, no blank after the c, half of the key, and a number of 22 digits, which does not fit
    // an int64_t.
    for (const char* line :
         {"c LB", "c LB 12 x", "c LBD 3", "c lbound 3", "o 12", "cLB 3", "c lower 3", "c LB 1234567890123456789012"}) {
        int64_t v = 0;
        EXPECT_FALSE(Minisat::LowerBoundScanner::boundOf(line, v)) << line;
    }
    // Fed in pieces, the last bound counts; an over-long line is none.
    Minisat::LowerBoundScanner s;
    const std::string out = "o 5\nc LB 2\nc L" + std::string("B 3\nc LB ") + std::string(200, '1') + "\nv 1 0";
    // Byte by byte, so that each line is spread over several calls and the scanner has to keep its
    // state between them. The last line has no newline; finish() tells the scanner that no more
    // input comes.
    for (char c : out) s.feed(&c, 1);
    s.finish();
    EXPECT_TRUE(s.found());
    EXPECT_EQ(s.bound(), 3);
}

// The result is the first argument times 2 to the power of the second, in decimal: 3 * 2^70 and 5
// * 2^200 are far beyond 64 bits, 0 stays 0 however many variables are free, and 999999999 * 2
// gains a digit.
TEST(Report, CountOverTheDeclaredVariables) {
    EXPECT_EQ(Minisat::Report::declaredCount(0, 10), "0");
    EXPECT_EQ(Minisat::Report::declaredCount(1, 0), "1");
    EXPECT_EQ(Minisat::Report::declaredCount(3, 70), "3541774862152233910272");
    EXPECT_EQ(Minisat::Report::declaredCount(5, 200), "8034690221294951377709810461705813012611014968913964176506880");
    EXPECT_EQ(Minisat::Report::declaredCount(999999999, 1), "1999999998");
}

// ---------------------------------------------------------------------------
// Inconsistent parts: the first one named, status 3, under every aggregation.

struct InconsistentCase {
    std::string name;
    std::string input;
    // The end of the error line, after the fixed words that the test puts in front.
    std::string line;
};
void PrintTo(const InconsistentCase& c, std::ostream* os) { *os << c.name; }

// The number in the message is the source's position, not its weight: in the third row "s 3" opens
// source 2. Sources 2 and 3 are both inconsistent there, and the first is named. In the second row
// the constraint comes before the inconsistent source. In the last row sources 1 and 2 contradict
// each other, which is allowed, since each has a model of its own.
const InconsistentCase inconsistentCases[] = {
    {"constraint without source", "p cnf 2 0\n1 0\n-1 2 0\n-2 0\n", "the integrity constraint has no model"},
    {"constraint and a source", "p cnf 2 1\n1 0\n-1 0\ns 1\n0\n", "the integrity constraint has no model"},
    {"empty clause in source 2", "p cnf 2 3\n1 2 0\ns 1\n1 0\ns 3\n0\ns 1\n-1 0\n1 0\n", "source 2 has no model"},
    {"source 3 among consistent ones", "p cnf 3 3\ns 1\n1 0\ns 2\n-1 0\ns 1\n2 3 0\n-2 0\n-3 0\n",
     "source 3 has no model"},
};

class InconsistentPart : public ::testing::TestWithParam<InconsistentCase> {};

TEST_P(InconsistentPart, NamedWithStatus3UnderEveryAggregation) {
    const InconsistentCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), c.input);
    for (const char* a : {"sum", "max", "psum", "leximin", "leximax"})
        for (const char* d : {"hamming", "drastic"}) {
            SCOPED_TRACE(std::string(a) + " " + d);
            test::RunResult r =
                test::runVantrel({"in.txt", "out", "-d", d, "-a", a, "-path", test::exactMaxSat()}, dir.path());
            EXPECT_EQ(r.status, 3) << r.out;
            // EndsWith makes this the last line of the error output and leaves open what comes
            // before it.
            EXPECT_THAT(r.err, ::testing::EndsWith("c ERROR! The hard clauses have no model: " + c.line + "\n"));
        }
}

INSTANTIATE_TEST_SUITE_P(Table, InconsistentPart, ::testing::ValuesIn(inconsistentCases), test::ByName());

// ---------------------------------------------------------------------------
// The optimal sorted distances of leximin and leximax against the oracle.

// "c The optimal sorted distances: 0*2 1 3" as the vector 0 0 1 3.
std::vector<int64_t> optimalLine(const std::string& out) {
    const std::string key = "c The optimal sorted distances:";
    size_t at = out.find(key);
    EXPECT_NE(at, std::string::npos) << out;
    std::vector<int64_t> v;
    // An ASSERT cannot be used in a function that returns a value, so the missing line is recorded
    // by the EXPECT above and left here by hand.
    if (at == std::string::npos) return v;
    std::istringstream line(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
    std::string run;
    while (line >> run) {
        size_t star = run.find('*');
        // For 0*2 the star is at 1, times becomes 2 and 0 is pushed twice. Without a star times is
        // 1 and substr(0, npos) takes the whole word. The check below also refuses a written count
        // of 1.
        long long times = star == std::string::npos ? 1 : std::stoll(run.substr(star + 1));
        EXPECT_TRUE(star == std::string::npos || times > 1) << run;
        for (long long i = 0; i < times; ++i) v.push_back(std::stoll(run.substr(0, star)));
    }
    return v;
}

TEST(LexicographicOptimum, SortedVectorMatchesTheOracle) {
    test::TempDir dir;
    std::mt19937 rng(1515);
    test::RandomShape shape;
    shape.maxVars = 5;
    for (int round = 0; round < 24; ++round) {
        test::Instance inst = test::randomInstance(rng, shape);
        if (inst.sources.empty()) continue;
        // The distance changes every round and the aggregator every two, so four rounds go through
        // the four pairs: drastic and hamming under leximin, then both under leximax.
        test::DistanceKind d = round % 2 ? test::DistanceKind::Hamming : test::DistanceKind::Drastic;
        test::AggregatorKind a = round % 4 < 2 ? test::AggregatorKind::Leximin : test::AggregatorKind::Leximax;
        SCOPED_TRACE(std::string(test::distanceWord(d)) + " " + test::aggregatorWord(a) + "\n" + inst.text());
        test::writeFile(dir.file("in.txt"), inst.text());
        test::RunResult r =
            test::runVantrel({"in.txt", "out", "-d", test::distanceWord(d), "-a", test::aggregatorWord(a), "-path",
                              test::exactMaxSat(), "-report", "r.json"},
                             dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<int64_t> expected = test::merge(inst, d, a).sorted;
        EXPECT_EQ(optimalLine(r.out), expected);
        EXPECT_EQ(readReport(dir.file("r.json"))["optimum"], json(expected));
    }
}

}  // namespace

// How each solver run ended: its exit status when it exited by itself
// (whatever the status), its signal when one killed it, neither when the
// program stopped it at its time limit or could not start it.
TEST(Report, SolverExitStatusAndSignal) {
    struct Row {
        const char* name;
        // A third form, "-", stands for a path where no file is created, so that the start itself
        // fails.
        const char* script;  // "" : the exact solver (exits 30 with its optimum)
        std::vector<std::string> more;
        int status;
        json exit, signal;
    };
    // The second row shows that the status line decides: exit status 7 after OPTIMUM FOUND still
    // gives a successful run. In the third the shell kills itself, so there is a signal 9 and no
    // exit status.
    const Row rows[] = {
        {"exact solver", "", {}, 0, 30, nullptr},
        {"status line then exit 7", "echo 'o 1'\necho 's OPTIMUM FOUND'\nexit 7\n", {}, 0, 7, nullptr},
        {"killed", "echo 'o 5'\nkill -9 $$\n", {}, 2, nullptr, 9},
        {"stopped at the time limit", "exec sleep 30\n", {"-timeout", "1"}, 2, nullptr, nullptr},
        {"not started", "-", {}, 2, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        test::writeFile(dir.file("in.txt"), agents);
        std::string solver = test::exactMaxSat();
        // Turned into a std::string because == on two char pointers would compare addresses, not
        // text.
        if (std::string(row.script) == "-") {
            solver = dir.file("no-such-solver");
        } else if (*row.script != '\0') {
            solver = dir.file("solver.sh");
            test::writeScript(solver, row.script);
        }
        std::vector<std::string> args = {"in.txt", "out",   "-d",   "hamming", "-a",
                                         "sum",    "-path", solver, "-report", "r.json"};
        args.insert(args.end(), row.more.begin(), row.more.end());
        test::RunResult r = test::runVantrel(args, dir.path());
        EXPECT_EQ(r.status, row.status) << r.out << r.err;
        json j = readReport(dir.file("r.json"));
        ASSERT_EQ(j["solver_runs"].size(), 1u);
        EXPECT_EQ(j["solver_runs"][0]["exit"], row.exit);
        EXPECT_EQ(j["solver_runs"][0]["signal"], row.signal);
    }
}
