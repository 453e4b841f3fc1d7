// The quota aggregator.
//
// S_k may hold only when every bit of the distance of source k is 0, and
// the counter U is at least the weight of the sources whose S_k is false,
// so Q forces some choice of the copies where the satisfied sources weigh
// K or more.  The distances of a model are those of its best copies
// (the frame's existential copies), so a model of the constraint extends
// to Q exactly when it meets the quota.  One optimisation then asks
// whether Q can hold.
#include "core/encoding/AgregatorQuota.h"

#include <cstdio>

#include "utils/Cardinality.h"

namespace Minisat {

void AgregatorQuota::atMostConstant(int guard, const std::vector<int>& bits, Weight bound, ClauseSet& clauses) {
    if (bits.size() < 62 && bound >= ((Weight)1 << bits.size())) return;
    for (size_t i = 0; i < bits.size(); ++i) {
        if ((bound >> i) & 1) continue;
        std::vector<int> clause = {-guard, -bits[i]};
        for (size_t j = i + 1; j < bits.size(); ++j)
            if ((bound >> j) & 1) clause.push_back(-bits[j]);
        addClause(clauses, 0, clause);
    }
}

void AgregatorQuota::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                              const char* solver, const char* outputBase, int& limitVar, bool) {
    checkSources(setBitVec, weights);
    Weight total = 0;
    for (int w : weights) total += w;
    const Weight left = total - (Weight)quotaOf(settings, total);

    std::vector<int> unsatisfied;
    std::vector<Weight> coeffs;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        const int s = freshVar(limitVar);
        for (int b : setBitVec[k]) addClause(clauses, 0, {-s, -b});
        unsatisfied.push_back(-s);
        coeffs.push_back(weights[k]);
    }
    const int quotaMet = freshVar(limitVar);
    if (left < 0) {
        addClause(clauses, 0, {-quotaMet});
    } else if (!unsatisfied.empty()) {
        std::vector<int> counted;
        ParallelCounter counter;
        counter.encodeWeightedParallelCounter(unsatisfied, coeffs, clauses, limitVar, 0, counted);
        atMostConstant(quotaMet, counted, left, clauses);
    }

    // NOTE: header count = limitVar, the next free index: one more than the largest variable.
    Weight opt;
    if (!optimiseOneProblem(solver, outputBase, {quotaMet}, {1}, clauses, limitVar, 1, opt)) return;
    addClause(clauses, 0, {opt == 0 ? quotaMet : -quotaMet});
    writeOptimisedResult(outputBase, limitVar, clauses, opt);
}

}  // namespace Minisat
