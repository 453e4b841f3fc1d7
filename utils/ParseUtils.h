// Byte-level reading shared by both input formats: a 1 MiB buffer refilled by
// gzread (plain and gzip input alike), the integer reader, and what error
// messages name: the line (counted only then) and the byte found there.  The parse
// functions are templates over the input so that tests can parse a string
// (StringInput) exactly as the program parses a file (GzInput).
#ifndef vantrel_utils_ParseUtils_h
#define vantrel_utils_ParseUtils_h

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "utils/Fatal.h"

namespace Minisat {

// Both inputs offer the same two views: byte by byte (operator*, operator++;
// the end of input reads as EOF (-1), which printed with %c shows as byte 255),
// and a window of bytes in memory, [cursor(), limit()), that the integer
// reader scans with a pointer: lookahead(k) makes the next k bytes readable
// there unless the input ends first, skipTo(p) consumes up to p.

// A 1 MiB buffer refilled by gzread, which reads gzip and plain files alike.
class GzInput {
   public:
    static constexpr int bufferSize = 1 << 20;

    explicit GzInput(gzFile f) : in(f), buf(bufferSize), cur(buf.data()), lim(buf.data()) {
        gzbuffer(in, 1 << 17);  // zlib's own input buffer (default 8 KiB): fewer reads
        fill();
    }
    int operator*() const { return cur < lim ? *cur : EOF; }
    void operator++() {
        if (++cur >= lim) fill();
    }

    const unsigned char* cursor() const { return cur; }
    const unsigned char* limit() const { return lim; }
    void lookahead(size_t k) {
        if ((size_t)(lim - cur) < k) fill();
    }
    void skipTo(const unsigned char* p) {
        cur = p;
        if (cur >= lim) fill();
    }

    // Bytes consumed so far.
    uint64_t offset() const { return before + (uint64_t)(cur - buf.data()); }
    // The lines (from 1) of the bytes at `offsets` (ascending), counted only
    // when a message needs them: the input is read again from its start, so
    // that the reading itself never counts lines.  Every line is 0 when the
    // input cannot be read again (a pipe).  The reading cannot go on after.
    std::vector<long> linesOf(const std::vector<uint64_t>& offsets) {
        std::vector<long> lines(offsets.size(), 0);
        if (gzrewind(in) != 0) return lines;
        std::vector<char> chunk(1 << 16);
        long line = 1;
        uint64_t at = 0;
        for (size_t k = 0; k < offsets.size(); ++k) {
            while (at < offsets[k]) {
                int got = gzread(in, chunk.data(), (unsigned)std::min<uint64_t>(offsets[k] - at, chunk.size()));
                if (got <= 0) return std::vector<long>(offsets.size(), 0);
                for (int i = 0; i < got; ++i) line += chunk[(size_t)i] == '\n';
                at += (uint64_t)got;
            }
            lines[k] = line;
        }
        return lines;
    }
    long lineOf(uint64_t at) { return linesOf({at})[0]; }

   private:
    // Moves the unread bytes to the front and reads behind them.
    void fill() {
        size_t kept = (size_t)(lim - cur);
        if (ended) return;
        before += (uint64_t)(cur - buf.data());
        memmove(buf.data(), cur, kept);
        int got = gzread(in, buf.data() + kept, (unsigned)(bufferSize - kept));
        if (got < 0) {
            int code = 0;
            const char* why = gzerror(in, &code);
            fatal(stderr, ExitStatus::BadInput, "ERROR! Could not read the input: %s\n", why);
        }
        if (got == 0) {
            // A gzip stream cut short reads as an early end, which zlib marks
            // Z_BUF_ERROR: refused rather than read as a shorter instance.
            int code = 0;
            const char* why = gzerror(in, &code);
            if (code == Z_BUF_ERROR) fatal(stderr, ExitStatus::BadInput, "ERROR! Could not read the input: %s\n", why);
        }
        ended = got == 0;
        cur = buf.data();
        lim = cur + kept + got;
    }

    gzFile in;
    std::vector<unsigned char> buf;
    const unsigned char* cur;
    const unsigned char* lim;
    uint64_t before = 0;  // bytes of the input before buf[0]
    bool ended = false;
};

// An in-memory input, for tests and fuzzers: the whole text is the window.
class StringInput {
   public:
    explicit StringInput(const std::string& s)
        : start(reinterpret_cast<const unsigned char*>(s.data())), cur(start), lim(cur + s.size()) {}
    int operator*() const { return cur < lim ? *cur : EOF; }
    void operator++() { ++cur; }

    const unsigned char* cursor() const { return cur; }
    const unsigned char* limit() const { return lim; }
    void lookahead(size_t) {}
    void skipTo(const unsigned char* p) { cur = p; }

    uint64_t offset() const { return (uint64_t)(cur - start); }
    long lineOf(uint64_t at) const { return 1 + (long)std::count(start, start + at, (unsigned char)'\n'); }
    std::vector<long> linesOf(const std::vector<uint64_t>& offsets) const {
        std::vector<long> lines;
        long line = 1;
        uint64_t at = 0;
        for (uint64_t next : offsets) {
            line += (long)std::count(start + at, start + next, (unsigned char)'\n');
            at = next;
            lines.push_back(line);
        }
        return lines;
    }

   private:
    const unsigned char* start;
    const unsigned char* cur;
    const unsigned char* lim;
};

inline bool isSpace(int c) { return (c >= 9 && c <= 13) || c == 32; }

template <class B>
void skipSpaces(B& in) {
    while (isSpace(*in)) ++in;
}

// Consumes bytes up to and including the next line feed, or to the end.
template <class B>
void skipRestOfLine(B& in) {
    for (;;) {
        int c = *in;
        if (c == EOF) return;
        ++in;
        if (c == '\n') return;
    }
}

// A byte as a message names what was found there: "the end of the input",
// "the end of the line", 'x' for a printable byte, "byte N" for any other.
inline std::string foundByte(int c) {
    if (c == EOF) return "the end of the input";
    if (c == '\n') return "the end of the line";
    if (c >= 32 && c < 127) return std::string("'") + (char)c + "'";
    return "byte " + std::to_string(c);
}

// Where the reading stands, as messages name it: "Line L", or "Byte B" when
// the input cannot be read again to count its lines.  Only for a message
// that ends the reading (see linesOf).
template <class B>
std::string inputPosition(B& in) {
    uint64_t at = in.offset();
    long line = in.lineOf(at);
    return line > 0 ? "Line " + std::to_string(line) : "Byte " + std::to_string(at);
}

// An integer was expected where the input holds `c` (under the cursor): the
// byte itself when it is printable, else what foundByte calls it.
template <class B>
[[noreturn]] __attribute__((noinline, cold)) void integerError(B& in, int c) {
    std::string found = c > 32 && c < 127 ? std::string(1, (char)c) : foundByte(c);
    fatal(stderr, ExitStatus::BadInput, "PARSEINT ERROR! %s: Unexpected char: %s\n", inputPosition(in).c_str(),
          found.c_str());
}

// Skips whitespace, takes one optional sign and at least one digit; the first
// non-digit is left unread.  Values outside the signed 32-bit range are
// refused rather than wrapped.
template <class B>
__attribute__((noinline)) int parseIntegerByBytes(B& in) {
    skipSpaces(in);
    int c = *in;
    bool neg = c == '-';
    if (c == '-' || c == '+') {
        ++in;
        c = *in;
    }
    if (c < '0' || c > '9') integerError(in, c);
    uint64_t val = 0;
    char digits[24];  // kept for the message only
    int nbDigits = 0;
    do {
        if (val <= (uint64_t)1 << 40) val = val * 10 + (uint64_t)(c - '0');
        if (nbDigits < 23) digits[nbDigits++] = (char)c;
        ++in;
        c = *in;
    } while (c >= '0' && c <= '9');
    if (val > (uint64_t)INT32_MAX + neg) {
        digits[nbDigits] = 0;
        fatal(stderr, ExitStatus::BadInput, "PARSEINT ERROR! %s: Integer out of the 32-bit range: %s%s\n",
              inputPosition(in).c_str(), neg ? "-" : "", digits);
    }
    return neg ? (int)(0 - val) : (int)val;
}

// Number of leading decimal digits among the 8 bytes of `chunk` (first byte
// lowest), 8 when all are digits.  With t = byte ^ '0', a byte is a digit
// exactly when t < 10; t + 0x76 sets the high bit from t = 10 on, and t's own
// high bit covers t >= 0x80 (a carry out of such a byte only touches later
// bytes, beyond the first non-digit).
inline int leadingDigits(uint64_t chunk) {
    uint64_t t = chunk ^ 0x3030303030303030ULL;
    uint64_t nonDigit = ((t + 0x7676767676767676ULL) | t) & 0x8080808080808080ULL;
    return nonDigit == 0 ? 8 : __builtin_ctzll(nonDigit) >> 3;
}

// The value of the first `len` (1..8) decimal digits of `chunk`.  Shifted to
// the top, the digits are preceded by zero bytes (leading zeros); then
// neighbouring digits, pairs and quadruples are combined by multiplication.
inline uint64_t digitsValue(uint64_t chunk, int len) {
    uint64_t v = (chunk ^ 0x3030303030303030ULL) << (64 - 8 * len);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
}

// The same, read with a pointer over the input's window: the usual integer
// (a few blanks, a sign, at most 8 digits) is converted 8 bytes at a time
// without a test per byte; anything else (long runs of blanks or digits, a
// missing digit, the last bytes of the input) is left to parseIntegerByBytes,
// which reads it from the start.
template <class B>
inline __attribute__((always_inline)) int parseInteger(B& in) {
    constexpr long window = 32;
    in.lookahead(window);
    const unsigned char* p = in.cursor();
    const unsigned char* end = in.limit();
    if (end - p < window) return parseIntegerByBytes(in);
    const unsigned char* stop = p + (window - 9);  // room for the sign and 8 digit bytes
    while (p < stop && isSpace(*p)) ++p;
    bool neg = *p == '-';
    p += neg || *p == '+';
    uint64_t chunk;
    memcpy(&chunk, p, 8);
    int len = leadingDigits(chunk);
    if (len == 0 || len == 8 || p >= stop) return parseIntegerByBytes(in);
    uint64_t val = digitsValue(chunk, len);  // below 10^7: within range
    in.skipTo(p + len);
    return neg ? (int)(0 - val) : (int)val;
}

}  // namespace Minisat

#endif
