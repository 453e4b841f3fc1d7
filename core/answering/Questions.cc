// The questions answered after the run, with the frame's distance part and
// the result CNF each loaded once into a solver.
#include "core/answering/Questions.h"

#include <memory>

#include "core/answering/BaseFormula.h"
#include "core/answering/DistanceTable.h"
#include "core/answering/Entailment.h"
#include "core/answering/Explain.h"
#include "core/answering/RemovedExplain.h"
#include "core/answering/ReportAnswers.h"
#include "core/answering/ResultModels.h"
#include "core/answering/SourceDistances.h"
#include "core/encoding/MergingRemoved.h"
#include "core/run/Report.h"

namespace Minisat {

// Only the questions that were asked are read, so an atom list or formula is interpreted only when
// its flag is set. The rest of the result keeps its default values.
PreparedQuestions prepareQuestions(const QuestionOptions& options, const QuestionScope& scope) {
    PreparedQuestions q;
    q.options = options;
    if (options.explain) q.explained = interpretationOf(options.explainAtoms, scope);
    if (options.entails) q.entails = questionFormula("-entails", options.entailsFormula, scope);
    if (options.consistent) q.consistent = questionFormula("-consistent", options.consistentFormula, scope);
    return q;
}

void answerQuestions(const PreparedQuestions& questions, const QuestionScope& scope, const MergingOperator& frame,
                     const std::string& cnfFile, bool optimised, Report* report) {
    const QuestionOptions& o = questions.options;
    if (!o.any()) return;
    std::unique_ptr<ResultModels> result;
    // Stays null when the result CNF was not optimised. The table and the explanation are handed
    // that null pointer, while entailment and consistency test it themselves.
    if (optimised) result.reset(new ResultModels(cnfFile, scope.atoms));
    std::unique_ptr<SourceDistances> distances;
    // One object serves both the table and the explanation, so the frame's clauses are handed over
    // once and only when one of the two is asked. Both uses below dereference it and rely on this
    // condition covering theirs.
    if (!o.table.empty() || o.explain)
        distances.reset(new SourceDistances(frame.hardClauses(), scope.constraint->size(), frame.distancesEnd(),
                                            frame.distanceBits()));
    if (!o.table.empty()) {
        const DistanceTable table = buildDistanceTable(scope, o.table, o.tableLimit, *distances, result.get());
        printDistanceTable(table, scope, o.tableFile);
        if (report != nullptr) reportTable(*report, table, scope);
    }
    if (o.explain) {
        Explanation e = explain(o.explainAtoms, questions.explained, scope, *distances, result.get());
        // The cast gives null for a frame of another operator, and the indicators exist only on
        // this class. This step has to come before printing and reporting, because it replaces the
        // distances and the aggregate in `e` and adds the falsified items.
        if (const auto* removed = dynamic_cast<const MergingRemoved*>(&frame); removed != nullptr && scope.removed)
            explainRemoved(e, scope, frame.hardClauses(), frame.distancesEnd(), removed->itemIndicatorsBySource());
        printExplanation(e, scope);
        if (report != nullptr) reportExplanation(*report, e, scope);
    }
    if (o.entails) {
        // Without an optimised result a default FormulaAnswer takes the place of the test, and it
        // is still printed and reported, so a question that was asked gets an entry in either
        // case.
        const FormulaAnswer a = result ? entailedBy(questions.entails, *result) : FormulaAnswer();
        printFormulaAnswer("Entails", o.entailsFormula, a, scope);
        if (report != nullptr) reportQuestion(*report, "entails", o.entailsFormula, a, scope);
    }
    if (o.consistent) {
        const FormulaAnswer a = result ? consistentWith(questions.consistent, *result) : FormulaAnswer();
        printFormulaAnswer("Consistent", o.consistentFormula, a, scope);
        if (report != nullptr) reportQuestion(*report, "consistent", o.consistentFormula, a, scope);
    }
    if (o.formula) {
        BaseFormula f;
        if (optimised) {
            // Built from the file name rather than from `result`, and only when the formula is
            // asked. Without optimisation `f` stays default constructed and is printed as such.
            ProjectedBase base(cnfFile, scope.atoms);
            f = baseFormula(base);
        }
        printBaseFormula(f, scope);
        if (report != nullptr) reportBaseFormula(*report, f, scope);
    }
}

}  // namespace Minisat
