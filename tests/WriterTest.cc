// The checked writer: its integers byte for byte equal to printf's, its file
// equal to what printf would write across many buffer fills, and a failing
// write reported in one line naming the file.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "tests/Support.h"
#include "utils/Writer.h"

using Minisat::Writer;

namespace {

std::string printed(int64_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%lld ", (long long)v);
    return buf;
}

// Values of every decimal length and both signs, around powers of ten.
std::vector<int64_t> sampleValues() {
    std::vector<int64_t> vs = {0,
                               1,
                               -1,
                               9,
                               10,
                               -10,
                               99,
                               100,
                               INT_MAX,
                               INT_MIN,
                               INT64_MAX,
                               INT64_MIN,
                               INT64_MAX - 1,
                               INT64_MIN + 1,
                               (int64_t)INT_MAX + 1,
                               (int64_t)INT_MIN - 1};
    int64_t p = 1;
    for (int i = 0; i < 18; ++i) {
        p *= 10;
        for (int64_t v : {p - 1, p, p + 1}) {
            vs.push_back(v);
            vs.push_back(-v);
        }
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        int bits = 1 + (int)(rng() % 63);
        int64_t v = (int64_t)(rng() >> (64 - bits));  // at most `bits` bits, below 2^63
        vs.push_back(rng() % 2 ? v : -v);
    }
    return vs;
}

TEST(Writer, FormatIntMatchesPrintf) {
    for (int64_t v : sampleValues()) {
        char out[32];
        size_t n = Writer::formatInt(out, v);
        out[n] = ' ';
        ASSERT_EQ(std::string(out, n + 1), printed(v)) << v;
    }
}

// Literals take the eight-digits-at-once path below 10^8 and the digit loop
// above; a clause line is each literal's "%d " then "0\n".
TEST(Writer, LiteralsAndClausesMatchPrintf) {
    std::vector<int> lits;
    for (int64_t v : sampleValues())
        if (v >= INT_MIN && v <= INT_MAX) lits.push_back((int)v);
    for (int64_t v = 1; v < 100000000; v = v * 3 + 1) lits.push_back((int)v), lits.push_back((int)-v);
    for (int v : lits) {
        char out[16];
        char* end = Writer::putLiteral(out, v);
        ASSERT_EQ(std::string(out, end), printed(v)) << v;
    }
    test::TempDir dir;
    std::string want;
    {
        Writer w(dir.file("clauses"));
        for (size_t from = 0, len = 0; from < lits.size(); from += len, len = (len + 1) % 9) {
            len = std::min(len, lits.size() - from);
            w.putClause(lits.data() + from, len);
            for (size_t i = from; i < from + len; ++i) want += printed(lits[i]);
            want += "0\n";
        }
        w.close();
    }
    EXPECT_TRUE(test::readFile(dir.file("clauses")) == want);
}

TEST(Writer, FileMatchesPrintfAcrossBufferFills) {
    test::TempDir dir;
    std::string want;
    {
        Writer w(dir.file("w"));
        w.putStr("p cnf ");
        want += "p cnf ";
        std::vector<int64_t> vs = sampleValues();
        for (int round = 0; round < 24; ++round) {  // about 6 MB: past one buffer
            for (int64_t v : vs) {
                w.putIntSpace(v);
                want += printed(v);
                if (v % 7 == 0) {
                    w.putInt(v);
                    w.putChar('\n');
                    want += std::to_string(v) + "\n";
                }
            }
        }
        std::string big(Writer::bufferSize + 12345, 'x');  // larger than the buffer
        w.putBytes(big.data(), big.size());
        want += big;
        w.putStr("end\n");
        want += "end\n";
        w.close();
    }
    ASSERT_GT(want.size(), 2 * Writer::bufferSize);
    EXPECT_TRUE(test::readFile(dir.file("w")) == want);
}

TEST(Writer, FailuresEndWithStatusOneNamingTheFile) {
    EXPECT_EXIT(
        {
            Writer w("/dev/full");
            for (int i = 0; i < 1000000; ++i) w.putIntSpace(i);
            w.close();
        },
        ::testing::ExitedWithCode(1),
        "^ERROR! Could not write file: /dev/full \\(write failed: No space left on device\\)\n$");
    // Small enough to stay in the buffer: the failure shows at close.
    EXPECT_EXIT(
        {
            Writer w("/dev/full");
            w.putStr("p cnf 1 0\n");
            w.close();
        },
        ::testing::ExitedWithCode(1), "^ERROR! Could not write file: /dev/full \\(write failed");
}

}  // namespace
