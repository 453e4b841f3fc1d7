// Reader of merging instances: extended DIMACS with source lines ("s w") and
// variable weight lines ("w v w" or "w [lo hi] w", whose parts may stand on
// several lines, nothing after the weight on its line).  Entry 0 of the source
// set is the integrity constraint (every clause before the first source
// line); entry k the k-th source.  The weight vector grows to one more than
// the largest variable mentioned anywhere, new entries weighing 1.
// Below it, the plain DIMACS CNF reader of the split mode (`parse_DIMACS`),
// and `openInput`, which opens either kind of input, plain or gzipped.
#ifndef vantrel_core_Dimacs_h
#define vantrel_core_Dimacs_h

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/reading/Formula.h"
#include "minisat/core/SolverTypes.h"
#include "minisat/mtl/Vec.h"
#include "minisat/mtl/XAlloc.h"
#include "utils/ClauseSet.h"
#include "utils/ParseUtils.h"
#include "utils/Progress.h"

namespace Minisat {

// Largest DIMACS variable the CNF reader takes.
constexpr int maxDimacsVar = (1 << 30) - 1;
// Largest variable of an instance: the count of variables, one more than the
// largest, must fit an int.
constexpr int maxInstanceVar = INT_MAX - 1;

// Extends the weight vector up to variable v (1 <= v <= maxInstanceVar).  The
// memory needed is known before it is asked for: a failure says how much.
inline void growWeights(std::vector<int>& wVar, int v) {
    if (v < (int)wVar.size()) return;
    try {
        wVar.resize((size_t)v + 1, 1);
    } catch (const std::bad_alloc&) {
        fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory: variable %d needs %zu MB of weights\n", v,
              (((size_t)v + 1) * sizeof(int)) >> 20);
    }
}

// A variable index above `maxVar` is refused.
inline void checkVariable(int64_t v, int maxVar) {
    if (v > maxVar) fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Variable out of range: %lld\n", (long long)v);
}

// Matches `word` byte by byte; the first differing byte is a parse error
// naming its line and the byte as an integer error names it (the byte when
// it prints, else "the end of the input", "the end of the line", "byte N"),
// on standard output, where this message has always gone.
template <class B>
void matchWord(B& in, const char* word) {
    for (; *word; ++word, ++in) {
        const int c = *in;
        if (c == *word) continue;
        const std::string found = c > 32 && c < 127 ? std::string(1, (char)c) : foundByte(c);
        fatal(stdout, ExitStatus::BadInput, "PARSE ERROR! %s: Unexpected char: %s\n", inputPosition(in).c_str(),
              found.c_str());
    }
}

// One formula of a profile (core/reading/Profile.h) as written: its first line, its
// text, the formula over the profile's atoms, and where its clauses start in
// its entry's clause set (they run to the next formula's start, the
// definitions of its auxiliaries included).
struct WrittenFormula {
    int line = 0;
    std::string text;
    Formula formula;
    size_t firstClause = 0;
};

// What an instance says besides its clauses and weights: the number of
// variables its header declares, and the names that comment lines
// "c name V TEXT" give to variables (in file order; a later name of the same
// variable replaces an earlier one).  A profile adds which variables are its
// atoms, the names of its sources and its formulas.
struct InstanceNotes {
    int declaredVariables = 0;
    std::vector<std::pair<int, std::string>> names;
    // Variables 1..atoms are the atoms; those above are the auxiliaries of
    // the formulas' clauses, of weight 0.  -1: every variable is an atom.
    int atoms = -1;
    std::vector<std::string> sourceNames;  // [k-1]: source k ("" unnamed); empty: none named
    // A profile's formulas: [0] the integrity constraint's, [k] source k's.
    std::vector<std::vector<WrittenFormula>> formulas;
};

// The number of atoms of an instance of N variables.
inline int atomCount(const InstanceNotes& notes, int N) { return notes.atoms >= 0 ? notes.atoms : N; }

// A blank within a line: any white space but the line feed.
inline bool isBlank(int c) { return c != '\n' && isSpace(c); }

template <class B>
void skipBlanks(B& in) {
    while (isBlank(*in)) ++in;
}

// One error line for a malformed weight or name line: its line number (the
// input is read again to count them, so only an error pays for counting) and
// what was expected where the reading stopped.
template <class B>
[[noreturn]] void lineError(B& in, const char* expected, const char* form) {
    const std::string found = foundByte(*in);
    fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! %s: expected %s in \"%s\", found %s\n", inputPosition(in).c_str(),
          expected, form, found.c_str());
}

// An integer of a weight or name line: blanks (line feeds too when
// `acrossLines`), then an optional sign and a digit, or a line error.
template <class B>
int lineInteger(B& in, const char* expected, const char* form, bool acrossLines = false) {
    if (acrossLines)
        skipSpaces(in);
    else
        skipBlanks(in);
    int c = *in;
    bool digit = c >= '0' && c <= '9';
    if (c == '-' || c == '+') {
        in.lookahead(2);
        digit = in.limit() - in.cursor() >= 2 && in.cursor()[1] >= '0' && in.cursor()[1] <= '9';
    }
    if (!digit) lineError(in, expected, form);
    return parseInteger(in);
}

// The printable word at the cursor (at most 32 bytes), for an error that
// names what stands where a weight was expected: "1e3", not its "1".
template <class B>
std::string wordAt(B& in) {
    in.lookahead(32);
    std::string w;
    for (const unsigned char* p = in.cursor(); p < in.limit() && w.size() < 32 && *p > 32 && *p < 127; ++p)
        w += (char)*p;
    return w;
}

// A weight is a word of its own: a digit followed at once by anything but
// white space (1e3, 1.5, 2x) is no weight and no integer either.
template <class B>
void weightEnds(B& in, const std::string& word, const char* expected, const char* form) {
    if (*in == EOF || isSpace(*in)) return;
    fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! %s: expected %s in \"%s\", found '%s'\n",
          inputPosition(in).c_str(), expected, form, word.c_str());
}

// Only blanks up to the end of the line, which is consumed.
template <class B>
void endOfLine(B& in, const char* expected, const char* form) {
    skipBlanks(in);
    if (*in != '\n' && *in != EOF) lineError(in, expected, form);
    skipRestOfLine(in);
}

// "w V W" or "w [LO HI] W", any white space (line feeds included) between
// the parts, then only blanks up to the end of W's line.
template <class B>
void parseWeightLine(B& in, std::vector<int>& wVar, int maxVar) {
    static const char* const form = "w V W or w [LO HI] W";
    ++in;
    skipSpaces(in);
    int lo, hi;
    if (*in == '[') {
        ++in;
        lo = lineInteger(in, "the variable LO", form, true);
        hi = lineInteger(in, "the variable HI", form, true);
        skipSpaces(in);
        if (*in != ']') lineError(in, "']' after HI", form);
        ++in;
    } else {
        lo = hi = lineInteger(in, "the variable V", form, true);
    }
    skipSpaces(in);
    const std::string word = wordAt(in);
    int w = lineInteger(in, "the weight W", form, true);
    weightEnds(in, word, "the weight W", form);
    endOfLine(in, "the end of the line after W", form);
    if (lo < 0 || hi < 0)
        fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Negative variable index in a weight line: %d\n",
              lo < 0 ? lo : hi);
    checkVariable(hi, maxVar);
    growWeights(wVar, hi);
    for (int64_t i = lo; i <= hi; ++i) wVar[(size_t)i] = w;
}

// A comment line, the 'c' under the cursor.  "c name V TEXT" (blanks after
// "c" and "name", V a digit first) names variable V: V from 1 to `maxVar`,
// TEXT one word not starting with '-', nothing after it.  Any other comment
// is skipped, "c name" followed by anything but a digit included.  The name
// does not make V a variable of the instance.
template <class B>
void parseComment(B& in, InstanceNotes* notes, int maxVar) {
    static const char* const form = "c name V TEXT";
    ++in;
    if (!isBlank(*in)) return skipRestOfLine(in);
    skipBlanks(in);
    for (const char* w = "name"; *w; ++w, ++in)
        if (*in != *w) return skipRestOfLine(in);
    if (!isBlank(*in)) return skipRestOfLine(in);
    skipBlanks(in);
    if (*in < '0' || *in > '9') return skipRestOfLine(in);
    int v = lineInteger(in, "the variable V", form);
    if (v < 1 || v > maxVar) {
        char what[64];
        snprintf(what, sizeof what, "a variable V from 1 to %d", maxVar);
        lineError(in, what, form);
    }
    static const char* const word = "the name TEXT (one word, not starting with '-')";
    if (*in == '\n' || *in == EOF) lineError(in, word, form);
    if (!isBlank(*in)) lineError(in, "a blank after V", form);
    skipBlanks(in);
    if (*in == '-' || *in == '\n' || *in == EOF) lineError(in, word, form);
    std::string name;
    for (int c = *in; c != EOF && !isSpace(c); c = *in) {
        name += (char)c;
        ++in;
    }
    endOfLine(in, "the end of the line after TEXT (one word)", form);
    if (notes) notes->names.emplace_back(v, std::move(name));
}

template <class B>
void parseClause(B& in, ClauseSet& db, std::vector<int>& lits, std::vector<int>& wVar, int maxVar) {
    lits.clear();
    int64_t largest = 0;
    for (int l; (l = parseInteger(in)) != 0;) {
        int64_t v = l < 0 ? -(int64_t)l : l;  // -INT_MIN is no int
        checkVariable(v, maxVar);
        largest = v > largest ? v : largest;
        lits.push_back(l);
    }
    db.add(0, lits);
    if (largest > 0) growWeights(wVar, (int)largest);
}

// A source line without its weight: the weight is the next integer, wherever
// it stands, and the rest of its line is skipped.  Where both stand, for a
// note once the whole input is read.
struct WeightElsewhere {
    int source;
    int weight;
    uint64_t sourceAt, weightAt;  // offsets of the 's' and of the weight
};

// One note line per source of `late` on standard error, e.g.
//   "c Source 1 on line 2 has no weight on its line: it takes 1 from line 3
//    and skips the rest of that line"
// ("at byte B" for "on line L" when the input cannot be read again).  The
// lines are counted in one more pass over the input, after the reading.
template <class B>
void noteWeightsElsewhere(B& in, const std::vector<WeightElsewhere>& late) {
    std::vector<uint64_t> offsets;
    for (const WeightElsewhere& w : late) {
        offsets.push_back(w.sourceAt);
        offsets.push_back(w.weightAt);
    }
    const std::vector<long> lines = in.linesOf(offsets);
    auto where = [&](size_t k) {
        return lines[k] > 0 ? "line " + std::to_string(lines[k]) : "byte " + std::to_string(offsets[k]);
    };
    for (size_t i = 0; i < late.size(); ++i) {
        const std::string source = where(2 * i), weight = where(2 * i + 1);
        fprintf(warningStream(),
                "c Source %d %s %s has no weight on its line: it takes %d from %s and skips the rest of that line\n",
                late[i].source, lines[2 * i] > 0 ? "on" : "at", source.c_str(), late[i].weight, weight.c_str());
    }
}

// `maxVar` (at most maxInstanceVar) bounds the variable indices: a clause or
// weight line beyond it is a parse error.  Fuzz harnesses lower it to stay
// within their memory limit.
// `notes`, when given, receives the declared count and the names.  A header
// declaring more variables than the instance mentions keeps N (the largest
// variable mentioned): the warning is followed by a line naming the unused
// variables N+1 .. declared.  A source line whose weight stands on a later
// line gets a note after the warnings (see noteWeightsElsewhere).
template <class B>
void parse_SOURCES(B& in, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar,
                   int maxVar = maxInstanceVar, InstanceNotes* notes = nullptr) {
    std::vector<int> lits;
    std::vector<WeightElsewhere> late;
    int declaredVars = 0, declaredSources = 0;
    src.emplace_back();
    wSrc.push_back(0);
    for (;;) {
        skipSpaces(in);
        int c = *in;
        if (c == EOF) break;
        if (c == 'c') {
            parseComment(in, notes, maxVar);
        } else if (c == 'p') {
            matchWord(in, "p cnf");
            declaredVars = parseInteger(in);
            declaredSources = parseInteger(in);
        } else if (c == 'w') {
            parseWeightLine(in, wVar, maxVar);
        } else if (c == 's') {
            const uint64_t sourceAt = in.offset();
            ++in;
            // Sources tend to be alike: room for as much as the last one
            // saves the store its growth steps (each a remapping).
            size_t lastClauses = src.back().size(), lastLits = src.back().nbLiterals();
            src.emplace_back();
            src.back().reserve(lastClauses, lastLits);
            skipBlanks(in);
            const bool elsewhere = *in == '\n';
            if (elsewhere) skipSpaces(in);
            const uint64_t weightAt = in.offset();
            const std::string word = wordAt(in);
            wSrc.push_back(parseInteger(in));
            weightEnds(in, word, "the source weight W", "s W");
            if (elsewhere) late.push_back({(int)src.size() - 1, wSrc.back(), sourceAt, weightAt});
            skipRestOfLine(in);
        } else {
            parseClause(in, src.back(), lits, wVar, maxVar);
        }
    }
    const int N = wVar.empty() ? 0 : (int)wVar.size() - 1;
    if (declaredVars != (int)wVar.size() - 1) {
        fprintf(warningStream(), "c WARNING! DIMACS header mismatch: wrong number of variables.\n");
        if (declaredVars == N + 1)
            fprintf(warningStream(), "c Variable %d is declared but unused: free in every merged model\n",
                    declaredVars);
        else if (declaredVars > N + 1)
            fprintf(warningStream(), "c Variables %d..%d are declared but unused: free in every merged model\n", N + 1,
                    declaredVars);
    }
    if (notes) notes->declaredVariables = declaredVars;
    if (declaredSources != (int)src.size() - 1)
        fprintf(warningStream(), "c WARNING! DIMACS header mismatch: wrong number of sources.\n");
    if (!late.empty()) noteWeightsElsewhere(in, late);
}

// Opens a plain or gzipped input; a file that cannot be opened is fatal.
inline gzFile openInput(const char* name) {
    gzFile in = gzopen(name, "rb");
    if (in == nullptr) fatal(stdout, ExitStatus::FileError, "ERROR! Could not open file: %s\n", name);
    return in;
}

inline void parse_SOURCES(gzFile in_str, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar,
                          InstanceNotes* notes = nullptr) {
    GzInput in(in_str);
    parse_SOURCES(in, src, wSrc, wVar, maxInstanceVar, notes);
}

// Plain DIMACS CNF for the split mode.  The clauses go to `cnf` (file order,
// literals as written, empty clauses dropped); the solver only receives the
// variables, created on demand up to the largest variable used.  The caller
// adds the clauses itself, each with its own selector.
template <class B, class Solver>
void parse_DIMACS(B& in, Solver& S, vec<vec<Lit>>& cnf) {
    int vars = 0, nbCl = 0;
    for (;;) {
        skipSpaces(in);
        int c = *in;
        if (c == EOF) break;
        if (c == 'p') {
            matchWord(in, "p cnf");
            vars = parseInteger(in);
            nbCl = parseInteger(in);
        } else if (c == 'c') {
            skipRestOfLine(in);
        } else {
            cnf.push();
            vec<Lit>& cl = cnf.last();
            for (int parsed_lit; (parsed_lit = parseInteger(in)) != 0;) {
                // A literal's code is 2 * variable + sign: it must fit an int.
                if (parsed_lit < -maxDimacsVar || parsed_lit > maxDimacsVar)
                    fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Variable out of range: %d\n", parsed_lit);
                int v = (parsed_lit < 0 ? -parsed_lit : parsed_lit) - 1;
                try {
                    while (v >= S.nVars()) S.newVar();
                } catch (const OutOfMemoryException&) {
                    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory: the solver cannot hold %d variables\n",
                          v + 1);
                }
                cl.push(parsed_lit > 0 ? mkLit(v) : ~mkLit(v));
            }
            if (cl.size() == 0) cnf.pop();
        }
    }
    if (vars != S.nVars()) fprintf(warningStream(), "WARNING! DIMACS header mismatch: wrong number of variables.\n");
    if (nbCl != cnf.size()) fprintf(warningStream(), "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
}

template <class Solver>
void parse_DIMACS(gzFile input_stream, Solver& S, vec<vec<Lit>>& cnf) {
    GzInput in(input_stream);
    parse_DIMACS(in, S, cnf);
}

}  // namespace Minisat

#endif
