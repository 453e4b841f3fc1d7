// Why (not) this interpretation? (-explain "ATOMS") for a revision or an
// update: the verdict in the operator's own terms, from the change's input
// and what its outcome kept (the minimal differences, the base's models and
// their least distances), each claim checked by a satisfiability call:
//   "in the result: its difference {a} with the base model {a, b} is minimal"
//   "not in the result: not a model of the new information"
#ifndef vantrel_core_ChangeExplain_h
#define vantrel_core_ChangeExplain_h

#include <cstdint>
#include <string>
#include <vector>

#include "core/answering/QuestionScope.h"
#include "core/answering/SourceDistances.h"
#include "core/encoding/BeliefChange.h"

namespace Minisat {

class Report;

struct ChangeExplanation {
    bool inResult = false;
    std::string reason;  // "in the result: ..." or "not in the result: ..."
    // The facts the reason names, atoms increasing (empty when it names
    // none): `difference` (when `hasDifference`), the interpretation's difference with `baseModel`
    // (a model of the base, its true atoms, when `hasBaseModel`);
    // `minimal`, the minimal difference it is checked against (satoh: the
    // one inside its least difference; weber: Ω, their union; winslett: a
    // smaller difference of a model of the new information);
    // forbus: its distance to `baseModel` and that model's least distance
    // to the new information (-1 otherwise).
    std::vector<int> difference, minimal, baseModel;
    bool hasDifference = false, hasBaseModel = false;
    int64_t distance = -1, leastDistance = -1;
};

// `op` is not dalal (its run merges, and explains as the sum does).
ChangeExplanation explainChange(const ChangeOperator& op, const ChangeInput& in, const ChangeOutcome& out,
                                const Interpretation& i, const QuestionScope& scope);

// "c Explain {ATOMS}" and "c   OP: VERDICT" on the progress stream, and the
// report's field "explain" ({"atoms", "literals", "in_result", "verdict"}).
void printChangeVerdict(const ChangeOperator& op, const std::string& text, const Interpretation& i,
                        const ChangeExplanation& v, const QuestionScope& scope, Report* report);

}  // namespace Minisat

#endif
