// The OWA aggregator.
//
// The sorted rows are a permutation of the repeated distances, so the
// weighted sum of their bits is the ordered weighted average.  With W_j >= 0
// it only grows when a distance grows: the frame's copies may spell
// distances above the least ones, and the optimum over them is the optimum
// over the least distances, as for the sum.
#include "core/encoding/AgregatorOwa.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/encoding/Operators.h"
#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

// Sums stay below this bound, the counter's limit on its coefficient sum.
static constexpr Weight maxSum = (Weight)1 << 62;

void AgregatorOwa::agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                            const char* solver, const char* outputBase, int& limitVar, bool) {
    checkSources(setBitVec, weights);
    std::vector<std::vector<int>> repeated;
    size_t width = 0;
    for (size_t k = 0; k < setBitVec.size(); ++k) {
        for (int c = 0; c < weights[k]; ++c) repeated.push_back(setBitVec[k]);
        width = std::max(width, setBitVec[k].size());
    }
    const int64_t m = (int64_t)repeated.size();
    const std::vector<long long> w = owaWeightsFor(owaWeights, m);
    const bool weighs = std::any_of(w.begin(), w.end(), [](long long x) { return x > 0; });

    std::vector<int> bits;
    std::vector<Weight> coeffs;
    if (width > 0 && weighs) {
        // The largest cost, refused before anything is taken.
        if (width >= 62) fatal(stderr, ExitStatus::BadInput, "c ERROR! A distance can reach 2^62 or more\n");
        Weight sum = 0;
        for (int64_t p = 0; p < m; ++p)
            for (size_t b = 0; b < width && w[(size_t)p] > 0; ++b) {
                Weight c;
                if (__builtin_mul_overflow((Weight)w[(size_t)p], (Weight)1 << b, &c) || c >= maxSum - sum)
                    fatal(stderr, ExitStatus::BadInput,
                          "c ERROR! The ordered weighted sum of the distances can reach 2^62 or more\n");
                sum += c;
            }
        if (sortingEncoding() == LexEncoding::pairwise && limitVar + m * m + (m - 1) * (m + 2) / 2 > (int64_t)INT_MAX)
            tooManyVariables();
        LexicoEncoding enc;
        encodeSorting(repeated, std::vector<int>((size_t)m, 1), clauses, limitVar, enc);
        for (int64_t p = 0; p < m; ++p)
            for (int b = 0; b < enc.maxBit && w[(size_t)p] > 0; ++b) {
                bits.push_back(enc.matchingAgent[(size_t)p][(size_t)b]);
                coeffs.push_back((Weight)w[(size_t)p] << b);
            }
    }
    Weight top = 0;
    for (Weight c : coeffs) top += c;
    std::vector<int> soft;
    for (int b : bits) soft.push_back(-b);
    // NOTE: header count = limitVar, the next free index: one more than the largest variable.
    Weight opt;
    if (!optimiseOneProblem(solver, outputBase, soft, coeffs, clauses, limitVar, top, opt)) return;
    fixWeightedSum(bits, coeffs, opt, clauses, limitVar);
    writeOptimisedResult(outputBase, limitVar, clauses, opt);
}

}  // namespace Minisat
