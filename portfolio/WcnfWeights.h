// The weights of a WCNF file, as far as the choice of a solver needs them:
// whether a soft clause, or the soft clauses together, weigh more than a
// solver takes.  Read at the speed
// of the disk, one pass, constant memory.
#ifndef vantrel_portfolio_WcnfWeights_h
#define vantrel_portfolio_WcnfWeights_h

#include <cstdint>
#include <string>

namespace portfolio {

// The largest weight of a soft clause of the WCNF file `path`: a clause line
// whose weight is below the top weight of the header "p wcnf VARS CLAUSES
// TOP" (every clause line when the header has no top); a weight beyond 64
// bits counts as UINT64_MAX.  When the top weight is at most `bound`, no
// soft weight can exceed `bound` and the clauses are not read: 0.  0 too
// without soft clause, or when the file cannot be read (the solver will say
// so).
uint64_t largestSoftWeight(const std::string& path, uint64_t bound);

// The sum of the soft weights of the WCNF file `path` (soft as above),
// read only until it exceeds `bound`: a result above `bound` says that the
// sum does, not what it is.  0 when the file cannot be read.  A solver that
// adds up the weights of soft clauses on one literal (clasp does, after its
// own simplifications, which may make two clauses one literal) can exceed a
// bound that every single weight keeps; the sum bounds whatever it adds up.
uint64_t softWeightSum(const std::string& path, uint64_t bound);

}  // namespace portfolio

#endif
