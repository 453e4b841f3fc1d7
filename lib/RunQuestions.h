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

#include "core/answering/ProjectedBase.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/ResultModels.h"
#include "core/answering/SourceDistances.h"
#include "core/encoding/MergingOperator.h"
#include "core/reading/Dimacs.h"

namespace vantrel {

class RunQuestions {
   public:
    // `optimised`: a solver ran, so `cnfFile` holds the merged base.
    RunQuestions(const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame, std::string cnfFile,
                 bool optimised);
    // A revision or an update: the result CNF without distances (no table,
    // no explanation).
    RunQuestions(const Minisat::QuestionScope& scope, std::string cnfFile);
    RunQuestions(const RunQuestions&) = delete;
    RunQuestions& operator=(const RunQuestions&) = delete;

    const Minisat::QuestionScope& scope() const { return kept; }
    // The distances to the sources; a UsageError for a revision or an
    // update, which has none (`question` names the question refused).
    Minisat::SourceDistances& distances(const char* question);
    // The merged base; null without a solver.
    Minisat::ResultModels* result();
    // The merged base as the projection of the result CNF on the atoms,
    // for the formula and the equivalences; null without a solver.
    Minisat::ProjectedBase* projected();

   private:
    void keepConstraint(const Minisat::QuestionScope& scope);

    Minisat::QuestionScope kept;
    Minisat::ClauseSet constraint;
    std::vector<Minisat::WrittenFormula> formulas;
    std::unique_ptr<Minisat::SourceDistances> sourceDistances;
    std::string cnfFile;
    bool optimised;
    std::unique_ptr<Minisat::ResultModels> merged;
    std::unique_ptr<Minisat::ProjectedBase> projection;
};

}  // namespace vantrel

#endif
