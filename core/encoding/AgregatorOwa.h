// The ordered weighted average (OWA) aggregator: each source's distance
// repeated as often as the source weighs, the m values sorted decreasingly
// d(1) >= d(2) >= ... >= d(m), the aggregate W_1 d(1) + ... + W_m d(m) with
// the weights of -owa (W_j >= 0); the merged base is made of the models of
// the hard clauses of least aggregate.  All W_j = 1 is the sum, (1, 0, ...,
// 0) the max, W_j = B^(m-j) for B above the largest distance the leximax.
#ifndef vantrel_core_AgregatorOwa_h
#define vantrel_core_AgregatorOwa_h

#include <vector>

#include "core/encoding/AgregatorLexico.h"

namespace Minisat {

class AgregatorOwa : public AgregatorLexico {
   public:
    // `owa`: the weights of -owa, extended to the total source weight by
    // owaWeightsFor; `sorting`: the sorting stage of leximax to use.
    AgregatorOwa(const RunOptions& options, int nbInputVariables, const std::vector<long long>& owa,
                 LexEncoding sorting)
        : AgregatorLexico(options, nbInputVariables, false, sorting), owaWeights(owa) {}

    // The sorting stage of leximax (encodeSorting, pairwise or compact) on
    // the m distance vectors, source k's written out weights[k] times, each
    // of weight 1: its rows M(p) hold the repeated distances sorted
    // decreasingly.  Skipped when every distance has width 0 or every W_j
    // is 0 (the aggregate is 0 everywhere).
    //
    // Writes "<outputBase>.wcnf" with the soft unit clauses (-M(p,b)) of
    // weight W_{p+1} * 2^b for every position p whose W is not 0 and bit b,
    // position by position.  A weighted sum that could reach 2^62 is refused
    // (status 3) before any file is written.  Without a solver that file is
    // the only result.  With one, the optimum is obtained and fixed as the
    // sum aggregator does (the weighted counter over the same literals and
    // coefficients, every counter bit that is 0 in the optimum forbidden),
    // then "<outputBase>.cnf".
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;

    // The optimum is one number, printed on the way.
    void reportOptimum() override {}

   private:
    std::vector<long long> owaWeights;
};

}  // namespace Minisat

#endif
