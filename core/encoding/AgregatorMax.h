// The max aggregator: the merged base is made of the models of the hard
// clauses whose largest weighted distance, max over the sources of
// weight(source) * distance(source), is least.  Leximax refines it: every
// model leximax keeps is kept here, not conversely (ties on the largest
// distance are not broken by the next ones).
#ifndef vantrel_core_AgregatorMax_h
#define vantrel_core_AgregatorMax_h

#include <vector>

#include "core/encoding/Agregator.h"

namespace Minisat {

class AgregatorMax : public Agregator {
   public:
    AgregatorMax(const RunOptions& options, int nbInputVariables) : Agregator(options, nbInputVariables) {}

    // A bound vector B of L bits must be at least every weighted distance,
    // and its value is minimised.  L is the bit length of the largest
    // weighted distance a vector can spell, max over the sources of
    // weights[k] * (2^len_k - 1); a value of 2^62 or more is refused (status
    // 3, one line) before anything is taken or written.  Sources whose
    // vector is empty (distance always 0) take no part.
    //
    // Fresh variables, in this order: B_0 .. B_{L-1}; then, when some
    // source's scaled vector is shorter than L, one filler F; then per
    // source k with a non-empty vector, in source order: the weighted
    // counter of its bits with coefficients weights[k] * 2^j (none when
    // weights[k] = 1: the vector is its own scaled vector), then the
    // comparator B >= scaled vector (AgregatorLexico::bitVectorGreaterEqual
    // on L bits, the scaled vector padded with F).
    // Clauses, in this order: (-F); per source the counter's clauses then
    // the comparator's.
    //
    // Writes "<outputBase>.wcnf" with the soft unit clauses (-B_i) of weight
    // 2^i, i = 0 .. L-1 (no soft clause when L = 0: the optimum is 0).
    // Without a solver that file is the only result.  With one, the optimum
    // is obtained and B is fixed to it by one unit clause per bit, (B_i) or
    // (-B_i) after bit i of the optimum, i = 0 .. L-1; then "<outputBase>.cnf".
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;
};

}  // namespace Minisat

#endif
