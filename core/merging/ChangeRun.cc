// The stages of a revision or an update run in their order: read, change,
// write OUT.cnf, list, answer.
#include "core/merging/ChangeRun.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/answering/BaseFormula.h"
#include "core/answering/ChangeExplain.h"
#include "core/answering/Entailment.h"
#include "core/answering/Explain.h"
#include "core/answering/MergedModels.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/ReportAnswers.h"
#include "core/answering/ResultModels.h"
#include "core/encoding/ProblemWriter.h"
#include "core/merging/MergingRun.h"
#include "core/reading/Dimacs.h"
#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "core/solving/Consistency.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

// Gives the option as typed, such as "-revise dalal", for messages.
std::string changeWords(const ChangeOperator& op) {
    return std::string(op.kind == ChangeKind::Revision ? "-revise " : "-update ") + op.name;
}

// The count leaves out the integrity constraint, which the callers keep at index 0 of their list.
// A wrong count ends the run.
void requireOneSource(const ChangeOperator& op, int sources) {
    if (sources != 1)
        fatal(stderr, ExitStatus::BadInput, "c ERROR! %s takes exactly one source, the base: the instance has %d\n",
              changeWords(op).c_str(), sources);
}

// Called twice in a run that starts at runChange: once with a null outcome, when the findings are
// still null, and again with the outcome once the change is computed. The operator and its kind
// are filled in both times.
void reportChange(Report& report, const ChangeOperator& op, const ChangeOutcome* out) {
    nlohmann::json change = {{"operator", op.name},
                             {"kind", op.kind == ChangeKind::Revision ? "revision" : "update"},
                             {"base_consistent", nullptr},
                             {"information_consistent", nullptr},
                             {"minimal_differences", nullptr},
                             {"base_models", nullptr}};
    if (out != nullptr) {
        change["base_consistent"] = out->baseConsistent;
        change["information_consistent"] = out->informationConsistent;
        // A negative count means that nothing of the sort was enumerated, and the field stays
        // null; 0 is a real count and is reported.
        if (out->minimalDifferences >= 0) change["minimal_differences"] = out->minimalDifferences;
        if (out->baseModels >= 0) change["base_models"] = out->baseModels;
    }
    report.answer("change", change);
}

// -entails and -consistent on the result.
static void answerFormulas(const ChangeOperator& op, const QuestionOptions& q, const Formula& entails,
                           const Formula& consistent, const std::string& cnf, const QuestionScope& scope,
                           Report* report) {
    // Both questions are put to this one object, made from the name of the written CNF, so the
    // file has to be complete before this function is called.
    ResultModels result(cnf, scope.atoms);
    const std::string kind = op.kind == ChangeKind::Revision ? "revised" : "updated";
    if (q.entails) {
        const FormulaAnswer a = entailedBy(entails, result);
        printFormulaAnswer("Entails", q.entailsFormula, a, scope, kind);
        if (report != nullptr) reportQuestion(*report, "entails", q.entailsFormula, a, scope);
    }
    if (q.consistent) {
        const FormulaAnswer a = consistentWith(consistent, result);
        printFormulaAnswer("Consistent", q.consistentFormula, a, scope, kind);
        if (report != nullptr) reportQuestion(*report, "consistent", q.consistentFormula, a, scope);
    }
}

// What the change found on the way, on `c` lines: an inconsistent base or
// new information always, what was enumerated with -verbose 1.
static void printOutcome(const ChangeOperator& op, const ChangeOutcome& out, bool verbose) {
    FILE* f = progressStream();
    // The order of the tests matters: information without model leaves the result empty whatever
    // the base is. Only after that does an inconsistent base count, and there the two kinds
    // differ: an update stays empty, a revision falls back on the information.
    if (!out.informationConsistent)
        fprintf(f, "c The new information (the integrity constraint) has no model: the result has none\n");
    else if (!out.baseConsistent && op.kind == ChangeKind::Update)
        fprintf(f, "c The base has no model: its update has none\n");
    else if (!out.baseConsistent)
        fprintf(f, "c The base has no model: its revision is the new information\n");
    if (!verbose) return;
    std::string what;
    // With both counts known the line reads like "4 minimal differences, 2 models of the base"; a
    // count below zero is left out.
    if (out.minimalDifferences >= 0) what += std::to_string(out.minimalDifferences) + " minimal differences";
    if (out.baseModels >= 0)
        what += (what.empty() ? "" : ", ") + std::to_string(out.baseModels) + " models of the base";
    fprintf(f, "c enumerated: %s\n", what.empty() ? "nothing" : what.c_str());
    fflush(f);
}

// Reads the instance, checks its shape and hands it to changeRead, which does the rest for an
// instance already in memory. The vectors live here until changeRead returns, as the scope and the
// change input built there point into them.
void runChange(const ChangeRequest& request) {
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes instanceNotes;
    Stopwatch readClock;
    readInstance(request.input.c_str(), request.format, sources, weightSource, weightVariable, instanceNotes);
    if (request.afterRead != nullptr) request.afterRead();
    printInstanceStatistics(request.input, sources, weightSource, weightVariable, instanceNotes,
                            request.options.report);
    // Entered before the source count is checked, so the report already names the operator when
    // the run is refused on the next line.
    if (request.options.report != nullptr) reportChange(*request.options.report, *request.op, nullptr);
    // sources[0] is the integrity constraint, hence the minus one: a list of two sets is the
    // constraint and the base.
    requireOneSource(*request.op, (int)sources.size() - 1);
    size_t nbClauses = 0;
    for (const ClauseSet& db : sources) nbClauses += db.size();
    stageDone(request.options, "read", (int)weightVariable.size() - 1, nbClauses, readClock.seconds());
    changeRead(request, sources, weightSource, weightVariable, instanceNotes);
}

// The size is tested first, so sources[1] is read only when it exists, and no consistency check is
// spent on an instance with another number of sources.
bool mergesAsRevision(const std::vector<ClauseSet>& sources) {
    return sources.size() == 2 && hasModel(sources[0]) && hasModel(sources[1]);
}

// Needs the constraint in sources[0] and the base in sources[1], and a weightSource with its slot
// 0: these are read without a check here. Steps run in a fixed order: scope and questions, change,
// CNF, then the answers, several of which are given the CNF's name.
void changeRead(const ChangeRequest& request, const std::vector<ClauseSet>& sources,
                const std::vector<int>& weightSource, const std::vector<int>& weightVariable,
                const InstanceNotes& instanceNotes) {
    const RunOptions& options = request.options;
    const ChangeOperator& op = *request.op;
    FILE* out = progressStream();
    // Slot 0 of the weights is unused, so five entries mean four variables.
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    const int atoms = atomCount(instanceNotes, N);
    Report* report = options.report;

    if (request.questions.any() && !request.questions.table.empty())
        fprintf(out, "c No distance table: the base or the new information has no model, nothing was merged\n");
    QuestionScope scope;
    scope.atoms = atoms;
    scope.variables = N;
    if (!instanceNotes.names.empty()) {
        // Indexed by atom, slot 0 unused; an atom without a name keeps an empty string. Names of
        // variables above atoms are skipped, as they would fall outside the vector. When the
        // instance names nothing, the vector stays empty.
        scope.atomNames.assign((size_t)atoms + 1, "");
        for (const auto& [v, name] : instanceNotes.names)
            if (v <= atoms) scope.atomNames[(size_t)v] = name;
    }
    scope.sourceNames = instanceNotes.sourceNames;
    // Drops the constraint's slot, so index 0 of the scope's weights is the base.
    scope.sourceWeights.assign(weightSource.begin() + 1, weightSource.end());
    scope.constraint = &sources[0];
    if (!instanceNotes.formulas.empty()) scope.constraintFormulas = &instanceNotes.formulas[0];
    const QuestionOptions& q = request.questions;
    Interpretation explained;
    // The questions are resolved against the scope, so its names, sources and constraint have to
    // be filled in before this point.
    if (q.explain) explained = interpretationOf(q.explainAtoms, scope);
    Formula entails, consistent;
    if (q.entails) entails = questionFormula("-entails", q.entailsFormula, scope);
    if (q.consistent) consistent = questionFormula("-consistent", q.consistentFormula, scope);

    ChangeInput in;
    // The constraint plays the part of the new information. The input holds pointers, not copies.
    in.base = &sources[1];
    in.information = &sources[0];
    in.weightVariable = &weightVariable;
    in.atoms = atoms;
    in.variables = N;
    in.limit = options.enumerationLimit;
    Stopwatch changeClock;
    // Dalal merges only a consistent base with consistent information; the
    // rest is the same as fullmeet's.
    const ChangeOutcome outcome =
        changeBase(op.mergesAsSum ? *findChangeOperator(ChangeKind::Revision, "fullmeet") : op, in);
    // Reports the variables the change added: 12 in the outcome with N = 5 gives 7.
    stageDone(options, "change", outcome.variables - N, outcome.clauses.size(), changeClock.seconds());
    // Given op and not the fullmeet operator that may have done the work, so that messages and
    // report name what was asked for.
    printOutcome(op, outcome, options.verbose);
    if (report != nullptr) reportChange(*report, op, &outcome);

    // The result, whole or not at all: an enumeration stopped by its limit
    // ended the run before this point.
    const std::string cnf = OutputNames(request.outputBase).cnf;
    // The projection printed with the option show covers 1 to atoms, which leaves out the
    // variables added by the change.
    ProblemWriter(options, atoms).writeCnf(cnf, outcome.variables, outcome.clauses);
    if (report != nullptr) {
        report->file("cnf", cnf);
        report->result(outcome.variables, outcome.clauses.size());
    }
    // Runs once the CNF stands under its final name and before any listing or answer.
    if (request.afterChange) request.afterChange(scope, op, in, outcome);
    fprintf(out, "c Compilation result in %s\n", cnf.c_str());
    fprintf(out, "c Compilation time: %12.2f\n", processUserTime() - request.startTime);

    // A negative value means no listing was asked for; 0 still goes through.
    if (options.models >= 0) {
        ModelNotes notes;
        notes.sourceWeights = scope.sourceWeights;
        notes.names = scope.atomNames;
        notes.declaredVariables = instanceNotes.declaredVariables;
        // Dalal's count reads as its merging's does.
        if (!op.mergesAsSum) notes.counted = op.kind == ChangeKind::Revision ? "revised models" : "updated models";
        Stopwatch clock;
        const long long count = printMergedModels(cnf, atoms, options.models, notes, report);
        listingDone(options, count, clock.seconds());
    }
    if (q.explain) {
        // Works from the input and outcome in memory, unlike the formula answers and the base
        // formula, which start from the written CNF.
        const ChangeExplanation v = explainChange(op, in, outcome, explained, scope);
        printChangeVerdict(op, q.explainAtoms, explained, v, scope, report);
    }
    if (q.entails || q.consistent) answerFormulas(op, q, entails, consistent, cnf, scope, report);
    if (q.formula) {
        ProjectedBase base(cnf, atoms);
        const BaseFormula f = baseFormula(base);
        printBaseFormula(f, scope);
        if (report != nullptr) reportBaseFormula(*report, f, scope);
    }
}

}  // namespace Minisat
