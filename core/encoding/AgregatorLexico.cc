// Sorting stage of the lexicographic aggregators.
//
// A permutation matrix places the n sources on n positions; row p of
// `matchingAgent` is tied to the distance of the source at position p; a chain
// of comparators keeps the rows sorted.  Then every pair of neighbouring rows
// gets a difference literal E(p), and a group counter T numbers the maximal
// runs of equal rows: position r+1 is in group c when c differences occur
// among positions 0..r+1.  The encoding does not break ties: permutations
// that differ only among sources of equal distance are all models.
//
// Without a source, or with distances of no bit (every distance 0), every
// model of the hard clauses is merged: nothing is encoded or optimised.
//
// Fresh variables are taken in this order: selectAgent (row-major),
// matchingAgent, the comparators pair by pair, per pair the bit differences
// then E, the group counter rows.  This is the pairwise encoding; the
// compact one is in AgregatorLexicoNetwork.cc and shares the differences.
#include "core/encoding/AgregatorLexico.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

void AgregatorLexico::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                               const char* solver, const char* outputBase, int& limitVar, bool /*compile*/) {
    if (weights.size() != setBitVec.size())
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %zu distances but %zu source weights\n",
              setBitVec.size(), weights.size());
    const OutputNames names(outputBase);
    optimised = false;
    size_t maxBit = 0;
    for (const std::vector<int>& bv : setBitVec) maxBit = std::max(maxBit, bv.size());
    if (maxBit == 0) {
        // NOTE: header count = limitVar, the next free index: one more than the largest variable.
        writeWithoutDistance(names, weights, clauses, limitVar, solver);
        return;
    }
    // The sorting stage alone takes n^2 placement variables and a group
    // counter of (n-1)(n+2)/2: a count that cannot fit is refused before
    // gigabytes of them are built (every variable is checked as it is taken
    // anyway).
    const int64_t n = (int64_t)setBitVec.size();
    if (encoding == LexEncoding::pairwise && limitVar + n * n + (n - 1) * (n + 2) / 2 > (int64_t)INT_MAX)
        tooManyVariables();
    LexicoEncoding enc;
    encodeSorting(setBitVec, weights, clauses, limitVar, enc);
    encodeGroups(weights, clauses, limitVar, enc);
    // NOTE: header count = limitVar, the next free index: one more than the largest variable.
    const int headerVars = limitVar;
    if (solver != nullptr)
        solveIntern(names, enc.finalScore, enc.finalWeight, clauses, headerVars, enc.sumWeightAgent, solver);
    else
        solveExtern(names, enc.finalScore, enc.finalWeight, clauses, headerVars);
}

// No source, or distances without bits: every distance is 0, so every model
// of the hard clauses is merged and there is nothing to optimise.  With a
// solver the outcome is printed as the optimisation would (one group of
// distance 0 holding the whole weight), without running it.
void AgregatorLexico::writeWithoutDistance(const OutputNames& names, const std::vector<int>& weights,
                                           const ClauseSet& clauses, int headerVars, const char* solver) {
    if (solver == nullptr) {
        solveExtern(names, {}, {}, clauses, headerVars);
        return;
    }
    // No solver run finds hard clauses without model here.
    refuseInconsistentInstance();
    Weight sumWeight = 0;
    for (int w : weights) sumWeight += w;
    fprintf(progressStream(), "c run: (score, #base)\n");
    if (!weights.empty()) fprintf(progressStream(), "c %3d: (%5lld, %6lld)\n", 0, 0LL, (long long)sumWeight);
    optimalGroups.clear();
    if (!weights.empty()) optimalGroups.emplace_back(0, sumWeight);
    optimised = true;
    fprintf(progressStream(), "c Encoding generated in %s\n", names.cnf.c_str());
    printCnfFormula(names.cnf, headerVars, clauses);
}

void AgregatorLexico::builtMatrixFreshVar(Matrix& m, int nbL, int nbC, int& lVar) {
    for (int l = 0; l < nbL; ++l) {
        m.emplace_back();
        for (int c = 0; c < nbC; ++c) m.back().push_back(freshVar(lVar));
    }
}

void AgregatorLexico::exactlyOne(const std::vector<int>& lits, ClauseSet& hardClauses) {
    addClause(hardClauses, 0, lits);
    for (size_t i = 0; i < lits.size(); ++i)
        for (size_t j = i + 1; j < lits.size(); ++j) addClause(hardClauses, 0, {-lits[i], -lits[j]});
}

void AgregatorLexico::notHitTower(const Matrix& matrix, ClauseSet& hardClauses) {
    for (const std::vector<int>& row : matrix) exactlyOne(row, hardClauses);
    size_t nbCols = matrix.empty() ? 0 : matrix[0].size();
    std::vector<int> column;
    for (size_t c = 0; c < nbCols; ++c) {
        column.clear();
        for (const std::vector<int>& row : matrix) column.push_back(row[c]);
        exactlyOne(column, hardClauses);
    }
}

// For each position p and source a: s(p,a) -> (M(p,k) <-> b(a,k)) on the
// bits of the source's distance, and s(p,a) -> -M(p,k) above them.
void AgregatorLexico::matchingWithAgent(const std::vector<std::vector<int>>& sumSource, const Matrix& matchingAgent,
                                        const Matrix& selectAgent, ClauseSet& hCls, int maxBit) {
    for (size_t p = 0; p < selectAgent.size(); ++p)
        for (size_t a = 0; a < sumSource.size(); ++a) {
            int s = selectAgent[p][a];
            const std::vector<int>& dist = sumSource[a];
            int len = (int)dist.size();
            for (int k = 0; k < len; ++k) {
                addClause(hCls, 0, {-s, -matchingAgent[p][k], dist[k]});
                addClause(hCls, 0, {-s, matchingAgent[p][k], -dist[k]});
            }
            for (int k = len; k < maxBit; ++k) addClause(hCls, 0, {-s, -matchingAgent[p][k]});
        }
}

// Reads the vectors from the top bit t down.  G_t <-> a_t & -b_t, and a_t <
// b_t is forbidden.  Below, G_i <-> G_{i+1} | (a_i & -b_i), and a_i < b_i is
// forbidden unless G_{i+1}.  Bit 0 needs no G of its own: a_0 < b_0 is
// forbidden unless G_1.  G_{i+1} is found as the variable taken just before
// G_i, so nothing else may take a variable while this runs.
void AgregatorLexico::bitVectorGreaterEqual(const std::vector<int>& bv1, const std::vector<int>& bv2, int maxBit,
                                            int& limitVar, ClauseSet& setOfHardClauses) {
    if (maxBit < 1 || (int)bv1.size() < maxBit || (int)bv2.size() < maxBit)
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! comparator of width %d on vectors of %zu and %zu bits\n",
              maxBit, bv1.size(), bv2.size());
    ClauseSet& cls = setOfHardClauses;
    int t = maxBit - 1;
    int top = freshVar(limitVar);
    addClause(cls, 0, {-top, bv1[t]});
    addClause(cls, 0, {-top, -bv2[t]});
    addClause(cls, 0, {top, -bv1[t], bv2[t]});
    addClause(cls, 0, {bv1[t], -bv2[t]});
    if (maxBit < 2) return;

    for (int i = maxBit - 2; i >= 1; --i) {
        int g = freshVar(limitVar), above = g - 1;
        addClause(cls, 0, {-above, g});
        addClause(cls, 0, {g, -bv1[i], bv2[i]});
        addClause(cls, 0, {-g, above, bv1[i]});
        addClause(cls, 0, {-g, above, -bv2[i]});
        addClause(cls, 0, {above, bv1[i], -bv2[i]});
    }
    addClause(cls, 0, {limitVar - 1, bv1[0], -bv2[0]});
}

// Per neighbour pair p: D_k <-> (M(p,k) xor M(p+1,k)) for every bit, then
// E(p) <-> (D_0 | ... | D_{maxBit-1}).  With width 0 every E(p) is false.
void AgregatorLexico::encodeDifferences(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc) {
    const Matrix& M = enc.matchingAgent;
    std::vector<int> diff;
    for (size_t p = 0; p + 1 < M.size(); ++p) {
        diff.clear();
        for (int k = 0; k < enc.maxBit; ++k) {
            int d = freshVar(limitVar);
            int x = M[p][k], y = M[p + 1][k];
            addClause(clauses, 0, {-x, -y, -d});
            addClause(clauses, 0, {x, y, -d});
            addClause(clauses, 0, {-x, y, d});
            addClause(clauses, 0, {x, -y, d});
            diff.push_back(d);
        }
        int e = freshVar(limitVar);
        for (int d : diff) addClause(clauses, 0, {-d, e});
        diff.push_back(-e);
        addClause(clauses, 0, diff);
        enc.isDifferent.push_back(e);
    }
}

// Row r of T describes position r+1: at most one of its r+2 variables holds;
// position 1 is in group 1 after a difference and in group 0 otherwise; each
// later position moves one group up after a difference and stays otherwise.
void AgregatorLexico::encodeGroupCounter(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc) {
    const std::vector<int>& E = enc.isDifferent;
    Matrix& T = enc.timerSum;
    int nbRows = (int)E.size();
    for (int r = 0; r < nbRows; ++r) {
        builtMatrixFreshVar(T, 1, r + 2, limitVar);
        for (int c = 0; c < r + 2; ++c)
            for (int c2 = c + 1; c2 < r + 2; ++c2) addClause(clauses, 0, {-T[r][c], -T[r][c2]});
    }
    if (nbRows == 0) return;
    addClause(clauses, 0, {-E[0], T[0][1]});
    addClause(clauses, 0, {E[0], T[0][0]});
    for (int r = 1; r < nbRows; ++r)
        for (int c = 0; c <= r; ++c) {
            addClause(clauses, 0, {-E[r], -T[r - 1][c], T[r][c + 1]});
            addClause(clauses, 0, {E[r], -T[r - 1][c], T[r][c]});
        }
}

void AgregatorLexico::encodeSorting(const std::vector<std::vector<int>>& setBitVec, const std::vector<int>& weights,
                                    ClauseSet& clauses, int& limitVar, LexicoEncoding& enc) {
    if (encoding == LexEncoding::compact)
        encodeSortingCompact(setBitVec, weights, clauses, limitVar, enc);
    else
        encodeSortingPairwise(setBitVec, clauses, limitVar, enc);
}

void AgregatorLexico::encodeSortingPairwise(const std::vector<std::vector<int>>& setBitVec, ClauseSet& clauses,
                                            int& limitVar, LexicoEncoding& enc) {
    int n = (int)setBitVec.size();
    builtMatrixFreshVar(enc.selectAgent, n, n, limitVar);
    notHitTower(enc.selectAgent, clauses);

    enc.maxBit = 0;
    for (const std::vector<int>& bv : setBitVec) enc.maxBit = std::max(enc.maxBit, (int)bv.size());
    builtMatrixFreshVar(enc.matchingAgent, n, enc.maxBit, limitVar);
    matchingWithAgent(setBitVec, enc.matchingAgent, enc.selectAgent, clauses, enc.maxBit);

    // Distances of width 0 are all 0: they are sorted already.
    if (enc.maxBit > 0)
        for (int p = 0; p + 1 < n; ++p) {
            const std::vector<int>& lower = enc.matchingAgent[lexMin ? p : p + 1];
            const std::vector<int>& upper = enc.matchingAgent[lexMin ? p + 1 : p];
            bitVectorGreaterEqual(upper, lower, enc.maxBit, limitVar, clauses);
        }

    encodeDifferences(clauses, limitVar, enc);
    encodeGroupCounter(clauses, limitVar, enc);
}

}  // namespace Minisat
