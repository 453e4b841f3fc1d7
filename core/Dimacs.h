// Reader of merging instances: extended DIMACS with source lines ("s w") and
// variable weight lines ("w v w" or "w [lo hi] w").  Entry 0 of the source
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
#include <vector>

#include "minisat/core/SolverTypes.h"
#include "minisat/mtl/Vec.h"
#include "minisat/mtl/XAlloc.h"
#include "utils/ClauseSet.h"
#include "utils/ParseUtils.h"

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

// Matches `word` byte by byte; the first differing byte is a parse error.
template <class B>
void matchWord(B& in, const char* word) {
    for (; *word; ++word, ++in)
        if (*in != *word) fatal(stdout, ExitStatus::BadInput, "PARSE ERROR! Unexpected char: %c\n", *in);
}

template <class B>
void parseWeightLine(B& in, std::vector<int>& wVar, int maxVar) {
    ++in;
    skipSpaces(in);
    int lo, hi;
    if (*in == '[') {
        ++in;
        lo = parseInteger(in);
        hi = parseInteger(in);
        skipSpaces(in);
        ++in;  // the closing byte, normally ']'
    } else {
        lo = hi = parseInteger(in);
    }
    int w = parseInteger(in);
    if (lo < 0 || hi < 0)
        fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Negative variable index in a weight line: %d\n", lo < 0 ? lo : hi);
    checkVariable(hi, maxVar);
    growWeights(wVar, hi);
    for (int64_t i = lo; i <= hi; ++i) wVar[(size_t)i] = w;
    skipRestOfLine(in);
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

// `maxVar` (at most maxInstanceVar) bounds the variable indices: a clause or
// weight line beyond it is a parse error.  Fuzz harnesses lower it to stay
// within their memory limit.
template <class B>
void parse_SOURCES(B& in, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar,
                   int maxVar = maxInstanceVar) {
    std::vector<int> lits;
    int declaredVars = 0, declaredSources = 0;
    src.emplace_back();
    wSrc.push_back(0);
    for (;;) {
        skipSpaces(in);
        int c = *in;
        if (c == EOF) break;
        if (c == 'c') {
            skipRestOfLine(in);
        } else if (c == 'p') {
            matchWord(in, "p cnf");
            declaredVars = parseInteger(in);
            declaredSources = parseInteger(in);
        } else if (c == 'w') {
            parseWeightLine(in, wVar, maxVar);
        } else if (c == 's') {
            ++in;
            // Sources tend to be alike: room for as much as the last one
            // saves the store its growth steps (each a remapping).
            size_t lastClauses = src.back().size(), lastLits = src.back().nbLiterals();
            src.emplace_back();
            src.back().reserve(lastClauses, lastLits);
            wSrc.push_back(parseInteger(in));
            skipRestOfLine(in);
        } else {
            parseClause(in, src.back(), lits, wVar, maxVar);
        }
    }
    if (declaredVars != (int)wVar.size() - 1)
        fprintf(stderr, "c WARNING! DIMACS header mismatch: wrong number of variables.\n");
    if (declaredSources != (int)src.size() - 1)
        fprintf(stderr, "c WARNING! DIMACS header mismatch: wrong number of sources.\n");
}

// Opens a plain or gzipped input; a file that cannot be opened is fatal.
inline gzFile openInput(const char* name) {
    gzFile in = gzopen(name, "rb");
    if (in == nullptr) fatal(stdout, ExitStatus::FileError, "ERROR! Could not open file: %s\n", name);
    return in;
}

inline void parse_SOURCES(gzFile in_str, std::vector<ClauseSet>& src, std::vector<int>& wSrc,
                          std::vector<int>& wVar) {
    GzInput in(in_str);
    parse_SOURCES(in, src, wSrc, wVar);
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
                    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory: the solver cannot hold %d variables\n", v + 1);
                }
                cl.push(parsed_lit > 0 ? mkLit(v) : ~mkLit(v));
            }
            if (cl.size() == 0) cnf.pop();
        }
    }
    if (vars != S.nVars()) fprintf(stderr, "WARNING! DIMACS header mismatch: wrong number of variables.\n");
    if (nbCl != cnf.size()) fprintf(stderr, "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
}

template <class Solver>
void parse_DIMACS(gzFile input_stream, Solver& S, vec<vec<Lit>>& cnf) {
    GzInput in(input_stream);
    parse_DIMACS(in, S, cnf);
}

}  // namespace Minisat

#endif
