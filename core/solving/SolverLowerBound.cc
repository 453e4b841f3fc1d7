/*
 * Picks lower bounds out of a byte stream that may arrive in pieces of any size. `feed` gathers
 * bytes into `line`, and each newline hands the line to `finish`, which lets `boundOf` parse it
 * from left to right and keeps the value only if the whole line fits the pattern. An unterminated
 * last line counts only if `finish` is called after the last `feed`.
 */
#include "core/solving/SolverLowerBound.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Minisat {

static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool LowerBoundScanner::boundOf(const std::string& line, int64_t& value) {
    size_t i = 0, n = line.size();
    auto skip = [&] {
        while (i < n && blank(line[i])) ++i;
    };
    auto word = [&](const char* w) {
        size_t len = strlen(w);
        if (n - i < len) return false;
        for (size_t k = 0; k < len; ++k)
            if (tolower((unsigned char)line[i + k]) != w[k]) return false;
        i += len;
        return true;
    };
    if (n == 0 || line[0] != 'c') return false;
    ++i;
    if (i >= n || !blank(line[i])) return false;
    skip();
    if (word("lower")) {
        if (i >= n || !blank(line[i])) return false;
        skip();
        if (!word("bound")) return false;
    } else if (!word("lb")) {
        return false;
    }
    // The keyword must end here: "lb=7" goes on, while "lbs 7" and "lb7" are refused.
    if (i < n && !blank(line[i]) && line[i] != ':' && line[i] != '=') return false;
    skip();
    if (i < n && (line[i] == ':' || line[i] == '=')) ++i;
    skip();
    size_t start = i;
    if (i < n && (line[i] == '-' || line[i] == '+')) ++i;
    size_t digits = i;
    while (i < n && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits || i - digits > 18) return false;  // within 64 bits without overflow checks
    std::string number = line.substr(start, i - start);
    skip();
    if (i != n) return false;
    value = strtoll(number.c_str(), nullptr, 10);
    return true;
}

void LowerBoundScanner::feed(const char* data, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        char c = data[k];
        if (c == '\n') {
            finish();
            continue;
        }
        if (tooLong) continue;
        // A line of exactly maxLine bytes still fits; one more byte drops it, and the flag skips
        // the rest up to the newline.
        if (line.size() == maxLine) {
            tooLong = true;
            line.clear();
            continue;
        }
        line.push_back(c);
    }
}

void LowerBoundScanner::finish() {
    int64_t v;
    if (!tooLong && boundOf(line, v)) {
        seen = true;
        last = v;
    }
    line.clear();
    tooLong = false;
}

}  // namespace Minisat
