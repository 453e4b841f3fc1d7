// The sum aggregator.
//
// A soft unit clause (-b) of weight w costs w exactly when the bit b holds,
// so the cost of an assignment of the WCNF problem is the weighted sum of the
// distances and its optimum is the least weighted sum.  The counter then
// bounds that sum from above by the optimum: its output is at least the sum
// in every model, and forbidding every output bit that is 0 in the optimum
// keeps the output at most the optimum, so the models left are exactly those
// whose weighted sum equals it.
#include "core/encoding/AgregatorSum.h"

#include <cstdio>
#include <string>

#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

// Sums stay below this bound, the counter's limit on its coefficient sum.
static constexpr Weight maxSum = (Weight)1 << 62;

void AgregatorSum::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                            const char* solver, const char* outputBase, int& limitVar, bool) {
    checkSources(setBitVec, weights);
    std::vector<int> lits;
    std::vector<Weight> coeffs;
    Weight sum = 0;
    for (size_t i = 0; i < setBitVec.size(); ++i) {
        for (size_t j = 0; j < setBitVec[i].size(); ++j) {
            // weights[i] < 2^bitLength, so weights[i] << j stays below 2^62
            // while bitLength + j <= 62.
            Weight c = bitLength(weights[i]) + j <= 62 ? (Weight)weights[i] << j : maxSum;
            if (c >= maxSum - sum)
                fatal(stderr, ExitStatus::BadInput,
                      "c ERROR! The weighted sum of the distances can reach 2^62 or more\n");
            sum += c;
            lits.push_back(-setBitVec[i][j]);
            coeffs.push_back(c);
        }
    }

    // NOTE: header count = limitVar, the next free index: one more than the largest variable.
    Weight opt;
    if (!optimiseOneProblem(solver, outputBase, lits, coeffs, clauses, limitVar, sum, opt)) return;
    std::vector<int> bits;
    bits.reserve(lits.size());
    for (int l : lits) bits.push_back(-l);
    fixWeightedSum(bits, coeffs, opt, clauses, limitVar);
    // NOTE: header count = limitVar, the next free index: one more than the largest variable.
    writeOptimisedResult(outputBase, limitVar, clauses, opt);
}

}  // namespace Minisat
