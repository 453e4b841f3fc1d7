// The quota aggregator: the merged base is made of the models of the hard
// clauses that satisfy sources of total weight K or more (a source is
// satisfied at distance 0), when there is one; otherwise of every model of
// the hard clauses.  K is the quota of -quota (quotaOf in Operators.h).
#ifndef vantrel_core_AgregatorQuota_h
#define vantrel_core_AgregatorQuota_h

#include <vector>

#include "core/encoding/Agregator.h"
#include "core/encoding/Operators.h"

namespace Minisat {

class AgregatorQuota : public Agregator {
   public:
    AgregatorQuota(const RunOptions& options, int nbInputVariables, const OperatorSettings& s)
        : Agregator(options, nbInputVariables), settings(s) {}

    // Fresh variables, in this order: S_1 .. S_n, one per source, with the
    // clauses (-S_k, -b) for every bit b of the distance of source k (S_k:
    // source k is satisfied); Q, the quota is met; the weighted counter U
    // over the literals -S_k with coefficients weights[k] (the weight left
    // unsatisfied), and the clauses Q -> U <= T, T = total - K
    // (atMostConstant; the single clause (-Q) when K passes the total).
    //
    // Writes "<outputBase>.wcnf" with the one soft unit clause (Q) of weight
    // 1: the optimum is 0 when some model meets the quota, else 1.  Without
    // a solver that file is the only result.  With one, Q is fixed to the
    // optimum by a unit clause, (Q) for 0, (-Q) for 1 (which leaves every
    // model of the hard clauses), and "<outputBase>.cnf" is written.
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;

    // The clauses `guard` -> value(bits) <= bound (bound >= 0): for every
    // bit i that is 0 in the bound, (-guard, -bits_i, -bits_j for every
    // j > i that is 1 in the bound); none when the bound reaches
    // 2^|bits|.  A value above the bound has such an i at its highest
    // difference with it.
    static void atMostConstant(int guard, const std::vector<int>& bits, Weight bound, ClauseSet& clauses);

   private:
    OperatorSettings settings;
};

}  // namespace Minisat

#endif
