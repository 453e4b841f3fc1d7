// Differential fuzz target: the instance reader against a second reader of
// the same format, written apart from it (one pass over the bytes with an
// index, no shared parsing code).  On any bytes both must agree: both refuse,
// or both read the same sources, source weights, variable weights, declared
// count and names.
//
// The format as this second reader understands it:
//   blanks   9..13 and 32; a "blank within a line" is any of them but '\n'
//   integer  optional sign, then decimal digits, within the 32-bit range,
//            after any white space (line ends included)
//   'p'      "p cnf" exactly, then two integers (the last such line counts)
//   'w'      "w V W" or "w [LO HI] W", any white space (line ends too)
//            before each part, the closing byte ']' and nothing else, nothing
//            but blanks after W on its line; LO, HI >= 0, HI <= the bound;
//            the weights grow to HI; LO..HI take W (nothing when LO > HI)
//   's'      a new source, its weight the next integer, followed by white
//            space or the end; the rest of the line is ignored
//   'c'      a comment; "c name V TEXT" names V (1..bound), TEXT one word not
//            starting with '-', then only blanks; other comments are skipped
//   else     a clause: integers up to 0, each variable at most the bound
// Weights default to 1; the vector spans 0 .. the largest variable met.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/reading/Dimacs.h"
#include "tests/fuzz/FuzzCheck.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

constexpr int maxFuzzVar = 1 << 16;

struct Read {
    std::vector<std::vector<std::vector<int>>> sources;
    std::vector<int> sourceWeights, varWeights;
    int declared = 0;
    std::vector<std::pair<int, std::string>> names;
};

struct Refused {};

class SecondReader {
   public:
    explicit SecondReader(const std::string& t) : text(t) {}

    Read read() {
        Read r;
        r.sources.emplace_back();
        r.sourceWeights.push_back(0);
        for (;;) {
            while (white(peek())) ++at;
            int c = peek();
            if (c < 0) return r;
            if (c == 'c') {
                comment(r);
            } else if (c == 'p') {
                for (char want : std::string("p cnf"))
                    if (peek() != (unsigned char)want)
                        throw Refused{};
                    else
                        ++at;
                r.declared = integer();
                integer();
            } else if (c == 'w') {
                ++at;
                weightLine(r);
            } else if (c == 's') {
                ++at;
                r.sourceWeights.push_back(integer());
                if (peek() >= 0 && !white(peek())) throw Refused{};
                r.sources.emplace_back();
                while (peek() >= 0 && peek() != '\n') ++at;
                if (peek() == '\n') ++at;
            } else {
                std::vector<int> clause;
                for (int l = integer(); l != 0; l = integer()) {
                    int64_t v = l < 0 ? -(int64_t)l : l;
                    if (v > maxFuzzVar) throw Refused{};
                    grow(r, (int)v);
                    clause.push_back(l);
                }
                r.sources.back().push_back(clause);
            }
        }
    }

   private:
    static bool white(int c) { return c == ' ' || (c >= 9 && c <= 13); }
    static bool blank(int c) { return c != '\n' && white(c); }
    static bool digit(int c) { return c >= '0' && c <= '9'; }
    int peek() const { return at < text.size() ? (unsigned char)text[at] : -1; }
    int peekAt(size_t k) const { return at + k < text.size() ? (unsigned char)text[at + k] : -1; }
    void skipBlanks() {
        while (blank(peek())) ++at;
    }

    // Sign and digits at the cursor, within the 32-bit range.
    int number() {
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            ++at;
        }
        if (!digit(peek())) throw Refused{};
        int64_t value = 0;
        while (digit(peek())) {
            if (value <= ((int64_t)1 << 40)) value = value * 10 + (peek() - '0');
            ++at;
        }
        if (negative) value = -value;
        if (value > INT32_MAX || value < INT32_MIN) throw Refused{};
        return (int)value;
    }
    int integer() {
        while (white(peek())) ++at;
        return number();
    }
    // An integer of a name line: on the same line; of a weight line
    // (`anyLine`): after any white space.
    int lineNumber(bool anyLine = false) {
        if (anyLine)
            while (white(peek())) ++at;
        else
            skipBlanks();
        int c = peek();
        bool ok = digit(c) || ((c == '-' || c == '+') && digit(peekAt(1)));
        if (!ok) throw Refused{};
        return number();
    }
    void lineEnd() {
        skipBlanks();
        if (peek() >= 0 && peek() != '\n') throw Refused{};
        if (peek() == '\n') ++at;
    }
    void grow(Read& r, int v) {
        if ((int)r.varWeights.size() <= v) r.varWeights.resize((size_t)v + 1, 1);
    }

    void weightLine(Read& r) {
        while (white(peek())) ++at;
        int lo, hi;
        if (peek() == '[') {
            ++at;
            lo = lineNumber(true);
            hi = lineNumber(true);
            while (white(peek())) ++at;
            if (peek() != ']') throw Refused{};
            ++at;
        } else {
            lo = hi = lineNumber(true);
        }
        int w = lineNumber(true);
        lineEnd();
        if (lo < 0 || hi < 0 || hi > maxFuzzVar) throw Refused{};
        grow(r, hi);
        for (int v = lo; v <= hi; ++v) r.varWeights[(size_t)v] = w;
    }

    void skipLine() {
        while (peek() >= 0 && peek() != '\n') ++at;
        if (peek() == '\n') ++at;
    }

    void comment(Read& r) {
        ++at;
        if (!blank(peek())) return skipLine();
        skipBlanks();
        for (char want : std::string("name")) {
            if (peek() != (unsigned char)want) return skipLine();
            ++at;
        }
        if (!blank(peek())) return skipLine();
        skipBlanks();
        if (!digit(peek())) return skipLine();
        int v = lineNumber();
        if (v < 1 || v > maxFuzzVar) throw Refused{};
        if (!blank(peek())) throw Refused{};  // a line end, the end, or another byte
        skipBlanks();
        if (peek() < 0 || peek() == '\n' || peek() == '-') throw Refused{};
        std::string word;
        while (peek() >= 0 && !white(peek())) word += (char)text[at++];
        lineEnd();
        r.names.emplace_back(v, word);
    }

    const std::string& text;
    size_t at = 0;
};

// The program's reader, on the same bytes.
bool programRead(const std::string& text, Read& r) {
    std::vector<ClauseSet> src;
    InstanceNotes notes;
    try {
        StringInput in(text);
        parse_SOURCES(in, src, r.sourceWeights, r.varWeights, maxFuzzVar, &notes);
    } catch (const FatalExit& e) {
        check(e.status == 3, "a malformed instance ends with status 3");
        return false;
    }
    for (const ClauseSet& db : src) {
        r.sources.emplace_back();
        for (ClauseSet::Clause cl : db) r.sources.back().emplace_back(cl.begin(), cl.end());
    }
    r.declared = notes.declaredVariables;
    r.names = notes.names;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    throwOnFatal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Read mine, theirs;
    bool secondAccepts = true;
    try {
        mine = SecondReader(text).read();
    } catch (const Refused&) {
        secondAccepts = false;
    }
    bool programAccepts = programRead(text, theirs);
    check(programAccepts == secondAccepts, "both readers accept the input, or both refuse it");
    if (!programAccepts) return 0;
    check(theirs.sourceWeights == mine.sourceWeights, "the same source weights");
    check(theirs.varWeights == mine.varWeights, "the same variable weights");
    check(theirs.sources == mine.sources, "the same clauses in the same sources");
    check(theirs.declared == mine.declared, "the same declared variable count");
    check(theirs.names == mine.names, "the same names");
    return 0;
}
