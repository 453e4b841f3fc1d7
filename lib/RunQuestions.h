// What the questions to a merged (or revised, updated) base need once the run is over: the
// instance as the questions see it (its names, weights, aggregation, its
// integrity constraint's clauses and formulas, copied out of the run), the
// distances of interpretations to the sources (built from the frame before
// the frame goes), and the result CNF, read into a solver at the first
// question that needs it.
#ifndef vantrel_lib_RunQuestions_h
#define vantrel_lib_RunQuestions_h

#include <memory>
#include <string>
#include <vector>

#include "core/answering/ChangeExplain.h"
#include "core/answering/Explain.h"
#include "core/answering/ProjectedBase.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/ResultModels.h"
#include "core/answering/SourceDistances.h"
#include "core/encoding/BeliefChange.h"
#include "core/encoding/MergingOperator.h"
#include "core/reading/Dimacs.h"

namespace vantrel {

class RunQuestions {
   public:
    // `optimised`: a solver ran, so `cnfFile` holds the merged base.
    RunQuestions(const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame, std::string cnfFile,
                 bool optimised);
    // A revision or an update: the result CNF without distances (no
    // table), and the change's input and outcome its explanation reads.
    RunQuestions(const Minisat::QuestionScope& scope, std::string cnfFile, const Minisat::ChangeOperator& op,
                 const Minisat::ChangeInput& in, const Minisat::ChangeOutcome& out);
    RunQuestions(const RunQuestions&) = delete;
    RunQuestions& operator=(const RunQuestions&) = delete;

    const Minisat::QuestionScope& scope() const { return kept; }
    // The distances to the sources; a UsageError for a revision or an
    // update, which has none (`question` names the question refused).
    Minisat::SourceDistances& distances(const char* question);
    // The merged base; null without a solver.
    Minisat::ResultModels* result();
    // Removed-set merging: the falsified items and their minimality added
    // to `e` (Minisat::explainRemoved); nothing for the other operators.
    void explainRemoved(Minisat::Explanation& e) const;
    // A revision or an update (not dalal's merging): the change's verdict
    // on `i` (Minisat::explainChange); null otherwise.
    const Minisat::ChangeOperator* change() const { return changeOp; }
    Minisat::ChangeExplanation explainChange(const Minisat::Interpretation& i) const;
    // The merged base as the projection of the result CNF on the atoms,
    // for the formula and the equivalences; null without a solver.
    Minisat::ProjectedBase* projected();

   private:
    void keepConstraint(const Minisat::QuestionScope& scope);
    void keepRemoved(const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame);

    Minisat::QuestionScope kept;
    Minisat::ClauseSet constraint;
    std::vector<Minisat::WrittenFormula> formulas;
    std::unique_ptr<Minisat::SourceDistances> sourceDistances;
    std::string cnfFile;
    bool optimised;
    std::unique_ptr<Minisat::ResultModels> merged;
    // Removed-set merging: the frame up to its counts, the item indicators,
    // the sources' clauses and formulas, copied out of the run.
    Minisat::ClauseSet removedFrame;
    std::vector<std::vector<int>> itemIndicators;
    std::vector<Minisat::ClauseSet> sourceClauses;
    std::vector<std::vector<Minisat::WrittenFormula>> sourceFormulas;
    std::unique_ptr<Minisat::ProjectedBase> projection;
    // A change: its operator, its input (pointing at the copies of the
    // base, the information and the weights) and its outcome without the
    // result's clauses.
    const Minisat::ChangeOperator* changeOp = nullptr;
    Minisat::ClauseSet changeBase, changeInformation;
    std::vector<int> changeWeights;
    Minisat::ChangeInput changeIn;
    Minisat::ChangeOutcome changeOut;
};

}  // namespace vantrel

#endif
