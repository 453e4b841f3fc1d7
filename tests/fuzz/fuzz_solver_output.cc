// Fuzz target: the filter of the solver's standard output.
//
// The input is a few control bytes (the watched soft literals, the seed of
// the chunking, how the solver ended) followed by the output itself.  The
// output is fed to one filter at once and to another in chunks of random
// sizes; both must agree with a reference computed from whole lines: the
// result-file bytes (the second space-separated field of every line that
// begins with "o "), the last numeric cost, the number of cost lines, the
// last status line and whether the last model satisfies the watched
// literals.  The verdict is then computed for its own invariants.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SolverRun.h"

using namespace Minisat;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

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
bool isInt64(const std::string& s, int64_t& v) {
    size_t digits = !s.empty() && (s[0] == '+' || s[0] == '-');
    if (digits == s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos) return false;
    errno = 0;
    long long x = strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    v = x;
    return true;
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// A model line "v ...": tokens separated by space, tab or carriage return;
// a token -?[0-9]+ naming a watched variable sets its value.
void modelLine(const std::string& line, Reference& r) {
    r.modelSeen = true;
    size_t at = 2;
    while (at <= line.size()) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) end = line.size();
        std::string tok = line.substr(at, end - at);
        at = end + 1;
        bool neg = !tok.empty() && tok[0] == '-';
        std::string digits = tok.substr(neg);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos || digits.size() - first > 6) continue;  // 0, or far beyond the table
        size_t v = (size_t)atoi(digits.c_str() + first);
        if (v < r.value.size() && r.value[v] != 2) r.value[v] = neg ? -1 : 1;
    }
}

Reference reference(const std::string& text, const std::vector<int>& watched) {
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
            if (line.size() > SolverOutputFilter::maxStatus)
                r.status = rtrim(line.substr(0, SolverOutputFilter::maxStatus)) + "...";
            else
                r.status = rtrim(line);
        } else if (line.compare(0, 2, "v ") == 0 && !watched.empty()) {
            modelLine(line, r);
        }
    }
    return r;
}

bool satisfiesWatched(const Reference& r, const std::vector<int>& watched) {
    if (!r.modelSeen) return false;
    for (int l : watched)
        if (r.value[(size_t)std::abs(l)] != (l > 0 ? 1 : -1)) return false;
    return true;
}

void compare(const SolverOutputFilter& f, const std::string& opt, const Reference& r,
             const std::vector<int>& watched) {
    check(opt == r.opt, "result-file bytes");
    check(f.hasCost() == r.hasCost, "a numeric cost was seen");
    check(!r.hasCost || f.cost() == r.cost, "the last numeric cost");
    check(f.costLines() == r.costLines, "number of cost lines");
    check(f.status() == r.status, "last status line");
    check(f.modelSatisfiesWatched() == satisfiesWatched(r, watched), "the last model and the watched literals");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    std::vector<int> watched;
    for (int n = fdp.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        int v = fdp.ConsumeIntegralInRange(1, 12);
        watched.push_back(fdp.ConsumeBool() ? v : -v);
    }
    uint32_t seed = fdp.ConsumeIntegral<uint32_t>();
    int killedBy = fdp.ConsumeBool() ? 9 : 0;
    const std::string text = fdp.ConsumeRemainingBytesAsString();

    const Reference want = reference(text, watched);
    SolverOutputFilter whole;
    whole.watch(watched);
    std::string opt;
    whole.feed(text.data(), text.size(), opt);
    whole.finish(opt);
    compare(whole, opt, want, watched);

    SolverOutputFilter chunked;
    chunked.watch(watched);
    std::string optChunked;
    for (size_t at = 0; at < text.size();) {
        seed = seed * 1103515245u + 12345u;
        size_t n = std::min(text.size() - at, (size_t)(seed >> 16) % 17);
        chunked.feed(text.data() + at, n, optChunked);
        at += n;
    }
    chunked.finish(optChunked);
    compare(chunked, optChunked, want, watched);

    OptimVerdict v = judgeSolverRun(chunked, killedBy, !watched.empty());
    check(v.found == v.reason.empty(), "a verdict without optimum says why");
    for (char c : v.reason) check((unsigned char)c >= 0x20 && c != 0x7f, "the reason is one printable line");
    check(!v.found || killedBy == 0, "a killed solver found nothing");
    check(!v.found || v.optimum == (want.hasCost ? want.cost : 0), "the optimum is the last cost, or 0");
    return 0;
}
