// The answers as JSON values: interpretations by their literals and, when
// the input names atoms, their names; aggregates as a number, or a sorted
// vector written out in full (null past Report::maxVectorLength entries).
#include "core/answering/ReportAnswers.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/answering/Aggregate.h"
#include "core/answering/DistanceTable.h"
#include "core/answering/Entailment.h"
#include "core/answering/Explain.h"
#include "core/answering/MergedModels.h"
#include "core/answering/QuestionScope.h"
#include "core/run/Report.h"

namespace Minisat {

using nlohmann::json;

// Declared ahead because reportModel uses it before its definition.
static json aggregateOf(const Aggregate& a);

// All four keys are written each time, null where there is nothing to say. The distances depend on
// `aggregate`: when it is null they stay null too, whatever the vector holds.
void reportModel(Report& report, const std::vector<int>& literals, const std::vector<std::string>* names,
                 const std::vector<long long>& distances, const Aggregate* aggregate) {
    json m = {{"literals", literals}, {"names", nullptr}, {"distances", nullptr}, {"aggregate", nullptr}};
    if (names != nullptr) m["names"] = *names;
    if (aggregate != nullptr) {
        m["distances"] = distances;
        m["aggregate"] = aggregateOf(*aggregate);
    }
    report.model(std::move(m));
}

// An interpretation of the atoms: its literals, and its names when the
// input names atoms.
static json literalsOf(const std::vector<bool>& i) {
    json literals = json::array();
    // Position v is atom v+1, negative when false: the values true, false, true give 1, -2, 3.
    for (size_t v = 0; v < i.size(); ++v) literals.push_back(i[v] ? (int)v + 1 : -(int)v - 1);
    return literals;
}

static json namesOf(const std::vector<bool>& i, const QuestionScope& scope) {
    // Null says that the input names no atoms at all. Once some are named, an unnamed atom appears
    // in the list as its number, through scope.literal.
    if (!scope.named()) return nullptr;
    json names = json::array();
    for (size_t v = 0; v < i.size(); ++v) names.push_back(scope.literal(i[v] ? (int)v + 1 : -(int)v - 1));
    return names;
}

static json aggregateOf(const Aggregate& a) {
    if (!a.lexicographic) return a.value;
    std::vector<int64_t> v;
    // The vector is written in full or not at all, so a reader never takes a shortened one for the
    // whole.
    if (!a.expanded(Report::maxVectorLength, v)) return nullptr;
    return v;
}

void reportTable(Report& report, const DistanceTable& t, const QuestionScope& scope) {
    json sources = json::array();
    for (int k = 1; k <= scope.sources(); ++k) sources.push_back(scope.source(k));
    json j = {{"format", t.format}, {"limit", t.limit},   {"model_count", nullptr}, {"complete", t.complete},
              {"marked", t.marked}, {"sources", sources}, {"rows", nullptr}};
    if (!t.count.empty()) j["model_count"] = t.count;
    // An incomplete table keeps null rows, which sets it apart from a complete table without
    // models, whose rows are an empty array.
    if (t.complete) {
        j["rows"] = json::array();
        for (const DistanceTable::Row& row : t.rows) {
            json r = {{"literals", literalsOf(row.interpretation)},
                      {"names", namesOf(row.interpretation, scope)},
                      {"distances", row.distances},
                      {"aggregate", aggregateOf(row.aggregate)},
                      {"merged", nullptr}};
            // Null means that the merged models were not marked, which differs from false, a row
            // known to lie outside the merged base.
            if (t.marked) r["merged"] = row.merged;
            j["rows"].push_back(std::move(r));
        }
    }
    report.answer("table", std::move(j));
}

void reportExplanation(Report& report, const Explanation& e, const QuestionScope& scope) {
    // Made an array explicitly because a default json value is null: with nothing violated the
    // report shows an empty list.
    json violated = json::array();
    // A positive clause number selects the form with literals; otherwise the entry carries the
    // line and text of a formula.
    for (const Explanation::Violation& v : e.violated)
        if (v.clause > 0)
            violated.push_back({{"clause", v.clause}, {"literals", v.literals}});
        else
            violated.push_back({{"line", v.line}, {"formula", v.formula}});
    json j = {{"atoms", e.text},
              {"literals", literalsOf(e.interpretation)},
              {"names", namesOf(e.interpretation, scope)},
              {"satisfies_constraint", e.satisfiesConstraint},
              {"violated", violated},
              {"distances", nullptr},
              {"aggregate", nullptr},
              {"optimum", nullptr},
              {"merged", nullptr},
              {"difference", nullptr},
              {"loses_at", nullptr}};
    if (!e.sourceWithoutModel) {
        j["distances"] = e.distances;
        j["aggregate"] = aggregateOf(e.aggregate);
    }
    if (e.hasOptimum) j["optimum"] = aggregateOf(e.optimum);
    if (e.optimised) j["merged"] = e.merged;
    // A loss is a comparison of two aggregates, so it needs an optimum and an aggregate of this
    // interpretation, and it is given only for an interpretation that meets the constraint and
    // still is not merged. One key is filled: the position for a lexicographic aggregate, the
    // difference for a number. The other stays null.
    if (e.optimised && !e.merged && e.satisfiesConstraint && e.hasOptimum && !e.sourceWithoutModel) {
        const Aggregate::Loss loss = e.aggregate.lossTo(e.optimum);
        if (e.aggregate.lexicographic)
            j["loses_at"] = loss.position;
        else
            j["difference"] = loss.difference;
    }
    // Unlike the keys above, which are null when they do not apply, these three are absent unless
    // explainRemoved has filled `e`.
    if (e.removedTerms) {
        // Removed-set merging: the falsified items and their minimality.
        json items = json::array();
        for (const Explanation::Item& it : e.falsified)
            if (it.line > 0)
                items.push_back({{"source", it.source}, {"item", it.item}, {"line", it.line}, {"formula", it.formula}});
            else
                items.push_back({{"source", it.source}, {"item", it.item}, {"literals", it.literals}});
        j["falsified"] = items;
        // explainRemoved returns before its minimality test when the constraint is violated, so
        // removedSet is undecided then and null is written instead of a false that would read as
        // an answer.
        j["removed_set"] = e.satisfiesConstraint ? json(e.removedSet) : json(nullptr);
        j["smaller"] = nullptr;
        if (e.hasSmaller) j["smaller"] = {{"literals", literalsOf(e.smaller)}, {"names", namesOf(e.smaller, scope)}};
    }
    report.answer("explain", std::move(j));
}

// `key` names the entry in the report, so entailment and consistency share this form. A null
// "holds" means the answer is not known, as opposed to false. The model depends on its own flag
// and can be null beside a known answer.
void reportQuestion(Report& report, const char* key, const std::string& formula, const FormulaAnswer& answer,
                    const QuestionScope& scope) {
    json j = {{"formula", formula}, {"holds", nullptr}, {"model", nullptr}};
    if (answer.known) j["holds"] = answer.holds;
    if (answer.hasModel) j["model"] = {{"literals", literalsOf(answer.model)}, {"names", namesOf(answer.model, scope)}};
    report.answer(key, std::move(j));
}

}  // namespace Minisat
