// Compact sorting stage of the lexicographic aggregators (`-lex-encoding
// compact`).
//
// The distances are sorted by Batcher's merge exchange network: about
// n log^2 n / 4 compare-exchange elements, each a comparator of the two
// distances and a multiplexer per bit, instead of a permutation matrix with
// pairwise exactly-one constraints.  Each wire carries, beside the distance,
// the weight class of its source (the class index in binary, constants on
// entry), so that A(p,c) is read off the wire at position p.  The group
// counter rows are tied to the previous row in both directions (a position
// is in group c exactly when the previous one is in group c - 1 and differs,
// or in group c and does not), which makes every row exactly-one without
// pairwise clauses.  Every fresh variable is a function of the distance bits,
// and the clauses grow with n^2 (the group counter and the group rows of the
// grouping stage), times the width of the distances.
//
// The rows M(p), E(p), T(r,c) and A(p,c) mean what they mean in the pairwise
// encoding, so the grouping stage and the optimisation are shared.  Fresh
// variables are taken in this order: the constant (when a wire needs one),
// per element the comparator then the multiplexers of wire i and wire j
// (distance bits, then class bits), activedW, per pair the bit differences
// then E, the group counter rows.
#include <algorithm>

#include "core/encoding/AgregatorLexico.h"

namespace Minisat {

std::vector<std::pair<int, int>> AgregatorLexico::sortingNetwork(int n) {
    std::vector<std::pair<int, int>> elements;
    if (n < 2) return elements;
    int t = 0;
    while ((1 << t) < n) ++t;
    for (int p = 1 << (t - 1); p > 0; p >>= 1) {
        int q = 1 << (t - 1), r = 0, d = p;
        for (;;) {
            for (int i = 0; i + d < n; ++i)
                if ((i & p) == r) elements.emplace_back(i, i + d);
            if (q == p) break;
            d = q - p;
            q >>= 1;
            r = p;
        }
    }
    return elements;
}

// g_0 <-> x_0 & -y_0; g_k <-> at least two of x_k, -y_k, g_{k-1}: x > y on
// bits 0..k.  The result is g of the top bit.
int AgregatorLexico::greaterThan(const std::vector<int>& x, const std::vector<int>& y, int& limitVar,
                                 ClauseSet& clauses) {
    int g = freshVar(limitVar);
    addClause(clauses, 0, {-g, x[0]});
    addClause(clauses, 0, {-g, -y[0]});
    addClause(clauses, 0, {g, -x[0], y[0]});
    for (size_t k = 1; k < x.size(); ++k) {
        int below = g;
        g = freshVar(limitVar);
        addClause(clauses, 0, {-g, x[k], -y[k]});
        addClause(clauses, 0, {-g, x[k], below});
        addClause(clauses, 0, {-g, -y[k], below});
        addClause(clauses, 0, {g, -x[k], y[k]});
        addClause(clauses, 0, {g, -x[k], -below});
        addClause(clauses, 0, {g, y[k], -below});
    }
    return g;
}

// o <-> (c ? b : a); the last two clauses settle o when a and b agree.
int AgregatorLexico::choose(int c, int a, int b, int& limitVar, ClauseSet& clauses) {
    if (a == b) return a;
    int o = freshVar(limitVar);
    addClause(clauses, 0, {c, -a, o});
    addClause(clauses, 0, {c, a, -o});
    addClause(clauses, 0, {-c, -b, o});
    addClause(clauses, 0, {-c, b, -o});
    addClause(clauses, 0, {-a, -b, o});
    addClause(clauses, 0, {a, b, -o});
    return o;
}

// Position 1 is in group E(0); position r+1 is in group c exactly when
// position r is in group c-1 and E(r), or in group c and not E(r).
void AgregatorLexico::encodeGroupCounterCompact(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc) {
    const std::vector<int>& E = enc.isDifferent;
    Matrix& T = enc.timerSum;
    int nbRows = (int)E.size();
    for (int r = 0; r < nbRows; ++r) builtMatrixFreshVar(T, 1, r + 2, limitVar);
    if (nbRows == 0) return;
    addClause(clauses, 0, {-E[0], T[0][1]});
    addClause(clauses, 0, {E[0], T[0][0]});
    addClause(clauses, 0, {-T[0][1], E[0]});
    addClause(clauses, 0, {-T[0][0], -E[0]});
    std::vector<int> lits;
    for (int r = 1; r < nbRows; ++r) {
        for (int c = 0; c <= r; ++c) {
            addClause(clauses, 0, {-E[r], -T[r - 1][c], T[r][c + 1]});
            addClause(clauses, 0, {E[r], -T[r - 1][c], T[r][c]});
        }
        for (int c = 0; c <= r + 1; ++c) {
            lits.assign({-T[r][c], -E[r]});
            if (c > 0) lits.push_back(T[r - 1][c - 1]);
            addClause(clauses, 0, lits);
            lits.assign({-T[r][c], E[r]});
            if (c <= r) lits.push_back(T[r - 1][c]);
            addClause(clauses, 0, lits);
        }
    }
}

void AgregatorLexico::encodeSortingCompact(const std::vector<std::vector<int>>& setBitVec,
                                           const std::vector<int>& weights, ClauseSet& clauses, int& limitVar,
                                           LexicoEncoding& enc) {
    int n = (int)setBitVec.size();
    classifyWeights(weights, enc);
    int K = (int)enc.diffWeights.size();
    int classBits = K > 1 ? bitLength(K - 1) : 0;
    enc.maxBit = 0;
    for (const std::vector<int>& bv : setBitVec) enc.maxBit = std::max(enc.maxBit, (int)bv.size());

    // The wires on entry: each distance padded with 0 to the common width,
    // and its source's class in binary.
    int zero = 0;
    auto constant = [&](bool value) {
        if (zero == 0) {
            zero = freshVar(limitVar);
            addClause(clauses, 0, {-zero});
        }
        return value ? -zero : zero;
    };
    std::vector<std::vector<int>> key(n), load(n);
    for (int c = 0; c < K; ++c)
        for (int a : enc.mapDiffW[c]) {
            key[a] = setBitVec[a];
            while ((int)key[a].size() < enc.maxBit) key[a].push_back(constant(false));
            for (int b = 0; b < classBits; ++b) load[a].push_back(constant(((c >> b) & 1) != 0));
        }

    // Distances of width 0 are all 0: they are sorted already.
    std::vector<int> lower, upper;
    if (enc.maxBit > 0)
        for (const auto& [i, j] : sortingNetwork(n)) {
            // Exchange when wire i holds the larger distance (leximin) or
            // the smaller one (leximax).
            int swap = greaterThan(lexMin ? key[i] : key[j], lexMin ? key[j] : key[i], limitVar, clauses);
            for (std::vector<std::vector<int>>* wires : {&key, &load}) {
                std::vector<int>&a = (*wires)[i], &b = (*wires)[j];
                lower.clear();
                upper.clear();
                for (size_t k = 0; k < a.size(); ++k) lower.push_back(choose(swap, a[k], b[k], limitVar, clauses));
                for (size_t k = 0; k < a.size(); ++k) upper.push_back(choose(swap, b[k], a[k], limitVar, clauses));
                a = lower;
                b = upper;
            }
        }
    enc.matchingAgent = key;

    // A(p,c) <-> the class bits at position p spell c.
    builtMatrixFreshVar(enc.activedW, n, K, limitVar);
    std::vector<int> spell;
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < K; ++c) {
            int A = enc.activedW[p][c];
            spell.assign(1, A);
            for (int b = 0; b < classBits; ++b) {
                int bit = ((c >> b) & 1) ? load[p][b] : -load[p][b];
                addClause(clauses, 0, {-A, bit});
                spell.push_back(-bit);
            }
            addClause(clauses, 0, spell);
        }

    encodeDifferences(clauses, limitVar, enc);
    encodeGroupCounterCompact(clauses, limitVar, enc);
}

}  // namespace Minisat
