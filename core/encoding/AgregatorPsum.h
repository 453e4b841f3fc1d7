// The power-sum aggregator: the merged base is made of the models of the
// hard clauses whose weighted sum of the P-th powers of the distances, sum
// over the sources of weight(source) * distance(source)^P, is least
// (P = 2 .. 8).  Large distances weigh more than under the sum: the merged
// models spread the disagreement over the sources.
#ifndef vantrel_core_AgregatorPsum_h
#define vantrel_core_AgregatorPsum_h

#include <vector>

#include "core/encoding/Agregator.h"

namespace Minisat {

class AgregatorPsum : public Agregator {
   public:
    static constexpr int minPower = 2, maxPower = 8;

    // Pre: minPower <= power <= maxPower.
    AgregatorPsum(const RunOptions& options, int nbInputVariables, int power);

    // d^P of a distance of bits b_0 .. b_{len-1} is a polynomial in the bits
    // whose monomials are the products of at most P distinct bits, all with
    // positive coefficients (see `powerCoefficient`).  One literal stands
    // for each monomial: the bit itself for a single bit, a fresh product
    // variable p_S with the clause (p_S, -b_j for j in S) for a set S of two
    // or more bits (p_S may hold without its bits; it only costs then).
    //
    // The largest cost, sum over the sources of weights[k] * (2^len_k - 1)^P,
    // must stay below 2^62: beyond, the instance is refused (status 3, one
    // line) before anything is taken or written.  Sources whose vector is
    // empty take no part.
    //
    // Fresh variables and clauses, per source k with a non-empty vector in
    // source order, per size s = 2 .. min(P, len_k), per set S of s bit
    // positions in lexicographic order: p_S, then its clause.
    //
    // Writes "<outputBase>.wcnf" whose soft unit clauses are (-m) of weight
    // weights[k] * coefficient(S), for each monomial literal m in the order:
    // source k, size s = 1 .. min(P, len_k), sets S in lexicographic order.
    // Without a solver that file is the only result.  With one, the optimum
    // is obtained, the weighted counter is built over the monomial literals
    // (same order, same coefficients; its variables and clauses follow), and
    // every counter bit that is 0 in the optimum is forbidden by a unit
    // clause, as the sum aggregator does; then "<outputBase>.cnf".
    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;

    // The coefficient of the monomial prod_{j in S} b_j in (sum_j 2^j b_j)^P:
    // sum over T subset of S of (-1)^{|S|-|T|} (sum_{j in T} 2^j)^P, which
    // counts the P-tuples of positions covering exactly S, each weighing 2^
    // (sum of its positions).  Positive when 1 <= |S| <= P, 0 beyond.  Pre:
    // the positions are distinct, (sum_{j in S} 2^j)^P < 2^62.
    static Weight powerCoefficient(const std::vector<int>& positions, int power);

   private:
    int power;
};

}  // namespace Minisat

#endif
