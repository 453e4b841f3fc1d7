// Arithmetic over literals as clauses.  A bit vector is a vector of literals,
// least significant bit first (element i weighs 2^i).
//
// Invariants shared by every encoder here: clauses are only appended to the
// caller's clause set; fresh variables are taken from the caller's counter
// `idxVar`, which always holds the next free index (take the value, then
// increment); a non-zero selector is stored, unchanged, as the first literal
// of every clause emitted.  The order in which variables are taken and
// clauses emitted is fixed: it is visible in the output files.
#ifndef vantrel_utils_Cardinality_h
#define vantrel_utils_Cardinality_h

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

// Weights, coefficients, costs and optima are 64-bit throughout.
using Weight = int64_t;

// Appends one clause: the selector first unless it is 0, then the literals.
inline void addClause(ClauseSet& cls, int selector, std::initializer_list<int> lits) { cls.add(selector, lits); }
inline void addClause(ClauseSet& cls, int selector, const std::vector<int>& lits) { cls.add(selector, lits); }

// Number of binary digits of v >= 1 (exact: no floating point).
int bitLength(Weight v);

// Every fresh variable of the encoders is taken here: returns the counter's
// value and advances it.  The counter, which the CNF and WCNF headers
// announce as the variable count, stays an int: an encoding that would need
// a variable beyond INT_MAX - 1 ends the process (status 3, one line) instead
// of wrapping around.
[[noreturn]] void tooManyVariables();
inline int freshVar(int& counter) {
    if (counter >= INT_MAX) tooManyVariables();
    return counter++;
}

class ParallelCounter {
   public:
    // One direction of a half adder: s when exactly one input holds, c when
    // both do.  3 clauses.
    void halfAdder(int b1, int b2, int s, int c, ClauseSet& cls, int selector);
    // One direction of a full adder: s on an odd count, c on two or more.
    // 7 clauses.
    void fullAdder(int b1, int b2, int b3, int s, int c, ClauseSet& cls, int selector);

    // `out` (empty on entry) receives a bit vector of bitLength(sum of
    // coeffs) bits whose value is, in every model, at least the weighted sum
    // of the true literals of `pbLits`, and can always equal it.
    // Pre: pbLits non-empty, as long as coeffs, every coefficient >= 1, the
    // sum below 2^62.  Variables: the output bits, the left half's, the right
    // half's, the filler, then the carries from bit 0 upwards.
    void encodeWeightedParallelCounter(const std::vector<int>& pbLits, const std::vector<Weight>& coeffs,
                                       ClauseSet& cls, int& idxVar, int s, std::vector<int>& out);

    // Full equivalences forcing r = v + x (x >= 1, its lowest set bit below
    // the common length of v and r); an overflow out of the top bit is
    // forbidden.
    void encodeSumBitVector(ClauseSet& cls, int& idxVar, const std::vector<int>& v, Weight x, const std::vector<int>& r,
                            int s);
};

}  // namespace Minisat

#endif
