// Reader of merging instances: extended DIMACS with source lines ("s w") and
// variable weight lines ("w v w" or "w [lo hi] w").  Entry 0 of the source
// set is the integrity constraint (every clause before the first source
// line); entry k the k-th source.  The weight vector grows to one more than
// the largest variable mentioned anywhere, new entries weighing 1.
#ifndef vantrel_core_Dimacs_h
#define vantrel_core_Dimacs_h

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "utils/ClauseSet.h"
#include "utils/ParseUtils.h"

namespace Minisat {

inline void growWeights(std::vector<int>& wVar, int v) {
    if (v >= (int)wVar.size()) wVar.resize((size_t)v + 1, 1);
}

// Matches `word` byte by byte; the first differing byte is a parse error.
template <class B>
void matchWord(B& in, const char* word) {
    for (; *word; ++word, ++in)
        if (*in != *word) fatal(stdout, 3, "PARSE ERROR! Unexpected char: %c\n", *in);
}

template <class B>
void parseWeightLine(B& in, std::vector<int>& wVar) {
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
        fatal(stderr, 3, "PARSE ERROR! Negative variable index in a weight line: %d\n", lo < 0 ? lo : hi);
    growWeights(wVar, hi);
    for (int64_t i = lo; i <= hi; ++i) wVar[(size_t)i] = w;
    skipRestOfLine(in);
}

template <class B>
void parseClause(B& in, ClauseSet& db, std::vector<int>& lits, std::vector<int>& wVar) {
    lits.clear();
    for (int l; (l = parseInteger(in)) != 0;) lits.push_back(l);
    db.add(0, lits);
    for (int l : lits) growWeights(wVar, l < 0 ? -l : l);
}

template <class B>
void parse_SOURCES(B& in, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar) {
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
            parseWeightLine(in, wVar);
        } else if (c == 's') {
            ++in;
            src.emplace_back();
            wSrc.push_back(parseInteger(in));
            skipRestOfLine(in);
        } else {
            parseClause(in, src.back(), lits, wVar);
        }
    }
    if (declaredVars != (int)wVar.size() - 1)
        fprintf(stderr, "c WARNING! DIMACS header mismatch: wrong number of variables.\n");
    if (declaredSources != (int)src.size() - 1)
        fprintf(stderr, "c WARNING! DIMACS header mismatch: wrong number of sources.\n");
}

inline void parse_SOURCES(gzFile in_str, std::vector<ClauseSet>& src, std::vector<int>& wSrc,
                          std::vector<int>& wVar) {
    GzInput in(in_str);
    parse_SOURCES(in, src, wSrc, wVar);
}

}  // namespace Minisat

#endif
