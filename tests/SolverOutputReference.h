// A line-by-line reading of a MaxSAT solver's output, to check the streaming
// filter against: what `grep '^o ' | cut -d' ' -f2` prints, the last numeric
// cost, the last status line (cut as the filter cuts it) and the values the
// last model lines give to watched variables, all computed from whole lines.
#ifndef vantrel_tests_SolverOutputReference_h
#define vantrel_tests_SolverOutputReference_h

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/solving/SolverOutput.h"

namespace test {

struct Reference {
    std::string opt;
    bool hasCost = false;
    int64_t cost = 0;
    size_t costLines = 0;
    std::string status;
    bool modelSeen = false;
    std::vector<int> value;  // per variable: 0 unseen, 1 true, -1 false
};

// [+-]?[0-9]+ within the signed 64-bit range.
inline bool isInt64(const std::string& s, int64_t& v) {
    size_t digits = !s.empty() && (s[0] == '+' || s[0] == '-');
    if (digits == s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos) return false;
    errno = 0;
    long long x = strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    v = x;
    return true;
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// A model line "v ...": tokens separated by space, tab or carriage return;
// a token -?[0-9]+ naming a watched variable sets its value, unless the line
// is one token of 0s and 1s longer than one character: then character i is
// the value of variable i.
inline void modelLine(const std::string& line, Reference& r) {
    r.modelSeen = true;
    std::vector<std::string> tokens;
    for (size_t at = 2; at <= line.size();) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) end = line.size();
        if (end > at) tokens.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (tokens.size() == 1 && tokens[0].size() > 1 && tokens[0].find_first_not_of("01") == std::string::npos) {
        for (size_t i = 0; i < tokens[0].size() && i + 1 < r.value.size(); ++i)
            if (r.value[i + 1] != 2) r.value[i + 1] = tokens[0][i] == '1' ? 1 : -1;
        return;
    }
    for (const std::string& tok : tokens) {
        bool neg = !tok.empty() && tok[0] == '-';
        std::string digits = tok.substr(neg);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos || digits.size() - first > 6) continue;  // 0, or far beyond the table
        size_t v = (size_t)atoi(digits.c_str() + first);
        if (v < r.value.size() && r.value[v] != 2) r.value[v] = neg ? -1 : 1;
    }
}

inline Reference reference(const std::string& text, const std::vector<int>& watched = {}) {
    Reference r;
    size_t vars = 0;
    for (int l : watched) vars = std::max(vars, (size_t)std::abs(l) + 1);
    r.value.assign(vars, 2);  // 2: not watched
    for (int l : watched) r.value[(size_t)std::abs(l)] = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        if (line.compare(0, 2, "o ") == 0) {
            size_t sp = line.find(' ', 2);
            std::string field = line.substr(2, sp == std::string::npos ? std::string::npos : sp - 2);
            r.opt += field + "\n";
            ++r.costLines;
            int64_t v;
            if (isInt64(field, v)) r.hasCost = true, r.cost = v;
        } else if (line.compare(0, 2, "s ") == 0) {
            if (line.size() > Minisat::SolverOutputFilter::maxStatus)
                r.status = rtrim(line.substr(0, Minisat::SolverOutputFilter::maxStatus)) + "...";
            else
                r.status = rtrim(line);
        } else if (line.compare(0, 2, "v ") == 0 && !watched.empty()) {
            modelLine(line, r);
        }
    }
    return r;
}

inline bool satisfiesWatched(const Reference& r, const std::vector<int>& watched) {
    if (!r.modelSeen) return false;
    for (int l : watched)
        if (r.value[(size_t)std::abs(l)] != (l > 0 ? 1 : -1)) return false;
    return true;
}

}  // namespace test
#endif
