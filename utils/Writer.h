// Buffered, checked output of DIMACS text.  Integers are formatted by hand
// into a large buffer that goes out in one write(2) per fill; every write and
// the final close are checked, and a failure ends the process with one line
// naming the file (status 1): a truncated file is never reported as success.
#ifndef vantrel_utils_Writer_h
#define vantrel_utils_Writer_h

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "utils/IntArena.h"

namespace Minisat {

// Writes the n bytes at `data` to `fd`, again after a signal or a short
// write; false (errno set) when a write fails.
bool writeAll(int fd, const char* data, size_t n);
inline bool writeAll(int fd, const std::string& s) { return writeAll(fd, s.data(), s.size()); }

class Writer {
   public:
    static constexpr size_t bufferSize = 1 << 20;

    // Creates or truncates `path`; ends the process with status 1 when it
    // cannot be created ("ERROR! Could not open file: %s").
    explicit Writer(const std::string& path);
    // Writes to an already open descriptor (standard output), not closed.
    Writer(int fd, const std::string& name);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // "%d " / "%lld " of the value: the decimal digits, then one space.
    void putIntSpace(int64_t v) {
        if (fill + maxIntText + 1 > bufferSize) flush();
        fill += formatInt(buf + fill, v);
        buf[fill++] = ' ';
    }
    void putInt(int64_t v) {
        if (fill + maxIntText > bufferSize) flush();
        fill += formatInt(buf + fill, v);
    }
    // Text that putClause puts before every clause (the top weight of the
    // hard clauses of a WCNF file, and its space); empty at first.
    void setClausePrefix(const char* text, size_t length) {
        if (length > sizeof prefix) length = sizeof prefix;
        memset(prefix, 0, sizeof prefix);
        memcpy(prefix, text, length);
        prefixLength = length;
    }
    // One DIMACS clause line: the prefix, each literal followed by one
    // space, then "0\n".
    void putClause(const int* lits, size_t n) {
        if (n < bufferSize / 16) {  // room for the whole line checked once
            if (fill + sizeof prefix + 12 * n + 2 > bufferSize) flush();
            char* p = buf + fill;
            memcpy(p, prefix, sizeof prefix);  // one fixed-size move; what follows the prefix is overwritten
            p += prefixLength;
            for (size_t i = 0; i < n; ++i) p = putLiteral(p, lits[i]);
            p[0] = '0';
            p[1] = '\n';
            fill = (size_t)(p + 2 - buf);
        } else {
            putBytes(prefix, prefixLength);
            for (size_t i = 0; i < n; ++i) putIntSpace(lits[i]);
            putStr("0\n");
        }
    }
    void putChar(char c) {
        if (fill + 1 > bufferSize) flush();
        buf[fill++] = c;
    }
    void putStr(const char* s);
    void putBytes(const char* s, size_t n) {
        if (fill + n > bufferSize) {
            putLongBytes(s, n);
        } else {
            memcpy(buf + fill, s, n);
            fill += n;
        }
    }

    // Writes what is buffered and closes the file; ends the process with
    // status 1 on any failure.
    void close();

    // "%d " of a literal at p, returns the end.  Up to 8 digits (every
    // variable below 10^8) the digits are computed all at once and stored as
    // one 8-byte word, of which the bytes beyond the last digit are
    // overwritten next: up to 12 bytes at p must be writable.
    static char* putLiteral(char* p, int v) {
        uint32_t neg = v < 0;
        uint32_t u = neg ? 0u - (uint32_t)v : (uint32_t)v;
        *p = '-';
        p += neg;
        if (u < 100000000) {
            size_t len = decimalDigits(u);
            uint64_t text = (eightDigits(u) + 0x3030303030303030ULL) >> (8 * (8 - len));
            memcpy(p, &text, 8);
            p += len;
        } else {
            p += decimalDigits(u);
            putDigits(p, u);
        }
        *p++ = ' ';
        return p;
    }

    // Decimal text of v at `out` (no terminator, at most maxIntText bytes);
    // returns its length.
    static size_t formatInt(char* out, int64_t v) {
        // Branch-free sign: literals are negative half of the time, at random.
        uint64_t neg = (uint64_t)(v < 0);
        uint64_t u = ((uint64_t)v ^ (0 - neg)) + neg;
        *out = '-';
        size_t len = neg + decimalDigits(u);
        if (u <= UINT32_MAX)
            putDigits(out + len, (uint32_t)u);
        else
            putDigits(out + len, u);
        return len;
    }
    static constexpr size_t maxIntText = 20;  // "-9223372036854775808"

   private:
    static const char digitPairs[201];
    static const uint64_t powersOfTen[20];

    // Number of decimal digits of u (1 for 0): the bit length gives the
    // count to within one, a table comparison settles it.
    static size_t decimalDigits(uint64_t u) {
        uint64_t x = u | 1;
        int t = ((64 - __builtin_clzll(x)) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
        return (size_t)(t + 1 - (x < powersOfTen[t]));
    }
    // The 8 decimal digits of u < 10^8, leading zeros included, as byte
    // values 0..9, the first digit in the lowest byte.  Both halves of 4
    // digits are split in two pairs, then every pair in two digits, each
    // step dividing all lanes at once by a multiplication (x * 10486 >> 20
    // is x / 100 below 10^4, x * 103 >> 10 is x / 10 below 100).
    static uint64_t eightDigits(uint32_t u) {
        uint64_t merged = (uint64_t)(u / 10000) | ((uint64_t)(u % 10000) << 32);
        uint64_t top = ((merged * 10486) >> 20) & 0x0000007F0000007FULL;
        uint64_t pairs = ((merged - 100 * top) << 16) + top;
        uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
        return tens + ((pairs - 10 * tens) << 8);
    }
    // Writes the digits of u backwards, ending just before `end`, two at a
    // time (half the divisions of one at a time).
    template <class U>
    static void putDigits(char* end, U u) {
        while (u >= 100) {
            unsigned r = (unsigned)(u % 100);
            u /= 100;
            end -= 2;
            end[0] = digitPairs[2 * r];
            end[1] = digitPairs[2 * r + 1];
        }
        if (u >= 10) {
            end[-2] = digitPairs[2 * u];
            end[-1] = digitPairs[2 * u + 1];
        } else {
            end[-1] = (char)('0' + u);
        }
    }

    void putLongBytes(const char* s, size_t n);
    void flush();
    [[noreturn]] void failed(const char* what);

    int fd = -1;
    bool ownsFd = true;
    std::string name;
    ByteArena memory;  // the buffer, in huge pages: no page fault per 4 KiB of it
    char* buf;         // bufferSize bytes, left uninitialised
    size_t fill = 0;
    char prefix[32] = {};  // room for the longest weight (maxIntText) and its space
    size_t prefixLength = 0;
};

}  // namespace Minisat

#endif
