// -explain under removed-set merging: the items an interpretation
// falsifies, F (a DIMACS source's clauses, a profile source's formula
// lines, read on the interpretation itself), and whether F is a removed set:
// one satisfiability call on the frame (the constraint and the items'
// clauses with their indicators), every item outside F true and some item
// of F true; a model of it is an interpretation of the constraint that
// falsifies a proper subset of F.
#ifndef vantrel_core_RemovedExplain_h
#define vantrel_core_RemovedExplain_h

#include <vector>

#include "core/answering/Explain.h"
#include "core/answering/QuestionScope.h"
#include "utils/ClauseSet.h"

namespace Minisat {

// Fills the removed-set fields of `e` (e.interpretation set): the frame's
// clauses up to `end` (integrity constraint included), `indicators`
// [k-1][j-1] the indicator of item j of source k (0: never falsified).
void explainRemoved(Explanation& e, const QuestionScope& scope, const ClauseSet& frame, ClauseSet::Mark end,
                    const std::vector<std::vector<int>>& indicators);

}  // namespace Minisat

#endif
