// Byte-level reading shared by both input formats: a 1 MiB buffer refilled by
// gzread (plain and gzip input alike), and the integer reader.  The parse
// functions are templates over the input so that tests can parse a string
// (StringInput) exactly as the program parses a file (GzInput).
#ifndef vantrel_utils_ParseUtils_h
#define vantrel_utils_ParseUtils_h

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "utils/Fatal.h"

namespace Minisat {

// End of input reads as EOF (-1); printed with %c it shows as byte 255.
class GzInput {
   public:
    static constexpr int bufferSize = 1 << 20;

    explicit GzInput(gzFile f) : in(f), buf(bufferSize) { refill(); }
    int operator*() const { return pos < size ? buf[pos] : EOF; }
    void operator++() {
        if (++pos >= size) refill();
    }

   private:
    void refill() {
        pos = 0;
        size = gzread(in, buf.data(), bufferSize);
        if (size < 0) {
            int code = 0;
            const char* why = gzerror(in, &code);
            fatal(stderr, 3, "ERROR! Could not read the input: %s\n", why);
        }
    }

    gzFile in;
    std::vector<unsigned char> buf;
    int pos = 0;
    int size = 0;
};

// An in-memory input, for tests and fuzzers.
class StringInput {
   public:
    explicit StringInput(const std::string& s) : text(s) {}
    int operator*() const { return pos < text.size() ? (unsigned char)text[pos] : EOF; }
    void operator++() { ++pos; }

   private:
    const std::string& text;
    size_t pos = 0;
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

// Skips whitespace, takes one optional sign and at least one digit; the first
// non-digit is left unread.  Values outside the signed 32-bit range are
// refused rather than wrapped.
template <class B>
int parseInteger(B& in) {
    skipSpaces(in);
    int c = *in;
    bool neg = c == '-';
    if (c == '-' || c == '+') {
        ++in;
        c = *in;
    }
    if (c < '0' || c > '9') fatal(stderr, 3, "PARSEINT ERROR! Unexpected char: %c\n", c);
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
        fatal(stderr, 3, "PARSEINT ERROR! Integer out of the 32-bit range: %s%s\n", neg ? "-" : "", digits);
    }
    return neg ? (int)(0 - val) : (int)val;
}

}  // namespace Minisat

#endif
