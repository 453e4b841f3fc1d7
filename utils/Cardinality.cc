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
    fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %s\n", what);
}

void tooManyVariables() {
    fatal(stderr, ExitStatus::BadInput,
          "c ERROR! The encoding needs more than %d variables, the most a DIMACS file can number\n", INT_MAX - 1);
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

namespace {

// One counter under construction.  The literals and coefficients are read in
// place and the sub-counters' outputs live on one stack, so that no node of
// the recursion allocates: a node leaves its output on top of the stack.
struct CounterBuild {
    ParallelCounter& pc;
    const int* lits;
    const Weight* coeffs;
    std::vector<Weight> prefix;  // prefix[i]: sum of the first i coefficients
    ClauseSet& cls;
    int& idxVar;
    int s;
    std::vector<int> stack;

    // Counts [a, b) (b > a); returns the length of its output.
    size_t node(size_t a, size_t b) {
        if (b - a == 1) {
            int x = lits[a];
            Weight w = coeffs[a];
            if (w == 1) {
                stack.push_back(x);
                return 1;
            }
            // One fresh bit per binary digit of w; they spell w when x holds.
            size_t len = 0;
            for (; w != 0; w >>= 1, ++len) {
                int v = freshVar(idxVar);
                addClause(cls, s, {-x, (w & 1) ? v : -v});
                stack.push_back(v);
            }
            return len;
        }
        const size_t nbBits = (size_t)bitLength(prefix[b] - prefix[a]);
        const size_t out = stack.size();
        for (size_t i = 0; i < nbBits; ++i) stack.push_back(freshVar(idxVar));

        // Left half: [a, mid); right half: [mid, b), one longer when odd.
        size_t mid = a + (b - a) / 2;
        const size_t left = stack.size();
        const size_t lenLeft = node(a, mid);
        const size_t right = stack.size();
        const size_t lenRight = node(mid, b);

        // The shorter output is padded with one filler variable, forced false.
        int bitMore = 0, filler = 0;
        if (lenLeft != lenRight) {
            bitMore = lenLeft < lenRight ? stack[right + lenRight - 1] : stack[left + lenLeft - 1];
            filler = freshVar(idxVar);
            addClause(cls, s, {-filler});
        }
        auto L = [&](size_t i) { return i < lenLeft ? stack[left + i] : filler; };
        auto R = [&](size_t i) { return i < lenRight ? stack[right + i] : filler; };
        auto O = [&](size_t i) { return stack[out + i]; };

        const size_t len = lenLeft > lenRight ? lenLeft : lenRight;
        if (len == 1) {
            pc.halfAdder(R(0), L(0), O(0), O(1), cls, s);
        } else {
            pc.halfAdder(R(0), L(0), O(0), freshVar(idxVar), cls, s);
            for (size_t i = 1; i + 1 < len; ++i) {
                // NOTE: the carry in is read back from the counter: it is the
                // variable the previous adder just took (idxVar - 1).
                int currentCarry = idxVar - 1;
                pc.fullAdder(currentCarry, R(i), L(i), O(i), freshVar(idxVar), cls, s);
            }
            int k = idxVar - 1;  // NOTE: the last carry, read back from the counter too
            if (nbBits > len) {
                pc.fullAdder(k, R(len - 1), L(len - 1), O(nbBits - 2), O(nbBits - 1), cls, s);
            } else {
                // The top position adds bitMore and the (false) filler: no carry out.
                if (bitMore == 0) internalError("weighted counter: no room for the top carry");
                addClause(cls, s, {-k, -bitMore});
                addClause(cls, s, {-k, O(nbBits - 1)});
                addClause(cls, s, {-bitMore, O(nbBits - 1)});
            }
        }
        stack.resize(out + nbBits);
        return nbBits;
    }
};

}  // namespace

void ParallelCounter::encodeWeightedParallelCounter(const std::vector<int>& pbLits, const std::vector<Weight>& coeffs,
                                                    ClauseSet& cls, int& idxVar, int s, std::vector<int>& out) {
    size_t n = pbLits.size();
    if (n == 0) internalError("weighted counter called on an empty list of literals");
    if (coeffs.size() != n) internalError("weighted counter: as many coefficients as literals are needed");
    if (!out.empty()) internalError("weighted counter: the output vector must be empty");

    CounterBuild build{*this, pbLits.data(), coeffs.data(), {}, cls, idxVar, s, {}};
    build.prefix.reserve(n + 1);
    build.prefix.push_back(0);
    for (Weight c : coeffs) {
        Weight sumCoeff = build.prefix.back();
        if (c < 1 || c >= maxCoefficientSum - sumCoeff) internalError("weighted counter: coefficient out of range");
        build.prefix.push_back(sumCoeff + c);
    }
    size_t len = build.node(0, n);
    out.assign(build.stack.begin(), build.stack.begin() + (long)len);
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
