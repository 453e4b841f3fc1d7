// Distance encoders.  The merging frame calls one of them once per source
// with that source's difference literals: literal j is true when variable
// j+1 of the source's copy may differ from the merged interpretation, and it
// carries the weight of that variable.  The encoder appends clauses that tie
// a bit vector (least significant bit first) to the distance, and returns
// that vector:
//   - DistanceSum ("hamming"): the sum of the weights of the true literals;
//   - DistanceMax ("drastic"): the largest weight among the true literals.
// In every model the vector's value is at least the distance, and it can
// always be made equal to it, so an aggregator that minimises or bounds the
// value from above works on the exact distance.  The length of the vector
// depends on the weights only, never on the literals: all sources of a run
// get vectors of the same length.  Encoders only append to the clause set and
// take fresh variables from `limitVar`, the next free index.
#ifndef vantrel_core_Distance_h
#define vantrel_core_Distance_h

#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

class Distance {
   public:
    virtual ~Distance() = default;

    // `lits` and `coeffs` have the same length; weights are non-negative.
    // `binRes` is empty on entry and receives the distance bit vector.
    virtual void encodeDistance(const std::vector<int>& lits, const std::vector<int>& coeffs, ClauseSet& clauses,
                                int& limitVar, std::vector<int>& binRes) = 0;
};

class DistanceSum : public Distance {
   public:
    // The weighted parallel counter over the literals of non-zero weight (a
    // variable of weight 0 never counts).  No literal of non-zero weight: the
    // distance is always 0, `binRes` stays empty and nothing is emitted.
    void encodeDistance(const std::vector<int>& lits, const std::vector<int>& coeffs, ClauseSet& clauses, int& limitVar,
                        std::vector<int>& binRes) override;
};

class DistanceMax : public Distance {
   public:
    // With c_0 < ... < c_{K-1} the distinct weights: K level variables m_k
    // ("the distance is at least c_k"), taken first, in increasing order of
    // weight; then B output bits, B the bit length of c_{K-1} (no bit when
    // it is 0).  Clauses, in this order:
    //   ladder    (-m_k, m_{k-1})               k = K-1 .. 1
    //   support   (-lits[j], m_rank(coeffs[j])) j = 0 .. L-1
    //   only-if   (-m_k, lits[j] with coeffs[j] >= c_k ...)   k = 1 .. K-1
    //   value     (-m_k, m_{k+1}, +-bit_b)      bits spelling c_k; the last
    //             level has no m_{k+1}
    // An empty `lits` has no largest weight: nothing is taken or emitted.
    void encodeDistance(const std::vector<int>& lits, const std::vector<int>& coeffs, ClauseSet& clauses, int& limitVar,
                        std::vector<int>& binRes) override;
};

}  // namespace Minisat

#endif
