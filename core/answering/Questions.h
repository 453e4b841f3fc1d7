// The questions of a merging run besides the merged base (QuestionOptions),
// in two steps: before the run, what the command line says is read against
// the instance (an unknown atom or a malformed formula is a usage error
// before any solver runs);
// after it, each question is answered on standard output, in this order:
// the distance table, the explanation, entailment, consistency, the
// merged base as a formula, and each
// answer goes into the JSON report, when there is one.
#ifndef vantrel_core_Questions_h
#define vantrel_core_Questions_h

#include <string>

#include "core/answering/QuestionOptions.h"
#include "core/answering/QuestionScope.h"
#include "core/encoding/MergingOperator.h"
#include "core/reading/Formula.h"

namespace Minisat {

class Report;

struct PreparedQuestions {
    QuestionOptions options;
    Interpretation explained;     // the interpretation of -explain
    Formula entails, consistent;  // the formulas of -entails and -consistent
};

PreparedQuestions prepareQuestions(const QuestionOptions& options, const QuestionScope& scope);

// `frame` has run; `cnfFile` is the result CNF, optimised when `optimised`
// (a solver was given), else no merged base is known.  The answers go into
// `report` too, when it is not null.
void answerQuestions(const PreparedQuestions& questions, const QuestionScope& scope, const MergingOperator& frame,
                     const std::string& cnfFile, bool optimised, Report* report);

}  // namespace Minisat

#endif
