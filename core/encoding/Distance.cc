// The two distance encoders.
//
// Weighted Hamming distance: the counter of utils/Cardinality sums the
// weights of the differing variables.  Weighted drastic distance: a ladder of
// level variables, one per distinct weight, where level k means "some
// differing variable weighs at least c_k"; every differing variable raises its
// level, a level can only hold when a variable of at least that weight
// differs, and the highest level that holds spells its weight on the output
// bits.
#include "core/encoding/Distance.h"

#include <algorithm>

#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

static void checkArguments(const char* who, const std::vector<int>& lits, const std::vector<int>& coeffs,
                           const std::vector<int>& binRes) {
    if (lits.size() != coeffs.size() || !binRes.empty())
        fatal(stderr, ExitStatus::BadInput,
              "c INTERNAL ERROR! %s: one weight per literal and an empty result are needed\n", who);
    for (int w : coeffs)
        if (w < 0) fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %s: negative weight %d\n", who, w);
}

void DistanceSum::encodeDistance(const std::vector<int>& lits, const std::vector<int>& coeffs, ClauseSet& clauses,
                                 int& limitVar, std::vector<int>& binRes) {
    checkArguments("hamming distance", lits, coeffs, binRes);
    std::vector<int> pbLits;
    std::vector<Weight> pbCoeffs;
    for (size_t j = 0; j < lits.size(); ++j)
        if (coeffs[j] > 0) {
            pbLits.push_back(lits[j]);
            pbCoeffs.push_back(coeffs[j]);
        }
    if (pbLits.empty()) return;
    ParallelCounter counter;
    counter.encodeWeightedParallelCounter(pbLits, pbCoeffs, clauses, limitVar, 0, binRes);
}

void DistanceMax::encodeDistance(const std::vector<int>& lits, const std::vector<int>& coeffs, ClauseSet& clauses,
                                 int& limitVar, std::vector<int>& binRes) {
    checkArguments("drastic distance", lits, coeffs, binRes);
    if (lits.empty()) return;

    // The distinct weights, ascending; level variable m_k = base + k stands
    // for c_k = diffCoeff[k].  The rank of a weight is found by binary search.
    std::vector<int> diffCoeff(coeffs);
    std::sort(diffCoeff.begin(), diffCoeff.end());
    diffCoeff.erase(std::unique(diffCoeff.begin(), diffCoeff.end()), diffCoeff.end());
    const int K = (int)diffCoeff.size();
    std::vector<int> vecMax;
    for (int k = 0; k < K; ++k) vecMax.push_back(freshVar(limitVar));
    auto rank = [&diffCoeff](int w) {
        return (int)(std::lower_bound(diffCoeff.begin(), diffCoeff.end(), w) - diffCoeff.begin());
    };

    for (int k = K - 1; k >= 1; --k) addClause(clauses, 0, {-vecMax[k], vecMax[k - 1]});
    for (size_t j = 0; j < lits.size(); ++j) addClause(clauses, 0, {-lits[j], vecMax[rank(coeffs[j])]});
    for (int k = 1; k < K; ++k) {
        clauses.open();
        clauses.push(-vecMax[k]);
        for (size_t j = 0; j < lits.size(); ++j)
            if (coeffs[j] >= diffCoeff[k]) clauses.push(lits[j]);
        clauses.close();
    }

    const int B = bitLength(diffCoeff[K - 1]);
    for (int b = 0; b < B; ++b) binRes.push_back(freshVar(limitVar));
    for (int k = 0; k < K; ++k)
        for (int b = 0; b < B; ++b) {
            int l = ((diffCoeff[k] >> b) & 1) ? binRes[b] : -binRes[b];
            if (k < K - 1)
                addClause(clauses, 0, {-vecMax[k], vecMax[k + 1], l});
            else
                addClause(clauses, 0, {-vecMax[k], l});
        }
}

}  // namespace Minisat
