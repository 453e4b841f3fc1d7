// The max aggregator.
//
// Each weighted distance w_k * d_k is spelt by a bit vector: the weighted
// counter over the distance's bits with coefficients w_k * 2^j, whose value is
// at least w_k * d_k in every model and can always equal it.  A comparator
// holds the bound B at or above every such vector, and the soft unit clauses
// (-B_i) of weight 2^i make the cost of an assignment exactly the value of B.
// The least cost is therefore the least largest weighted distance: B can
// always come down to the largest weighted distance, never below it.  Fixing
// B to the optimum then keeps exactly the models whose weighted distances
// are all at most the optimum, that is whose largest one equals it.
//
// A core-guided solver sees L soft literals whatever the number of sources,
// and the comparators propagate a bound on B down to every distance.
#include "core/encoding/AgregatorMax.h"

#include <cstdio>
#include <string>

#include "core/encoding/AgregatorLexico.h"
#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

static constexpr Weight maxCost = (Weight)1 << 62;

// weight * (2^len - 1), or maxCost when that reaches maxCost.
static Weight largestWeighted(int weight, size_t len) {
    Weight v;
    if (len >= 62 || __builtin_mul_overflow((Weight)weight, ((Weight)1 << len) - 1, &v) || v >= maxCost) return maxCost;
    return v;
}

void AgregatorMax::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                            const char* solver, const char* outputBase, int& limitVar, bool) {
    checkSources(setBitVec, weights);
    Weight top = 0;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        Weight w = largestWeighted(weights[k], setBitVec[k].size());
        if (w >= maxCost) fatal(stderr, ExitStatus::BadInput, "c ERROR! A weighted distance can reach 2^62 or more\n");
        if (w > top) top = w;
    }
    const int L = top == 0 ? 0 : bitLength(top);

    std::vector<int> bound;
    for (int i = 0; i < L; ++i) bound.push_back(freshVar(limitVar));
    int filler = 0;
    for (size_t k = 0; k < setBitVec.size() && filler == 0; ++k)
        if (!setBitVec[k].empty() && bitLength(largestWeighted(weights[k], setBitVec[k].size())) < L) {
            filler = freshVar(limitVar);
            addClause(clauses, 0, {-filler});
        }

    ParallelCounter counter;
    std::vector<int> scaled;
    std::vector<Weight> coeffs;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        const std::vector<int>& bits = setBitVec[k];
        if (bits.empty()) continue;
        scaled.clear();
        if (weights[k] == 1) {
            scaled = bits;
        } else {
            coeffs.clear();
            for (size_t j = 0; j < bits.size(); ++j) coeffs.push_back((Weight)weights[k] << j);
            counter.encodeWeightedParallelCounter(bits, coeffs, clauses, limitVar, 0, scaled);
        }
        scaled.resize((size_t)L, filler);
        AgregatorLexico::bitVectorGreaterEqual(bound, scaled, L, limitVar, clauses);
    }

    std::vector<int> soft;
    std::vector<Weight> softWeights;
    for (int i = 0; i < L; ++i) {
        soft.push_back(-bound[i]);
        softWeights.push_back((Weight)1 << i);
    }
    Weight opt;
    if (!optimiseOneProblem(solver, outputBase, soft, softWeights, clauses, limitVar, top, opt)) return;
    for (int i = 0; i < L; ++i) addClause(clauses, 0, {((opt >> i) & 1) ? bound[i] : -bound[i]});
    writeOptimisedResult(outputBase, limitVar, clauses, opt);
}

}  // namespace Minisat
