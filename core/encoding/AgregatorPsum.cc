// The power-sum aggregator.
//
// Over 0/1 bits, (sum_j 2^j b_j)^P expands into products of distinct bits
// (b_j^e = b_j), each with a positive coefficient, at most P bits per
// product.  A soft unit clause per product, paid when the product's literal
// holds, makes the cost of an assignment at least the weighted sum of the
// powers, and equal to it when every product literal equals its product, as
// the least cost makes it.  The optimum is then the least weighted sum of
// powers, and the weighted counter over the same literals, bounded by the
// optimum as the sum aggregator bounds its own, keeps exactly the models that
// reach it.
//
// The 2^62 bound keeps the products few: len_k * P stays below about 62, so a
// source has at most a few hundred products (31 bits squared: 496).
#include "core/encoding/AgregatorPsum.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

static constexpr Weight maxCost = (Weight)1 << 62;

AgregatorPsum::AgregatorPsum(const RunOptions& options, int nbInputVariables, int p)
    : Agregator(options, nbInputVariables), power(p) {
    if (p < minPower || p > maxPower)
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! power %d out of %d .. %d\n", p, minPower, maxPower);
}

// v^power, or maxCost when that reaches maxCost.
static Weight powerOf(Weight v, int power) {
    Weight r = 1;
    for (int i = 0; i < power; ++i)
        if (__builtin_mul_overflow(r, v, &r) || r >= maxCost) return maxCost;
    return r;
}

Weight AgregatorPsum::powerCoefficient(const std::vector<int>& positions, int p) {
    // The terms may sum beyond 64 bits on the way; the result is below 2^62,
    // so arithmetic modulo 2^64 gives it exactly.
    const size_t s = positions.size();
    uint64_t c = 0;
    for (unsigned t = 0; t < (1u << s); ++t) {
        Weight sum = 0;
        int size = 0;
        for (size_t j = 0; j < s; ++j)
            if ((t >> j) & 1) sum += (Weight)1 << positions[j], ++size;
        uint64_t term = (uint64_t)powerOf(sum, p);
        c += ((s - (size_t)size) % 2 == 0) ? term : (uint64_t)0 - term;
    }
    return (Weight)c;
}

// The sets of `size` positions among 0 .. len-1, in lexicographic order.
template <class F>
static void forEachSet(int len, int size, F f) {
    std::vector<int> set(size);
    for (int i = 0; i < size; ++i) set[i] = i;
    for (;;) {
        f(set);
        int i = size - 1;
        while (i >= 0 && set[i] == len - size + i) --i;
        if (i < 0) return;
        ++set[i];
        for (int j = i + 1; j < size; ++j) set[j] = set[j - 1] + 1;
    }
}

void AgregatorPsum::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                             const char* solver, const char* outputBase, int& limitVar, bool) {
    checkSources(setBitVec, weights);
    Weight top = 0;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        const size_t len = setBitVec[k].size();
        Weight largest = len >= 62 ? maxCost : powerOf(((Weight)1 << len) - 1, power);
        Weight cost;
        if (__builtin_mul_overflow((Weight)weights[k], largest, &cost) || cost >= maxCost - top)
            fatal(stderr, ExitStatus::BadInput,
                  "c ERROR! The weighted sum of the powers of the distances can reach 2^62 or more\n");
        top += cost;
    }

    std::vector<int> lits;  // the monomial literals, each paid when true
    std::vector<Weight> coeffs;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        const std::vector<int>& bits = setBitVec[k];
        const int len = (int)bits.size();
        for (int s = 1; s <= power && s <= len; ++s)
            forEachSet(len, s, [&](const std::vector<int>& set) {
                int lit = bits[set[0]];
                if (s > 1) {
                    lit = freshVar(limitVar);
                    clauses.open();
                    clauses.push(lit);
                    for (int j : set) clauses.push(-bits[j]);
                    clauses.close();
                }
                lits.push_back(lit);
                coeffs.push_back(weights[k] * powerCoefficient(set, power));
            });
    }

    std::vector<int> soft;
    for (int l : lits) soft.push_back(-l);
    Weight opt;
    if (!optimiseOneProblem(solver, outputBase, soft, coeffs, clauses, limitVar, top, opt)) return;
    fixWeightedSum(lits, coeffs, opt, clauses, limitVar);
    writeOptimisedResult(outputBase, limitVar, clauses, opt);
}

}  // namespace Minisat
