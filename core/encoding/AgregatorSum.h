// The sum aggregator: the merged base is made of the models of the hard
// clauses whose weighted sum of distances, sum over the sources of
// weight(source) * distance(source), is least.
#ifndef vantrel_core_AgregatorSum_h
#define vantrel_core_AgregatorSum_h

#include <vector>

#include "core/encoding/Agregator.h"

namespace Minisat {

class AgregatorSum : public Agregator {
   public:
    AgregatorSum(const RunOptions& options, int nbInputVariables) : Agregator(options, nbInputVariables) {}

    // Writes "<outputBase>.wcnf": the hard clauses, and for bit j of the
    // distance of source i the soft unit clause (-bit) of weight
    // weights[i] * 2^j.  Without a solver that file is the only result.
    // With one, the optimum is obtained, the same weighted sum is encoded
    // with the weighted counter (its variables and clauses follow the
    // distances'), every bit of the counter that is 0 in the optimum is
    // forbidden by a unit clause, and "<outputBase>.cnf" is written.  Empty bit
    // vectors contribute nothing; when no bit remains the optimum is 0 and no
    // counter is built.  A weighted sum that could reach 2^62 is refused
    // (status 3) before any file is written.
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;
};

}  // namespace Minisat

#endif
