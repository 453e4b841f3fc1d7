// The instance reader: one row per rule of the format on in-memory inputs,
// and the messages of the built program about malformed or doubtful input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "core/reading/Dimacs.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

// One reading of an instance as plain nested vectors, which EXPECT_EQ can compare and print. src
// goes entry, clause, literal: src[0] holds the clauses before the first source line, src[k] those
// of source k. "p cnf 2 1", "1 -2 0", "s 3", "2 0" gives src {{{1, -2}}, {{2}}}, wSrc {0, 3} and
// wVar {1, 1, 1}.
struct Parsed {
    std::vector<std::vector<std::vector<int>>> src;
    // Both keep a slot 0: wSrc[0] is 0 for the constraint, which has no weight of its own, and
    // wVar[0] belongs to the placeholder 0, so wVar[v] is the weight of variable v. An instance
    // without variables has an empty wVar, not one of length 1.
    std::vector<int> wSrc, wVar;
};

// Reads the text from memory and copies the clause sets into a Parsed. Warnings and notes go to
// the standard error of the test process, and malformed input ends that process with status 3, so
// such input belongs in an EXPECT_EXIT.
Parsed parse(const std::string& text) {
    std::vector<ClauseSet> src;
    Parsed p;
    StringInput in(text);
    parse_SOURCES(in, src, p.wSrc, p.wVar);
    for (const ClauseSet& db : src) {
        // The entry is added before its clauses are looked at, so one without clauses still takes
        // its place; otherwise the source numbers would shift against wSrc.
        p.src.emplace_back();
        // A clause without literals becomes an empty vector, which keeps {{}}, one empty clause,
        // apart from {}, no clause.
        for (ClauseSet::Clause c : db) p.src.back().emplace_back(c.begin(), c.end());
    }
    return p;
}

using Db = std::vector<std::vector<int>>;

// One input and everything the reader must make of it. In src the depth of the braces matters:
// {{}, {{}}} is a constraint without clauses followed by a source with one empty clause.
struct Case {
    const char* name;
    const char* text;
    std::vector<Db> src;
    std::vector<int> wSrc, wVar;
};

// Variables without a weight line expect weight 1. In "source line then line break takes next
// number", the 4 after the bare "s" becomes the weight, the rest of that line, "1 2 0", is
// skipped, and source 1 keeps only the clause {3}.
const Case cases[] = {
    {"plain", "p cnf 2 1\n1 -2 0\ns 3\n2 0\n", {{{1, -2}}, {{2}}}, {0, 3}, {1, 1, 1}},
    {"source first: empty integrity constraint", "p cnf 1 1\ns 1\n1 0\n", {{}, {{1}}}, {0, 1}, {1, 1}},
    {"no source line", "p cnf 2 0\n1 0\n-2 0\n", {{{1}, {-2}}}, {0}, {1, 1, 1}},
    {"weight range", "p cnf 4 0\nw [2 3] 7\n1 4 0\n", {{{1, 4}}}, {0}, {1, 1, 7, 7, 1}},
    {"weight range reversed extends only to hi", "p cnf 4 0\nw [5 4] 7\n1 0\n", {{{1}}}, {0}, {1, 1, 1, 1, 1}},
    {"weight of placeholder 0", "p cnf 1 0\nw 0 9\n1 0\n", {{{1}}}, {0}, {9, 1}},
    {"last weight line wins", "p cnf 1 0\nw 1 4\nw 1 6\n1 0\n", {{{1}}}, {0}, {1, 6}},
    {"weight line only variable counts", "p cnf 3 0\nw 3 2\n1 0\n", {{{1}}}, {0}, {1, 1, 1, 2}},
    {"weight line with blanks of every kind", "p cnf 2 0\nw\t[ 1\t2 ]  5 \r\n1 0\n", {{{1}}}, {0}, {1, 5, 5}},
    {"weight line at the end without line feed", "p cnf 2 0\n1 0\nw 2 3", {{{1}}}, {0}, {1, 1, 3}},
    {"weight line spread over lines", "p cnf 4 0\nw\n[ 2\n4 ] 2\n1 0\n", {{{1}}}, {0}, {1, 1, 2, 2, 2}},
    {"weight on the line after V, then a clause", "p cnf 3 0\nw 3\n2\n1 0\n", {{{1}}}, {0}, {1, 1, 1, 2}},
    {"weight on the line after the bracket", "p cnf 2 0\nw [ 1 2 ]\r\n\n7 \t\n-1 0\n", {{{-1}}}, {0}, {1, 7, 7}},
    {"name lines and comments that only look alike",
     "p cnf 2 0\nc name 1 pool\nc name of the file\nc  name\ncname 2 x\n1 2 0\n",
     {{{1, 2}}},
     {0},
     {1, 1, 1}},
    {"source line then line break takes next number",
     "p cnf 3 1\ns\n4 1 2 0\n3 0\n",
     {{}, {{3}}},
     {0, 4},
     {1, 1, 1, 1}},
    {"header with a third number starts a clause", "p cnf 2 0 1\n2 0\n", {{{1, 2}}}, {0}, {1, 1, 1}},
    {"lone 0 is an empty clause", "p cnf 0 1\ns 1\n0\n", {{}, {{}}}, {0, 1}, {}},
    {"comment after a clause", "p cnf 1 0\n1 0 c note\n", {{{1}}}, {0}, {1, 1}},
    {"clause spans lines, two on one line", "p cnf 3 0\n1\n2 0 3 0\n", {{{1, 2}, {3}}}, {0}, {1, 1, 1, 1}},
    {"no sign separator needed", "p cnf 2 0\n1-2 0\n", {{{1, -2}}}, {0}, {1, 1, 1}},
    {"plus sign accepted", "p cnf 1 0\n+1 0\n", {{{1}}}, {0}, {1, 1}},
    {"no variable at all", "p cnf 0 0\n", {{}}, {0}, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failing row would be shown as raw bytes.
void PrintTo(const Case& row, std::ostream* os) { *os << row.name; }

class ReaderCase : public ::testing::TestWithParam<Case> {};

// The three expectations are not fatal, so one run shows every part in which a row differs. What
// the reader writes to standard error is not compared here.
TEST_P(ReaderCase, ReadsAsSpecified) {
    const Case& c = GetParam();
    Parsed p = parse(c.text);
    EXPECT_EQ(p.src, c.src);
    EXPECT_EQ(p.wSrc, c.wSrc);
    EXPECT_EQ(p.wVar, c.wVar);
}

INSTANTIATE_TEST_SUITE_P(Format, ReaderCase, ::testing::ValuesIn(cases), test::ByName());

// Without a "p cnf" line the 3 variables and 1 source of the text both disagree with the header
// counts. The whole output is compared, which also fixes the order of the two warnings. The same
// body under "p cnf 3 1" has to stay silent.
TEST(Reader, HeaderMismatchWarnsOnStandardError) {
    testing::internal::CaptureStderr();
    parse("1 2 0\ns 1\n3 0\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "c WARNING! DIMACS header mismatch: wrong number of variables.\n"
              "c WARNING! DIMACS header mismatch: wrong number of sources.\n");
    // Fetching the captured text ended the first capture, so the second input needs a new one.
    testing::internal::CaptureStderr();
    parse("p cnf 3 1\n1 2 0\ns 1\n3 0\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// EXPECT_EXIT runs each parse in a child process, so the exit does not end the test program, and
// matches the message against the child's standard error.
TEST(ReaderDeath, MalformedInputEndsWithStatus3) {
    // The message need only occur somewhere in the output. 4294967297 is 2^32 + 1: cut to 32 bits
    // it would be 1, a valid variable, so a reader that truncated would accept the row unnoticed.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"p cnf 1 0\n1 c 0\n", "PARSEINT ERROR! Line 2: Unexpected char: c\n"},
        {"p cnf 1 0\n%\n", "PARSEINT ERROR! Line 2: Unexpected char: %\n"},
        {"p cnf 1 0\n1 2", "PARSEINT ERROR! Line 2: Unexpected char: the end of the input\n"},
        {"p cnf 1 0\n- 1 0\n", "PARSEINT ERROR! Line 2: Unexpected char: ' '\n"},
        {"p cnf 1 0\n4294967297 0\n", "PARSEINT ERROR! Line 2: Integer out of the 32-bit range: 4294967297\n"},
        {"p cnf 1 0\n-2147483649 0\n", "PARSEINT ERROR! Line 2: Integer out of the 32-bit range: -2147483649\n"},
        {"p cnf 1 0\nw -1 3\n", "Negative variable index in a weight line: -1"},
        {"p cnf 1 0\nw [-2 3] 3\n", "Negative variable index in a weight line: -2"},
    };
    for (const Bad& b : bad)
        EXPECT_EXIT(parse(b.text), ::testing::ExitedWithCode(3), ::testing::HasSubstr(b.message)) << b.text;
}

// ---------------------------------------------------------------------------
// What the built program says about an input, in both modes that read one,
// plain and gzipped: the whole of standard error and the status.  Integer
// errors name the line and what stands there; a source whose weight stands
// on a later line gets a note (status 0, the instance read as the format
// says: that line's first integer is the weight, its rest is skipped).

struct MessageCase {
    // Shown by PrintTo when the row fails, and as the trace of the in-memory test, which goes
    // through the same table.
    const char* name;
    std::string text;
    int status;
    // Compared for equality, so an empty string demands silence, and a row with status 0 must list
    // each warning and note in the order they are written.
    std::string err;  // the whole of standard error
};

// A std::string, so that a row can append to it with +. It must be initialised before
// messageCases, which the order of definition within one source file guarantees.
const std::string varsWarning = "c WARNING! DIMACS header mismatch: wrong number of variables.\n";

const MessageCase messageCases[] = {
    {"letter in a clause", "p cnf 1 0\n1 a 0\n", 3, "PARSEINT ERROR! Line 2: Unexpected char: a\n"},
    {"clause cut by the end", "p cnf 2 0\n1\n2", 3, "PARSEINT ERROR! Line 3: Unexpected char: the end of the input\n"},
    {"sign at the end of a line", "p cnf 1 0\n1 -\n1 0\n", 3,
     "PARSEINT ERROR! Line 2: Unexpected char: the end of the line\n"},
    {"control byte", "p cnf 1 0\n\n1 \x01 0\n", 3, "PARSEINT ERROR! Line 3: Unexpected char: byte 1\n"},
    {"byte above ASCII", "p cnf 1 0\n\xe9\n", 3, "PARSEINT ERROR! Line 2: Unexpected char: byte 233\n"},
    {"header count", "c x\np cnf x 1\n", 3, "PARSEINT ERROR! Line 2: Unexpected char: x\n"},
    {"source weight a word", "p cnf 1 1\ns one\n1 0\n", 3, "PARSEINT ERROR! Line 2: Unexpected char: o\n"},
    {"source line last", "p cnf 1 1\n1 0\ns", 3, "PARSEINT ERROR! Line 3: Unexpected char: the end of the input\n"},
    // A weight is a word of its own: 1e3 is not the weight 1 and a comment.
    {"source weight 1e3", "p cnf 1 1\ns 1e3\n1 0\n", 3,
     "PARSE ERROR! Line 2: expected the source weight W in \"s W\", found '1e3'\n"},
    {"source weight 1.5 a line down", "p cnf 1 1\ns\n1.5\n1 0\n", 3,
     "PARSE ERROR! Line 3: expected the source weight W in \"s W\", found '1.5'\n"},
    {"source weight beyond 32 bits", "p cnf 1 1\ns 2147483648\n1 0\n", 3,
     "PARSEINT ERROR! Line 2: Integer out of the 32-bit range: 2147483648\n"},
    {"source weight then a comment", "p cnf 1 1\ns\nc w\n1 0\n", 3, "PARSEINT ERROR! Line 3: Unexpected char: c\n"},
    {"integer beyond 32 bits", "p cnf 1 0\n\n1 4294967297 0\n", 3,
     "PARSEINT ERROR! Line 3: Integer out of the 32-bit range: 4294967297\n"},
    // The weight forgotten: "1" becomes the weight, "0" is skipped, and the
    // source has no clause.
    {"weight forgotten", "p cnf 2 1\ns\n1 0\n", 0,
     varsWarning + "c Variables 1..2 are declared but unused: free in every merged model\n" +
         "c Source 1 on line 2 has no weight on its line: it takes 1 from line 3 and skips the rest of that line\n"},
    {"weights two lines down, blanks and CR", "p cnf 2 2\n1 2 0\ns \t\r\n\n 3 1 2 0\ns 1\n2 0\ns\n2\n", 0,
     "c WARNING! DIMACS header mismatch: wrong number of sources.\n"
     "c Source 1 on line 3 has no weight on its line: it takes 3 from line 5 and skips the rest of that line\n"
     "c Source 3 on line 8 has no weight on its line: it takes 2 from line 9 and skips the rest of that line\n"},
    {"weight on the source line", "p cnf 1 1\ns\t2 \n1 0\n", 0, ""},
};

void PrintTo(const MessageCase& row, std::ostream* os) { *os << row.name; }

class ReaderMessage : public ::testing::TestWithParam<MessageCase> {};

// Each row makes four runs of the program, plain and gzipped in two modes, and all of them must
// agree on status and standard error.
TEST_P(ReaderMessage, StandardErrorAndStatus) {
    const MessageCase& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), c.text);
    gzFile gz = gzopen(dir.file("in.gz").c_str(), "wb");
    // gzwrite returns the number of uncompressed bytes taken, 0 on failure. The assertion is
    // fatal, so the program is not run on an incomplete file.
    ASSERT_EQ(gzwrite(gz, c.text.data(), (unsigned)c.text.size()), (int)c.text.size());
    // Closing writes out the buffered data and the gzip trailer, so it has to come before the
    // first run.
    gzclose(gz);
    for (const char* file : {"in.txt", "in.gz"}) {
        SCOPED_TRACE(file);
        test::RunResult info = test::runVantrel({file, "-info"}, dir.path());
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.err, c.err);
        // Rejected input must leave standard output empty, so no part of the statistics may be
        // printed before the error is found.
        if (c.status != 0) {
            EXPECT_EQ(info.out, "");
        }
        test::RunResult merge = test::runVantrel({file, "out", "-d", "hamming", "-a", "sum"}, dir.path());
        EXPECT_EQ(merge.status, c.status);
        EXPECT_EQ(merge.err, c.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderMessage, ::testing::ValuesIn(messageCases), test::ByName());

// A header word that is not "p cnf": the line, and what stands there as the
// integer errors name it (the byte itself when it prints, else "the end of
// the input" or "byte N", never a raw byte), on standard output as ever;
// in every mode that reads an instance, plain and gzipped.
TEST(Reader, HeaderWordErrorsNameTheLineAndWhatStandsThere) {
    const struct {
        std::string text, out;
    } rows[] = {
        {"c x\np dnf 1 0\n1 0\n", "PARSE ERROR! Line 2: Unexpected char: d\n"},
        {"p c", "PARSE ERROR! Line 1: Unexpected char: the end of the input\n"},
        {"p cnf 1 0\n1 0\n\np\x01 cnf\n", "PARSE ERROR! Line 4: Unexpected char: byte 1\n"},
        {"p\tcnf 1 0\n", "PARSE ERROR! Line 1: Unexpected char: byte 9\n"},
        {"p cnf 1 0\n1 0\np\n", "PARSE ERROR! Line 3: Unexpected char: the end of the line\n"},
    };
    test::TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        test::writeFile(dir.file("in.txt"), row.text);
        gzFile gz = gzopen(dir.file("in.gz").c_str(), "wb");
        ASSERT_EQ(gzwrite(gz, row.text.data(), (unsigned)row.text.size()), (int)row.text.size());
        gzclose(gz);
        for (const char* file : {"in.txt", "in.gz"}) {
            SCOPED_TRACE(file);
            const test::RunResult info = test::runVantrel({file, "-info"}, dir.path());
            EXPECT_EQ(info.status, 3);
            EXPECT_EQ(info.out, row.out);
            // A second mode that reads an instance must fail with the same status and the same
            // text.
            const test::RunResult split = test::runVantrel({file, "out", "-split", "20", "40", "3", "50"}, dir.path());
            EXPECT_EQ(split.status, 3);
            EXPECT_EQ(split.out, row.out);
        }
    }
}

// An instance without variables has 0 of them, in the statistics of both
// modes (the weight vector is empty, not one entry long).
TEST(Reader, NoVariableIsZeroVariablesInTheStatistics) {
    test::TempDir dir;
    test::writeFile(dir.file("in.txt"), "p cnf 0 1\ns 1\n");
    const test::RunResult info = test::runVantrel({"in.txt", "-info"}, dir.path());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, ::testing::HasSubstr("c Number of variables: 0\n"));
    const test::RunResult merge = test::runVantrel({"in.txt", "out", "-d", "hamming", "-a", "sum"}, dir.path());
    EXPECT_EQ(merge.status, 0) << merge.err;
    // The merge mode may pad the number with blanks. As the 0 must follow a blank and end the
    // line, a count such as 10 does not match.
    EXPECT_THAT(merge.out, ::testing::ContainsRegex("c Number of variables: +0\n"));
}

TEST(Reader, InMemoryInputNotesTheLinesAsAFileDoes) {
    // The rows with notes, read from a string: the lines come from the
    // in-memory count, the text is the same.
    for (const MessageCase& row : messageCases) {
        // A row with another status would make parse exit and take the whole test program with it.
        if (row.status != 0) continue;
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStderr();
        parse(row.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.err);
    }
}

// The two ends of the 32-bit range are still valid, a negative source weight among them;
// 2147483648, one past the upper end, is rejected in messageCases. The weight line stands after
// the clause and still applies to variable 1.
TEST(Reader, ExtremeIntegersAreAccepted) {
    Parsed p = parse("p cnf 1 1\ns -2147483648\n1 0\nw 1 2147483647\n");
    EXPECT_EQ(p.wSrc[1], INT32_MIN);
    EXPECT_EQ(p.wVar[1], INT32_MAX);
}

TEST(Reader, GzipAndPlainGiveTheSameInstance) {
    test::TempDir dir;
    std::string text = "c x\np cnf 3 2\n1 -2 0\ns 2\n3 0\nw [1 2] 4\ns 1\n-1 -3 0\n";
    test::writeFile(dir.file("plain.txt"), text);
    gzFile gz = gzopen(dir.file("packed.gz").c_str(), "wb");
    gzwrite(gz, text.data(), (unsigned)text.size());
    gzclose(gz);
    // gzopen in read mode passes through a file that is not gzipped, so one path serves both
    // files.
    auto load = [](const std::string& path) {
        gzFile in = gzopen(path.c_str(), "rb");
        std::vector<ClauseSet> src;
        std::vector<int> ws, wv;
        parse_SOURCES(in, src, ws, wv);
        gzclose(in);
        std::vector<std::vector<int>> flat;
        for (const ClauseSet& db : src) {
            flat.emplace_back();
            for (ClauseSet::Clause c : db) {
                flat.back().insert(flat.back().end(), c.begin(), c.end());
                // The 0 closes each clause, and as 0 is no literal the boundaries survive the
                // flattening: without it {1}, {2} and {1, 2} would look alike. Source 1 here
                // becomes 3 0.
                flat.back().push_back(0);
            }
        }
        return std::make_tuple(flat, ws, wv);
    };
    EXPECT_EQ(load(dir.file("plain.txt")), load(dir.file("packed.gz")));
    // Equality alone would also hold if both files were misread in the same way, so the weights
    // are pinned: 4 for variables 1 and 2 from "w [1 2] 4", the default 1 for variable 3 and for
    // slot 0.
    EXPECT_EQ(std::get<2>(load(dir.file("plain.txt"))), (std::vector<int>{1, 4, 4, 1}));
}

}  // namespace
