// The merging frame.  Every source is restated on a private copy of the
// variables, and one selector variable per source and variable links the
// copy to the input variables: while the selector holds, the variable and its
// copy are equal.  The negated selectors of a source are therefore the
// literals "this variable differs from the source's nearest model", and the
// distance encoder turns them into one bit vector per source; the aggregator
// combines the bit vectors, optimises and writes the result.
//
// Variable numbering, N variables and n sources:
//   1 .. N                      the merged interpretation (integrity constraint)
//   k*N+1 .. (k+1)*N            the copy of source k, k = 1 .. n
//   (n+1)*N+1 .. (2n+1)*N       selectors: source 1 first, then by variable
//   (2n+1)*N+1 ..               fresh variables of the encoders, in call order
// Clause order: the integrity constraint, each source on its copy, the two
// linking clauses of every selector, then whatever the encoders append.
#ifndef vantrel_core_MergingTmp_h
#define vantrel_core_MergingTmp_h

#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingOperator.h"
#include "core/run/RunOptions.h"

namespace Minisat {

class MergingTmp : public MergingOperator {
   public:
    // Builds the copies and the selectors.  Refuses (status 3, one line on
    // standard error, before anything is written) a negative variable weight,
    // a source weight below 1, and an instance whose numbering would not fit
    // the variable range.  `_d` and `_a` are borrowed; the aggregator was
    // made with the same options and N.
    MergingTmp(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
               const std::vector<int>& wv, const char* s, Distance* _d, Agregator* _a,
               const RunOptions& options = RunOptions());
    ~MergingTmp() override = default;

    // One distance bit vector per source (none is encoded when N = 0: every
    // vector is then empty), then one call of the aggregator.
    void run() override;

    // The literal l of a variable moved up by `shift`, sign kept.
    static int shiftInt(int shift, int l) { return l >= 0 ? l + shift : l - shift; }

   private:
    void checkInstance() const;

    Distance* d;
    Agregator* a;
    RunOptions options;
};

}  // namespace Minisat

#endif
