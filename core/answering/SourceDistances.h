// The distance of any interpretation of the input variables to each source,
// for the questions about single interpretations (the distance table,
// -explain).  The frame's clauses from the sources' copies up to the end of
// the distance encoders (the integrity constraint left out, so that an
// interpretation outside it has distances too) go into one MiniSat solver.
// Under the interpretation, assumed on 1..A, the bit vector of source k can
// take any value at least the distance, and exactly the distance: its least
// value, found from the most significant bit down, each bit kept at 0 when
// the rest still has a model, is the distance.
#ifndef vantrel_core_SourceDistances_h
#define vantrel_core_SourceDistances_h

#include <cstdint>
#include <memory>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

// The values of variables 1..A: entry v-1 for variable v.
using Interpretation = std::vector<bool>;

class SourceDistances {
   public:
    // The clauses of `frame` up to `end`, the first `skipped` left out; `bits`
    // the distance bit vectors (literals, least significant bit first).
    SourceDistances(const ClauseSet& frame, size_t skipped, ClauseSet::Mark end,
                    const std::vector<std::vector<int>>& bits);
    ~SourceDistances();
    SourceDistances(const SourceDistances&) = delete;
    SourceDistances& operator=(const SourceDistances&) = delete;

    // The distance of `i` to each source, into `distances`; false when the
    // sources cannot all be satisfied (a source without model).
    bool of(const Interpretation& i, std::vector<int64_t>& distances);

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Minisat

#endif
