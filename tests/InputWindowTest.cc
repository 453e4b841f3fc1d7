// The integer reader's pointer path against its byte-by-byte path, and the
// file input across its buffer refills: the fast way of reading must read
// exactly what the slow way reads.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/reading/Dimacs.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

// Every integer of `text` (whitespace separated, all valid), read by `read`.
template <class Read>
std::vector<int> readAll(const std::string& text, Read read) {
    StringInput in(text);
    std::vector<int> values;
    for (;;) {
        skipSpaces(in);
        if (*in == EOF) return values;
        values.push_back(read(in));
    }
}

TEST(InputWindow, SwarDigitsMatchTheDecimalValue) {
    const char* numbers[] = {"0", "7", "10", "99", "123", "4096", "65535", "100000", "9999999", "0000001", "1234567"};
    for (const char* text : numbers) {
        for (const char* after : {"", " ", "\n", "-", "x", "9999999999"}) {
            std::string s = std::string(text) + after;
            s.resize(s.size() + 8, ' ');
            uint64_t chunk;
            memcpy(&chunk, s.data(), 8);
            int len = (int)strlen(text);
            int expectLen = len + (after[0] >= '0' && after[0] <= '9' ? (int)strlen(after) : 0);
            EXPECT_EQ(leadingDigits(chunk), std::min(expectLen, 8)) << s;
            EXPECT_EQ(digitsValue(chunk, len), strtoull(text, nullptr, 10)) << s;
        }
    }
    // Bytes just beside the digits ('/' and ':') and bytes with the high bit.
    for (int b = 0; b < 256; ++b) {
        char s[8] = {'5', (char)b, '1', '1', '1', '1', '1', '1'};
        uint64_t chunk;
        memcpy(&chunk, s, 8);
        bool digit = b >= '0' && b <= '9';
        EXPECT_EQ(leadingDigits(chunk), digit ? 8 : 1) << b;
    }
}

TEST(InputWindow, PointerPathReadsWhatTheBytePathReads) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int count = 1 + (int)(rng() % 200);
        for (int i = 0; i < count; ++i) {
            // Blanks of every kind, from none (after a sign-less number only
            // a sign may follow) to runs longer than the window.
            int blanks = rng() % 10 == 0 ? (int)(rng() % 40) : 1;
            for (int b = 0; b < blanks || (i > 0 && b == 0); ++b) text += " \t\n\r\v\f"[rng() % 6];
            int sign = (int)(rng() % 3);
            if (sign == 1) text += '-';
            if (sign == 2) text += '+';
            // Leading zeros sometimes, digits up to the 32-bit limit.
            if (rng() % 8 == 0) text.append(rng() % 25, '0');
            int64_t v = (int64_t)(rng() % ((uint64_t)1 << (1 + rng() % 31)));
            text += std::to_string(v);
        }
        text.append(rng() % 3, ' ');
        auto fast = readAll(text, [](StringInput& in) { return parseInteger(in); });
        auto slow = readAll(text, [](StringInput& in) { return parseIntegerByBytes(in); });
        ASSERT_EQ(fast, slow) << text;
    }
}

TEST(InputWindow, FileAcrossRefillsReadsLikeTheText) {
    // Several buffers of clauses whose numbers and lines straddle every
    // refill: the file, plain and gzip-compressed, is read like the string.
    std::mt19937 rng(5);
    std::string text = "c across refills\np cnf 3000000 3\n";
    while (text.size() < 2 * (size_t)GzInput::bufferSize + 12345) {
        if (rng() % 5000 == 0) text += "s " + std::to_string(1 + rng() % 9) + "\n";
        if (rng() % 7000 == 0) text += "w " + std::to_string(1 + rng() % 3000000) + " 4\n";
        int len = 1 + (int)(rng() % 6);
        for (int i = 0; i < len; ++i) {
            int v = 1 + (int)(rng() % (rng() % 2 ? 9 : 3000000));
            text += (rng() % 2 ? "-" : "") + std::to_string(v) + (rng() % 50 == 0 ? "  \t" : " ");
        }
        text += "0\n";
    }

    std::vector<ClauseSet> expectSrc;
    std::vector<int> expectWs, expectWv;
    StringInput str(text);
    parse_SOURCES(str, expectSrc, expectWs, expectWv);

    test::TempDir dir;
    const std::string plain = dir.file("in.txt"), packed = dir.file("in.txt.gz");
    test::writeFile(plain, text);
    gzFile gz = gzopen(packed.c_str(), "wb1");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, text.data(), (unsigned)text.size()), (int)text.size());
    ASSERT_EQ(gzclose(gz), Z_OK);

    for (const std::string& file : {plain, packed}) {
        gzFile in = gzopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<ClauseSet> src;
        std::vector<int> ws, wv;
        parse_SOURCES(in, src, ws, wv);
        gzclose(in);
        EXPECT_EQ(ws, expectWs) << file;
        EXPECT_EQ(wv, expectWv) << file;
        ASSERT_EQ(src.size(), expectSrc.size()) << file;
        for (size_t k = 0; k < src.size(); ++k) {
            ASSERT_EQ(src[k].size(), expectSrc[k].size()) << file << " source " << k;
            auto a = src[k].begin();
            for (ClauseSet::Clause c : expectSrc[k]) {
                ClauseSet::Clause d = *a;
                ASSERT_EQ(std::vector<int>(d.begin(), d.end()), std::vector<int>(c.begin(), c.end()))
                    << file << " source " << k;
                ++a;
            }
        }
    }
}

}  // namespace
