// The stages of a merging run in their order; the words were checked by the
// caller, so anything but the distance tested here is the other one, and
// the operator and the within-source aggregation are in their tables.
#include "core/merging/MergingRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/answering/MergedModels.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/Questions.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingRemoved.h"
#include "core/encoding/MergingTmp.h"
#include "core/encoding/MergingWithin.h"
#include "core/merging/ChangeRun.h"
#include "core/reading/Dimacs.h"
#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

double processUserTime() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec / 1000000;
}

// The merged models of the result CNF "<outputBase>.cnf".  Without a solver
// there is none: most aggregators write no CNF (`wcnfOnly`), those of a
// series of problems an unoptimised CNF, whose models are not the merged
// base.
static void listModels(const RunOptions& options, const std::string& outputBase, int N, bool solver, bool wcnfOnly,
                       const ModelNotes& notes) {
    if (!solver && wcnfOnly) {
        fprintf(progressStream(), "c No result CNF to enumerate: -models needs -path\n");
    } else if (!solver) {
        fprintf(progressStream(), "c No merged base to enumerate: the result CNF is not optimised without -path\n");
    } else {
        Stopwatch clock;
        const long long count =
            printMergedModels(OutputNames(outputBase).cnf, N, options.models, notes, options.report);
        listingDone(options, count, clock.seconds());
    }
}

// What the listing shows beside each model: the aggregate, the names of the
// atoms 1..N and of the sources (the distances read from the frame's bit
// vectors are added once the frame has run).
static ModelNotes modelNotes(const std::vector<int>& weightSource, const Operator& op, const OperatorSettings& settings,
                             const InstanceNotes& instance, int N) {
    ModelNotes notes;
    notes.sourceWeights.assign(weightSource.begin() + 1, weightSource.end());
    notes.op = &op;
    notes.settings = settings;
    notes.declaredVariables = instance.declaredVariables;
    if (!instance.names.empty()) {
        notes.names.assign((size_t)N + 1, "");
        for (const auto& [v, name] : instance.names)
            if (v <= N) notes.names[(size_t)v] = name;
    }
    notes.sourceNames = instance.sourceNames;
    return notes;
}

// The instance as the questions see it: the atoms 1..A (of N variables)
// with the names and source names of the listing, and a profile's formulas.
static QuestionScope questionScope(const std::vector<ClauseSet>& sources, const std::vector<int>& weightSource,
                                   const Operator& op, const OperatorSettings& settings, const ModelNotes& notes,
                                   const InstanceNotes& instance, int atoms, int variables) {
    QuestionScope scope;
    scope.atoms = atoms;
    scope.variables = variables;
    scope.atomNames = notes.names;
    scope.sourceNames = notes.sourceNames;
    if (!instance.formulas.empty()) scope.constraintFormulas = &instance.formulas[0];
    if (!instance.formulas.empty()) scope.formulas = &instance.formulas;
    scope.sourceClauses = &sources;
    scope.sourceWeights.assign(weightSource.begin() + 1, weightSource.end());
    scope.op = &op;
    scope.settings = settings;
    scope.constraint = &sources[0];
    return scope;
}

size_t printInstanceStatistics(const std::string& input, const std::vector<ClauseSet>& sources,
                               const std::vector<int>& weightSource, const std::vector<int>& weightVariable,
                               const InstanceNotes& instanceNotes, Report* report) {
    FILE* out = progressStream();
    size_t nbClauses = 0;
    for (const ClauseSet& db : sources) nbClauses += db.size();
    fprintf(out, "c                          [ Problem Statistics ]\n");
    fprintf(out, "c Number of variables:  %12d\n", std::max((int)weightVariable.size() - 1, 0));
    fprintf(out, "c Number of clauses: %12d\n", (int)nbClauses);
    fprintf(out, "c Number of bases: %d\n", (int)sources.size() - 1);
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    const int atoms = atomCount(instanceNotes, N);
    if (instanceNotes.atoms >= 0) fprintf(out, "c Number of atoms:      %12d\n", atoms);
    if (report != nullptr) {
        report->instance(input, sources, weightSource, weightVariable, instanceNotes.declaredVariables,
                         instanceNotes.names);
        if (instanceNotes.atoms >= 0) report->profile(atoms, N - atoms, instanceNotes.sourceNames);
    }
    return nbClauses;
}

void runMerging(const MergingRequest& request) {
    const RunOptions& options = request.options;
    // Removed-set merging aggregates the counts of falsified items by an
    // operator of the table (none for inclusion: sum stands for the scope).
    const RemovedEntry* removed = request.removed.empty() ? nullptr : findRemoved(request.removed);
    if (removed == nullptr && !request.removed.empty())
        fatal(stderr, ExitStatus::Usage, "c INTERNAL ERROR! Unchecked word: -removed %s\n", request.removed.c_str());
    const std::string aggregation = removed == nullptr                ? request.aggregation
                                    : removed->aggregation != nullptr ? removed->aggregation
                                                                      : "sum";
    const Operator* op = findOperator(aggregation);
    const WithinEntry* within = request.within.empty() || removed != nullptr ? nullptr : findWithin(request.within);
    if (op == nullptr || (within == nullptr && !request.within.empty() && removed == nullptr))
        fatal(stderr, ExitStatus::Usage, "c INTERNAL ERROR! Unchecked words: -a %s -within %s\n",
              request.aggregation.c_str(), request.within.c_str());

    Stopwatch readClock;
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes instanceNotes;
    readInstance(request.input.c_str(), request.format, sources, weightSource, weightVariable, instanceNotes);

    if (request.afterRead != nullptr) request.afterRead();
    // The options that depend on the source weights (-quota, -owa), a usage
    // error before anything is built.
    if (op->refuseWeights != nullptr) {
        const std::string refusal =
            op->refuseWeights(std::vector<int>(weightSource.begin() + 1, weightSource.end()), request.settings);
        if (!refusal.empty()) usageFailure("%s\n", refusal.c_str());
    }

    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    const size_t nbClauses =
        printInstanceStatistics(request.input, sources, weightSource, weightVariable, instanceNotes, options.report);
    // The merged base is over the atoms: every variable of a DIMACS
    // instance, the first ones of a profile (its auxiliaries follow them).
    const int atoms = atomCount(instanceNotes, N);
    FILE* out = progressStream();
    if (request.change != nullptr && options.report != nullptr) reportChange(*options.report, *request.change, nullptr);
    if (request.change != nullptr) requireOneSource(*request.change, (int)sources.size() - 1);
    stageDone(options, "read", N, nbClauses, readClock.seconds());
    if (request.change != nullptr && !mergesAsRevision(sources)) {
        ChangeRequest change;
        change.input = request.input;
        change.outputBase = request.outputBase;
        change.op = request.change;
        change.options = options;
        change.questions = request.questions;
        change.startTime = request.startTime;
        change.afterChange = request.afterChange;
        changeRead(change, sources, weightSource, weightVariable, instanceNotes);
        return;
    }
    // The notes are those of the listing; the names they hold serve the questions too.
    ModelNotes notes = modelNotes(weightSource, *op, request.settings, instanceNotes, atoms);
    QuestionScope scope = questionScope(sources, weightSource, *op, request.settings, notes, instanceNotes, atoms, N);
    if (removed != nullptr) {
        // The counts are aggregated with every weight 1 for card; inclusion
        // has no aggregate to show.
        if (removed->unweighted) notes.sourceWeights.assign(notes.sourceWeights.size(), 1);
        if (removed->aggregation == nullptr) notes.op = nullptr;
        notes.aggregateName = removed->name;
        scope.sourceWeights = notes.sourceWeights;
        scope.removed = removed;
    }
    const PreparedQuestions questions = prepareQuestions(request.questions, scope);

    const char* solver = request.solver.empty() ? nullptr : request.solver.c_str();
    std::unique_ptr<Distance> d;
    if (request.distance == "hamming")
        d.reset(new DistanceSum());
    else
        d.reset(new DistanceMax());
    AggregatorRequest built;
    built.options = options;
    built.atoms = atoms;
    built.settings = request.settings;
    std::unique_ptr<Agregator> a;
    if (removed == nullptr || removed->aggregation != nullptr) a = op->build(built);
    if (a) a->setSourceNames(instanceNotes.sourceNames);

    // -within: the DA² frame; the items of a source are its formula lines in
    // a profile, its clauses in a DIMACS instance.
    std::unique_ptr<MergingOperator> merging;
    if (removed != nullptr) {
        const ItemLayout layout = instanceNotes.atoms >= 0 ? formulaItems(instanceNotes) : ItemLayout();
        merging.reset(new MergingRemoved(request.outputBase, sources, weightSource, weightVariable, solver, *removed,
                                         a.get(), options, layout, removedItemKeys(sources, layout, instanceNotes)));
    } else if (within == nullptr)
        merging.reset(new MergingTmp(request.outputBase, sources, weightSource, weightVariable, solver, d.get(),
                                     a.get(), options));
    else
        merging.reset(new MergingWithin(request.outputBase, sources, weightSource, weightVariable, solver, d.get(),
                                        within->kind, a.get(), options,
                                        instanceNotes.atoms >= 0 ? formulaItems(instanceNotes) : ItemLayout()));
    merging->run();
    fprintf(out, "c Compilation time: %12.2f\n", processUserTime() - request.startTime);
    // Removed-set merging by inclusion needs no solver for its result.
    const bool result = solver != nullptr || (removed != nullptr && removed->aggregation == nullptr);
    if (options.models >= 0) {
        ModelNotes listed = notes;
        listed.distanceBits = merging->distanceBits();
        listed.stop = request.stopListing;
        listModels(options, request.outputBase, atoms, result, !op->cnfWithoutSolver, listed);
    }
    if (request.afterRun) request.afterRun(scope, *merging);
    answerQuestions(questions, scope, *merging, OutputNames(request.outputBase).cnf, result, options.report);
}

}  // namespace Minisat
