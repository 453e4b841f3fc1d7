// Weighted parallel counter and constant adder.
//
// The counter splits the weighted literals in two halves, counts each half
// recursively into a bit vector and adds the two vectors with a ripple of
// adders.  The adders encode one direction only (outputs are forced up, never
// down), so the output value is an upper bound of the weighted sum that can
// always be made exact: bounding it from above bounds the sum, minimising it
// yields the sum.
#include "utils/Cardinality.h"

#include "utils/Fatal.h"

namespace Minisat {

static constexpr Weight maxCoefficientSum = (Weight)1 << 62;

[[noreturn]] static void internalError(const char* what) {
    fatal(stderr, 3, "c INTERNAL ERROR! %s\n", what);
}

void tooManyVariables() {
    fatal(stderr, 3, "c ERROR! The encoding needs more than %d variables, the most a DIMACS file can number\n",
          INT_MAX - 1);
}

int bitLength(Weight v) {
    int n = 0;
    for (uint64_t u = (uint64_t)v; u != 0; u >>= 1) ++n;
    return n;
}

void ParallelCounter::halfAdder(int b1, int b2, int s, int c, ClauseSet& cls, int selector) {
    addClause(cls, selector, {b1, -b2, s});
    addClause(cls, selector, {-b1, b2, s});
    addClause(cls, selector, {-b1, -b2, c});
}

void ParallelCounter::fullAdder(int b1, int b2, int b3, int s, int c, ClauseSet& cls, int selector) {
    addClause(cls, selector, {b1, b2, -b3, s});
    addClause(cls, selector, {b1, -b2, b3, s});
    addClause(cls, selector, {-b1, b2, b3, s});
    addClause(cls, selector, {-b1, -b2, -b3, s});
    addClause(cls, selector, {-b1, -b2, c});
    addClause(cls, selector, {-b1, -b3, c});
    addClause(cls, selector, {-b2, -b3, c});
}

void ParallelCounter::encodeWeightedParallelCounter(const std::vector<int>& pbLits, const std::vector<Weight>& coeffs,
                                                    ClauseSet& cls, int& idxVar, int s, std::vector<int>& out) {
    size_t n = pbLits.size();
    if (n == 0) internalError("weighted counter called on an empty list of literals");
    if (coeffs.size() != n) internalError("weighted counter: as many coefficients as literals are needed");
    if (!out.empty()) internalError("weighted counter: the output vector must be empty");

    if (n == 1) {
        int x = pbLits[0];
        Weight w = coeffs[0];
        if (w < 1 || w >= maxCoefficientSum) internalError("weighted counter: coefficient out of range");
        if (w == 1) {
            out.push_back(x);
            return;
        }
        // One fresh bit per binary digit of w; they spell w when x holds.
        for (; w != 0; w >>= 1) {
            int v = freshVar(idxVar);
            addClause(cls, s, {-x, (w & 1) ? v : -v});
            out.push_back(v);
        }
        return;
    }

    Weight sumCoeff = 0;
    for (Weight c : coeffs) {
        if (c < 1 || c >= maxCoefficientSum - sumCoeff) internalError("weighted counter: coefficient out of range");
        sumCoeff += c;
    }
    int nbBits = bitLength(sumCoeff);
    for (int i = 0; i < nbBits; ++i) out.push_back(freshVar(idxVar));

    // Left half: [0, mid); right half: [mid, 2 mid) plus the last one when n is odd.
    size_t mid = n / 2;
    std::vector<int> sumLeft(pbLits.begin(), pbLits.begin() + mid);
    std::vector<Weight> coeffLeft(coeffs.begin(), coeffs.begin() + mid);
    std::vector<int> sumRight(pbLits.begin() + mid, pbLits.end());
    std::vector<Weight> coeffRight(coeffs.begin() + mid, coeffs.end());
    std::vector<int> resLeft, resRight;
    encodeWeightedParallelCounter(sumLeft, coeffLeft, cls, idxVar, s, resLeft);
    encodeWeightedParallelCounter(sumRight, coeffRight, cls, idxVar, s, resRight);

    // Pad the shorter result with one filler variable, forced false.
    int bitMore = 0;
    if (resLeft.size() != resRight.size()) {
        std::vector<int>& shorter = resLeft.size() < resRight.size() ? resLeft : resRight;
        const std::vector<int>& longer = resLeft.size() < resRight.size() ? resRight : resLeft;
        bitMore = longer.back();
        int z = freshVar(idxVar);
        shorter.resize(longer.size(), z);
        addClause(cls, s, {-z});
    }

    size_t L = resLeft.size();
    if (L == 1) {
        halfAdder(resRight[0], resLeft[0], out[0], out[1], cls, s);
        return;
    }
    halfAdder(resRight[0], resLeft[0], out[0], freshVar(idxVar), cls, s);
    for (size_t i = 1; i + 1 < L; ++i) {
        int currentCarry = idxVar - 1;
        fullAdder(currentCarry, resRight[i], resLeft[i], out[i], freshVar(idxVar), cls, s);
    }
    int k = idxVar - 1;
    if (out.size() > L) {
        fullAdder(k, resRight[L - 1], resLeft[L - 1], out[nbBits - 2], out[nbBits - 1], cls, s);
    } else {
        // The top position adds bitMore and the (false) filler: no carry out.
        if (bitMore == 0) internalError("weighted counter: no room for the top carry");
        addClause(cls, s, {-k, -bitMore});
        addClause(cls, s, {-k, out[nbBits - 1]});
        addClause(cls, s, {-bitMore, out[nbBits - 1]});
    }
}

void ParallelCounter::encodeSumBitVector(ClauseSet& cls, int& idxVar, const std::vector<int>& v, Weight x,
                                         const std::vector<int>& r, int s) {
    size_t m = v.size();
    if (r.size() != m) internalError("constant adder: vectors of different lengths");
    if (x < 1 || (m < 63 && (x >> m) != 0)) internalError("constant adder: constant out of range");

    // Below the lowest set bit of x, r copies v.
    size_t i = 0;
    for (; (x & 1) == 0 && i < m; x >>= 1, ++i) {
        addClause(cls, s, {-v[i], r[i]});
        addClause(cls, s, {v[i], -r[i]});
    }
    // At the lowest set bit r is the negation of v, and v is the carry.
    int carry = v[i];
    addClause(cls, s, {v[i], r[i]});
    addClause(cls, s, {-v[i], -r[i]});
    x >>= 1;
    // Above it, r[i] = v[i] xor bit(x) xor carry, with a fresh carry per bit.
    for (++i; i < m; ++i, x >>= 1) {
        int t = (x & 1) ? carry : -carry;
        addClause(cls, s, {-t, -v[i], r[i]});
        addClause(cls, s, {t, v[i], r[i]});
        addClause(cls, s, {-t, v[i], -r[i]});
        addClause(cls, s, {t, -v[i], -r[i]});
        int e = freshVar(idxVar);
        if (x & 1) {
            addClause(cls, s, {carry, v[i], -e});
            addClause(cls, s, {-carry, e});
            addClause(cls, s, {-v[i], e});
        } else {
            addClause(cls, s, {-carry, -v[i], e});
            addClause(cls, s, {carry, -e});
            addClause(cls, s, {v[i], -e});
        }
        carry = e;
    }
    if (v.back() != carry) addClause(cls, s, {-carry});
}

}  // namespace Minisat
