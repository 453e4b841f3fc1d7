// The program as a user runs it: a table of command lines with the expected
// status and what must appear on standard output and standard error.
#include <gtest/gtest.h>

#include "tests/Support.h"

namespace {

// Runs the built program through test::runVantrel and checks its exit status and its two output
// streams. A table of command lines drives one parameterized test, which turns "@" arguments into
// input files in a fresh temporary folder, runs the program and looks for one substring in each
// stream. The tests after it need closer checks than a substring: they compare the help across its
// spellings, whole -info reports, and the head and statistics of a merging run. Tests share only
// the constants and the fixture writer, so they do not depend on each other's order.
const char* const helpFirst = "vantrel " VANTREL_VERSION ": propositional belief merging compiled to CNF.\n";
// Rows of cliCases append this string while the table is being initialized, so it has to stay
// defined above the table: namespace-scope objects of one source file are initialized in order of
// definition.
const std::string hint = "c see vantrel --help\n";

struct CliCase {
    const char* name;
    std::vector<std::string> args;  // "@X" stands for the fixture file X
    int status;
    // An empty substring is found in any text, so a row that leaves this or errHas empty makes no
    // demand on that stream here. Only the status 64 rows have a further check on standard output.
    std::string outHas;  // substring of standard output
    std::string errHas;  // substring of standard error
};

// Three integrity clauses come before the first s line, then one clause under "s 1" and one under
// "s 2". That makes the 5 clauses and 2 bases that the statistics test expects, so changing this
// text means changing those counts too.
const char* const good = "p cnf 3 2\n-1 -2 0\n1 0\n2 3 0\ns 1\n1 0\ns 2\n-3 0\n";

// Writes the file on demand and returns its path. A name that is not one of the three still yields
// a path, but nothing is written there, so a new "@" name needs its own line here.
std::string fixture(const test::TempDir& dir, const std::string& name) {
    if (name == "good") test::writeFile(dir.file(name), good);
    if (name == "dnf") test::writeFile(dir.file(name), "p dnf 1 0\n1 0\n");
    if (name == "pct") test::writeFile(dir.file(name), "p cnf 1 0\n%\n");
    return dir.file(name);
}

// Status 64 rows are refused for their arguments, status 1 rows for an input that cannot be
// opened, status 3 rows for its content. The row "unreadable input, merging" also fixes an order:
// the options block is printed before the input is opened, so it stands ahead of the error in the
// same substring.
const std::vector<CliCase> cliCases = {
    {"no argument", {}, 0, helpFirst, ""},
    {"-h", {"-h"}, 0, helpFirst, ""},
    {"--help after the input", {"--help", "anything"}, 0, helpFirst, ""},
    {"--help among the options", {"@good", "out", "-d", "hamming", "--help"}, 0, helpFirst, ""},
    {"--version", {"--version"}, 0, "vantrel " VANTREL_VERSION "\n", ""},
    {"only input", {"@good"}, 64, "", "c The output name (or -info) is missing after "},
    {"no option", {"@good", "out"}, 64, "", "c The option -d is required\n" + hint},
    {"output name forgotten", {"@good", "-d", "hamming", "-a", "sum"}, 64, "", ": -d is an option\n" + hint},
    {"output name forgotten before -dimacs", {"@good", "-dimacs"}, 64, "", ": -dimacs is an option\n" + hint},
    {"output name empty", {"@good", "", "-d", "hamming", "-a", "sum"}, 64, "", "c The output name is empty\n" + hint},
    {"output name a folder",
     {"@good", "sub/", "-d", "hamming", "-a", "sum"},
     64,
     "",
     "c The output name must end in a file name, not a folder: sub/\n" + hint},
    {"output name a folder, split",
     {"@good", "sub/..", "-split", "1", "2", "1", "0"},
     64,
     "",
     "not a folder: sub/..\n"},
    {"unknown option word", {"@good", "out", "-x", "1"}, 64, "", "c Unknown option: -x\n" + hint},
    {"missing -a", {"@good", "out", "-d", "hamming"}, 64, "", "c The option -a is required\n" + hint},
    {"option without value", {"@good", "out", "-d", "hamming", "-a"}, 64, "", "c The option -a needs a value\n" + hint},
    {"unknown distance",
     {"@good", "out", "-d", "manhattan", "-a", "sum"},
     64,
     "",
     "c Unknown distance: manhattan\n" + hint},
    {"unknown aggregator",
     {"@good", "out", "-d", "hamming", "-a", "median"},
     64,
     "",
     "c Unknown aggregator: median (sum, max, psum, leximin, leximax, quota or owa)\n" + hint},
    {"power with sum",
     {"@good", "out", "-d", "hamming", "-a", "sum", "-power", "2"},
     64,
     "",
     "c The option -power goes with -a psum only, not -a sum\n" + hint},
    {"power with max",
     {"@good", "out", "-power", "3", "-d", "hamming", "-a", "max"},
     64,
     "",
     "c The option -power goes with -a psum only, not -a max\n" + hint},
    {"power 1",
     {"@good", "out", "-d", "hamming", "-a", "psum", "-power", "1"},
     64,
     "",
     "c The value of -power must be an integer from 2 to 8: 1\n" + hint},
    {"power 9",
     {"@good", "out", "-d", "drastic", "-a", "psum", "-power", "9"},
     64,
     "",
     "c The value of -power must be an integer from 2 to 8: 9\n" + hint},
    {"power not a number",
     {"@good", "out", "-d", "hamming", "-a", "psum", "-power", "2x"},
     64,
     "",
     "c The value of -power must be an integer from 2 to 8: 2x\n" + hint},
    {"report without a name",
     {"@good", "out", "-d", "hamming", "-a", "sum", "-report"},
     64,
     "",
     "c The option -report needs a value\n" + hint},
    {"psum power 8",
     {"@good", "out", "-d", "hamming", "-a", "psum", "-power", "8"},
     0,
     "c\t\taggregator: psum\nc\t\tpower   : 8\nc\n",
     ""},
    {"lex encoding compact",
     {"@good", "out", "-d", "hamming", "-a", "leximax", "-lex-encoding", "compact"},
     0,
     "c\t\taggregator: leximax\nc\t\tencoding: compact\nc\n",
     ""},
    {"lex encoding with the sum",
     {"@good", "out", "-d", "hamming", "-a", "sum", "-lex-encoding", "compact"},
     64,
     "",
     "c The option -lex-encoding goes with -a leximin, -a leximax or -a owa only, not -a sum\n" + hint},
    {"lex encoding unknown",
     {"@good", "out", "-lex-encoding", "network", "-d", "hamming", "-a", "leximin"},
     64,
     "",
     "c The value of -lex-encoding must be pairwise or compact: network\n" + hint},
    {"unreadable input, merging",
     {"/nonexistent/x", "out", "-d", "hamming", "-a", "sum"},
     1,
     "c\t\tdistance : hamming\nc\t\taggregator: sum\nc\nERROR! Could not open file: /nonexistent/x\n",
     ""},
    {"unreadable input, info", {"/nonexistent/x", "-info"}, 1, "ERROR! Could not open file: /nonexistent/x\n", ""},
    {"malformed header, merging",
     {"@dnf", "out", "-d", "hamming", "-a", "sum"},
     3,
     "PARSE ERROR! Line 1: Unexpected char: d\n",
     ""},
    {"malformed header, info", {"@dnf", "-info"}, 3, "PARSE ERROR! Line 1: Unexpected char: d\n", ""},
    {"malformed integer, info", {"@pct", "-info"}, 3, "", "PARSEINT ERROR! Line 2: Unexpected char: %\n"},
    {"split with too few arguments",
     {"@good", "out", "-split", "1", "2"},
     64,
     "",
     "c The split mode needs pMu, pDb, k and r after -split\n" + hint},
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CliCase. Without it, a failing row would be shown as the raw bytes of the struct.
void PrintTo(const CliCase& row, std::ostream* os) { *os << row.name; }

class CommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(CommandLine, StatusAndMessages) {
    const CliCase& c = GetParam();
    test::TempDir dir;
    std::vector<std::string> args;
    // For an empty argument a[0] reads the terminating null character, so the row with an empty
    // output name passes it on unchanged. "@good" loses its first character and becomes the path
    // returned by fixture.
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? fixture(dir, a.substr(1)) : a);
    test::RunResult r = test::runVantrel(args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    // A usage failure prints nothing on standard output, not even the options.
    if (c.status == 64) {
        EXPECT_EQ(r.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(cliCases), test::ByName());

TEST(CommandLineUsage, TheHelpIsCompleteAndTheSameEveryWay) {
    test::RunResult r = test::runVantrel({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Running without arguments and with -h must give the same text byte for byte, so the phrases
    // below need to be looked up in one of the three outputs only.
    EXPECT_EQ(test::runVantrel({}).out, r.out);
    EXPECT_EQ(test::runVantrel({"-h"}).out, r.out);
    // The three modes, every option with its values and default, the input
    // format and every exit status.
    for (const char* needed : {"vantrel INPUT OUT -d DISTANCE -a AGGREGATION",
                               "vantrel INPUT -info",
                               "-split pMu pDb k r [seed]",
                               "r percent of the bases get back\nthe clauses cut out of the cores",
                               "-d hamming|drastic",
                               "-a sum|max|psum|leximin|leximax",
                               "-power P",
                               "(default 2; psum only)",
                               "-path SOLVER",
                               "-models K",
                               "-show 1|0",
                               "-verbose 1|0",
                               "-timeout S",
                               "-report FILE.json",
                               "-lex-encoding pairwise|compact",
                               "--version",
                               "p cnf N n",
                               "s W",
                               "w V W | w [LO HI] W",
                               "c name V TEXT",
                               "0 success",
                               "1 a file",
                               "2 interrupted",
                               "3 malformed or inconsistent input",
                               "64 usage error"})
        EXPECT_NE(r.out.find(needed), std::string::npos) << needed;
    for (const char* option : {"-path", "-models", "-show", "-verbose", "-timeout", "-report"}) {
        // The two blanks before the word and the one after it select the option's own indented
        // entry, not a mention of the option inside a sentence or a longer word that starts the
        // same way.
        size_t at = r.out.find(std::string("  ") + option + " ");
        // This has to stop the test, because substr below throws std::out_of_range when its start
        // is npos.
        ASSERT_NE(at, std::string::npos) << option;
        // The entry ends at the next "  -". The search starts at at + 3 to step over the three
        // characters that open this entry, which would otherwise match at once. For the last entry
        // find returns npos, and substr then cuts the huge length down to the end of the text.
        EXPECT_NE(r.out.substr(at, r.out.find("  -", at + 3) - at).find("default"), std::string::npos) << option;
    }
}

TEST(CommandLineOptions, AnyOrderAndLastRepeatWins) {
    test::TempDir dir;
    std::string in = fixture(dir, "good");
    test::RunResult r = test::runVantrel({in, dir.file("o"), "-a", "leximin", "-d", "drastic", "-a", "sum"});
    // Compares everything ahead of the statistics heading, so a second aggregator line for the
    // overridden leximin would fail. If the heading were absent, find would return npos and the
    // whole output would be compared.
    EXPECT_EQ(r.out.substr(0, r.out.find("c                          [")),
              "c Options activated\nc\t\tdistance : drastic\nc\t\taggregator: sum\nc\n");
}

TEST(InfoMode, ReportOfAnInstance) {
    test::TempDir dir;
    // The sources hold 2, 3 and 4 clauses, the lone 0 counting as an empty one: 9 / 3 gives the
    // average 3.00, and the integrity clause brings the total to 10. The report shows the empty
    // clause as a blank line after "s 5".
    test::writeFile(dir.file("i.txt"),
                    "p cnf 3 3\n-1 -2 0\ns 2\n1 0\n2 3 0\ns 1\n-3 0\n3 0\n-1 0\ns 5\n0\n1 2 0\n2 0\n3 0\nw 2 4\n");
    // The word after -info must have no effect on the status or on either stream.
    test::RunResult r = test::runVantrel({dir.file("i.txt"), "-info", "ignored"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The number after "Weight:" counts the rows below it, which run from index 0 to the number of
    // variables: 3 variables give 4 rows. Only index 2 differs from 1, because of the line "w 2
    // 4".
    EXPECT_EQ(r.out,
              "c Number of variables: 3\n"
              "c Size of the input formula (disjunction): 10\n"
              "c Average size of the databases: 3.00\n"
              "c Number of sources: 3\n"
              "c Size of the integrity constraint: 1\n"
              "c \n"
              "-1 -2 \n"
              "s 2\n1 \n2 3 \n"
              "s 1\n-3 \n3 \n-1 \n"
              "s 5\n\n1 2 \n2 \n3 \n"
              "\nWeight: 4\n0 1\n1 1\n2 4\n3 1\n");
}

// Without a header the variable count comes from the literals, here 2, and the mismatch is a
// warning that leaves the status at 0. With zero sources the report has no line for the average
// size.
TEST(InfoMode, NoSourceAndHeaderMismatch) {
    test::TempDir dir;
    test::writeFile(dir.file("i.txt"), "1 -2 0\n");
    test::RunResult r = test::runVantrel({dir.file("i.txt"), "-info"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "c WARNING! DIMACS header mismatch: wrong number of variables.\n");
    EXPECT_EQ(r.out,
              "c Number of variables: 2\n"
              "c Size of the input formula (disjunction): 1\n"
              "c Number of sources: 0\n"
              "c Size of the integrity constraint: 1\n"
              "c \n1 -2 \n\nWeight: 3\n0 1\n1 1\n2 1\n");
}

TEST(MergingMode, StatisticsBlock) {
    test::TempDir dir;
    std::string in = fixture(dir, "good");
    test::RunResult r = test::runVantrel({in, dir.file("o"), "-d", "hamming", "-a", "sum"});
    EXPECT_NE(r.out.find("c                          [ Problem Statistics ]\n"
                         "c Number of variables:             3\n"
                         "c Number of clauses:            5\n"
                         "c Number of bases: 2\n"),
              std::string::npos)
        << r.out;
    // The time differs from run to run, so only its label is checked.
    EXPECT_NE(r.out.find("c Compilation time: "), std::string::npos);
}

}  // namespace
