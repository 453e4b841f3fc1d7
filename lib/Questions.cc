// The questions of a Result: each runs as a library call (errors thrown,
// nothing printed), answered by the core's table, explanation and formula
// answers, and turned into the public structures.
#include <cstdint>

#include "core/answering/DistanceTable.h"
#include "core/answering/Entailment.h"
#include "core/answering/Explain.h"
#include "core/answering/RemovedExplain.h"
#include "core/encoding/MergingRemoved.h"
#include "lib/CallGuard.h"
#include "lib/RunQuestions.h"
#include "vantrel/vantrel.h"

namespace vantrel {

// The scope's clauses are skipped in the frame: they are the constraint's.
RunQuestions::RunQuestions(const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame, std::string cnf,
                           bool optimisedResult)
    : kept(scope),
      sourceDistances(new Minisat::SourceDistances(frame.hardClauses(), scope.constraint->size(), frame.distancesEnd(),
                                                   frame.distanceBits())),
      cnfFile(std::move(cnf)),
      optimised(optimisedResult) {
    // This runs before keepRemoved because it sets the kept source clauses and formulas to null,
    // and keepRemoved then points them at copies where they are needed. In the other order, the
    // pointers of a removed-set merging would be lost.
    keepConstraint(scope);
    keepRemoved(scope, frame);
}

// A revision or an update leaves sourceDistances null, so distances() refuses its questions, and
// counts as optimised, so result() and projected() read the CNF. The operator is held by address
// and must outlive this object. The weights are copied, which requires in.weightVariable to be
// non-null.
RunQuestions::RunQuestions(const Minisat::QuestionScope& scope, std::string cnf, const Minisat::ChangeOperator& op,
                           const Minisat::ChangeInput& in, const Minisat::ChangeOutcome& out)
    : kept(scope),
      cnfFile(std::move(cnf)),
      optimised(true),
      changeOp(&op),
      changeWeights(*in.weightVariable),
      changeIn(in) {
    keepConstraint(scope);
    for (Minisat::ClauseSet::Clause c : *in.base) changeBase.add(0, c.begin(), (size_t)c.size());
    for (Minisat::ClauseSet::Clause c : *in.information) changeInformation.add(0, c.begin(), (size_t)c.size());
    // changeIn began as a copy of the caller's input, so its pointers still lead into the run.
    // They are turned to this object's own copies here, and those stay in place because the class
    // cannot be copied.
    changeIn.base = &changeBase;
    changeIn.information = &changeInformation;
    changeIn.weightVariable = &changeWeights;
    // The outcome but its clauses (the result CNF holds them).
    changeOut.variables = out.variables;
    // The outcome is taken over field by field, so a further field that the explanation comes to
    // read must be added here too, or it keeps its default.
    changeOut.baseConsistent = out.baseConsistent;
    changeOut.informationConsistent = out.informationConsistent;
    changeOut.bothConsistent = out.bothConsistent;
    changeOut.minimalDifferences = out.minimalDifferences;
    changeOut.baseModels = out.baseModels;
    changeOut.differences = out.differences;
    changeOut.models = out.models;
    changeOut.leastDistances = out.leastDistances;
}

// Dereferences changeOp, which is null for a merging: callers test change() first, as
// Result::explain does.
Minisat::ChangeExplanation RunQuestions::explainChange(const Minisat::Interpretation& i) const {
    return Minisat::explainChange(*changeOp, changeIn, changeOut, i, kept);
}

// Moves the constraint into members and redirects the pointers in kept to them, so that later
// questions don't read it from the run. Null constraint formulas are left null.
void RunQuestions::keepConstraint(const Minisat::QuestionScope& scope) {
    for (Minisat::ClauseSet::Clause c : *scope.constraint) constraint.add(0, c.begin(), (size_t)c.size());
    kept.constraint = &constraint;
    if (scope.constraintFormulas != nullptr) {
        formulas = *scope.constraintFormulas;
        kept.constraintFormulas = &formulas;
    }
    // The instance's clauses and formulas go with the run: copied for
    // removed-set merging, whose explanation reads them.
    kept.sourceClauses = nullptr;
    kept.formulas = nullptr;
}

// Copies only when the scope has removed-set terms and source clauses and the frame really is a
// MergingRemoved. Otherwise the source pointers stay null, which explainRemoved takes as nothing
// to add.
void RunQuestions::keepRemoved(const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame) {
    const auto* removed = dynamic_cast<const Minisat::MergingRemoved*>(&frame);
    if (scope.removed == nullptr || removed == nullptr || scope.sourceClauses == nullptr) return;
    // The copy stops at distancesEnd, so the frame's later clauses are left out. The mark that
    // explainRemoved passes on is therefore that of this shortened set.
    for (auto it = frame.hardClauses().begin(), stop = frame.hardClauses().from(frame.distancesEnd()); it != stop; ++it)
        removedFrame.add(0, (*it).begin(), (size_t)(*it).size());
    itemIndicators = removed->itemIndicatorsBySource();
    // Each source gets its own entry even when it has no clauses, so position k in the copy is
    // still source k.
    for (const Minisat::ClauseSet& source : *scope.sourceClauses) {
        sourceClauses.emplace_back();
        for (Minisat::ClauseSet::Clause c : source) sourceClauses.back().add(0, c.begin(), (size_t)c.size());
    }
    kept.sourceClauses = &sourceClauses;
    if (scope.formulas != nullptr) {
        sourceFormulas = *scope.formulas;
        kept.formulas = &sourceFormulas;
    }
}

void RunQuestions::explainRemoved(Minisat::Explanation& e) const {
    if (kept.removed == nullptr || kept.sourceClauses == nullptr) return;
    Minisat::explainRemoved(e, kept, removedFrame, removedFrame.mark(), itemIndicators);
}

// The reference stays owned by this object. The question's name completes the error message, so
// with "table" it ends in "no table".
Minisat::SourceDistances& RunQuestions::distances(const char* question) {
    if (sourceDistances == nullptr)
        throw UsageError(std::string("c A revised or updated base has no distances to its sources: no ") + question);
    return *sourceDistances;
}

// The CNF is read at the first call and the models are reused afterwards. Without a solver run the
// answer is null, so callers must allow for that.
Minisat::ResultModels* RunQuestions::result() {
    if (optimised && merged == nullptr) merged.reset(new Minisat::ResultModels(cnfFile, kept.atoms));
    return merged.get();
}

// Built on first use like result(), but kept apart from it: asking for both reads the CNF file
// into two separate objects.
Minisat::ProjectedBase* RunQuestions::projected() {
    if (optimised && projection == nullptr) projection.reset(new Minisat::ProjectedBase(cnfFile, kept.atoms));
    return projection.get();
}

// A plain aggregate gives a list of one, so the value 7 becomes {7}. A lexicographic one is
// expanded under the limit 2^20 = 1048576.
static std::vector<long long> aggregateValues(const Minisat::Aggregate& a) {
    if (!a.lexicographic) return {(long long)a.value};
    // int64_t and long long can be distinct types of the same width, so the values are expanded
    // into one vector and converted into the other.
    std::vector<int64_t> v;
    a.expanded(int64_t(1) << 20, v);  // as long as the report writes it
    return std::vector<long long>(v.begin(), v.end());
}

// Index v stands for atom v + 1, since literal 0 could carry no sign. The interpretation true,
// false, true gives 1, -2, 3.
static std::vector<int> literalsOf(const Minisat::Interpretation& i) {
    std::vector<int> l;
    for (size_t v = 0; v < i.size(); ++v) l.push_back(i[v] ? (int)v + 1 : -(int)v - 1);
    return l;
}

// Names only the atoms set to true, with the same shift by one: true, false, true names atoms 1
// and 3. An interpretation with all atoms false gives an empty list.
static std::vector<std::string> trueAtoms(const Minisat::Interpretation& i, const Minisat::QuestionScope& scope) {
    std::vector<std::string> atoms;
    for (size_t v = 0; v < i.size(); ++v)
        if (i[v]) atoms.push_back(scope.atom((int)v + 1));
    return atoms;
}

// Result's const methods get a non-const reference through the shared pointer, which lets a
// question build the merged base on first use.
static RunQuestions& askable(const std::shared_ptr<RunQuestions>& q) {
    if (q == nullptr) throw UsageError("c This result keeps nothing to answer questions with");
    return *q;
}

// The limit and the aggregate are checked before the distances are fetched or a row is built, so a
// refused call does no solving. A limit of 0 is refused, 1 is the least accepted.
DistanceTable Result::table(long long limit) const {
    RunQuestions& q = askable(questions);
    if (limit < 1) throw UsageError("c The table limit must be at least 1, not " + std::to_string(limit));
    if (q.scope().removed != nullptr && q.scope().removed->aggregation == nullptr)
        throw UsageError(std::string("c The table takes an aggregate: removed ") + q.scope().removed->name +
                         " has none");
    // For a revision or an update this throws, so such a result never gets as far as building a
    // table.
    Minisat::SourceDistances& distances = q.distances("table");
    DistanceTable t;
    guardedCall(nullptr, nullptr, [&] {
        const Minisat::QuestionScope& scope = q.scope();
        const Minisat::DistanceTable built = Minisat::buildDistanceTable(scope, "text", limit, distances, q.result());
        t.complete = built.complete;
        t.marked = built.marked;
        t.modelCount = built.count;
        t.sourceWithoutModel = built.sourceWithoutModel;
        for (const Minisat::DistanceTable::Row& row : built.rows) {
            TableRow r;
            r.literals = literalsOf(row.interpretation);
            r.atoms = trueAtoms(row.interpretation, scope);
            r.distances.assign(row.distances.begin(), row.distances.end());
            r.aggregate = aggregateValues(row.aggregate);
            r.merged = row.merged;
            t.rows.push_back(std::move(r));
        }
    });
    return t;
}

// A change is explained by its own operator and returns early, because distances() would throw for
// it. The fields that belong to the other path keep their defaults, and x.change tells the caller
// which path was taken.
Explanation Result::explain(const std::string& atoms) const {
    RunQuestions& q = askable(questions);
    Explanation x;
    if (q.change() != nullptr) {
        guardedCall(nullptr, nullptr, [&] {
            const Minisat::QuestionScope& scope = q.scope();
            const Minisat::Interpretation i = Minisat::interpretationOf(atoms, scope);
            const Minisat::ChangeExplanation v = q.explainChange(i);
            auto named = [&scope](const std::vector<int>& set) {
                std::vector<std::string> names;
                for (int a : set) names.push_back(scope.atom(a));
                return names;
            };
            x.literals = literalsOf(i);
            x.atoms = trueAtoms(i, scope);
            x.change = true;
            x.changeOperator = q.change()->name;
            x.inResult = v.inResult;
            x.verdict = v.reason;
            x.changeDifference = named(v.difference);
            x.changeMinimal = named(v.minimal);
            x.baseModel = named(v.baseModel);
            x.hasBaseModel = v.hasBaseModel;
            x.hasDifference = v.hasDifference;
            x.changeDistance = v.distance;
            x.leastDistance = v.leastDistance;
        });
        return x;
    }
    Minisat::SourceDistances& distances = q.distances("explanation");
    guardedCall(nullptr, nullptr, [&] {
        const Minisat::QuestionScope& scope = q.scope();
        const Minisat::Interpretation i = Minisat::interpretationOf(atoms, scope);
        Minisat::Explanation e = Minisat::explain(atoms, i, scope, distances, q.result());
        // Must follow explain, which creates e, and precede the reading of the falsified items,
        // the removed set and the smaller set below, which this call fills in.
        q.explainRemoved(e);
        x.literals = literalsOf(e.interpretation);
        x.atoms = trueAtoms(e.interpretation, scope);
        x.satisfiesConstraint = e.satisfiesConstraint;
        for (const Minisat::Explanation::Violation& v : e.violated) {
            // Clause number 0 marks a violation reported by its formula's text. With any other
            // number the clause's literals are written out, separated by single blanks.
            if (v.clause == 0) {
                x.violated.push_back(v.formula);
                continue;
            }
            std::string lits;
            for (int l : v.literals) lits += (lits.empty() ? "" : " ") + scope.literal(l);
            x.violated.push_back(lits);
        }
        x.sourceWithoutModel = e.sourceWithoutModel;
        x.distances.assign(e.distances.begin(), e.distances.end());
        // With a source that has no model the aggregate is left empty, so callers should look at
        // sourceWithoutModel first.
        if (!e.sourceWithoutModel) x.aggregate = aggregateValues(e.aggregate);
        x.optimised = e.optimised;
        x.hasOptimum = e.hasOptimum;
        if (e.hasOptimum) {
            x.optimum = aggregateValues(e.optimum);
            // The loss is measured from this interpretation's aggregate to the optimum, so it is
            // computed only when there is an optimum.
            const Minisat::Aggregate::Loss loss = e.aggregate.lossTo(e.optimum);
            x.difference = loss.difference;
            x.lossPosition = loss.position;
            x.lossMine = loss.mine;
            x.lossTheirs = loss.theirs;
        }
        x.merged = e.merged;
        x.removed = e.removedTerms;
        for (const Minisat::Explanation::Item& it : e.falsified) {
            std::string text = it.formula;
            if (it.line == 0)
                for (int l : it.literals) text += (text.empty() ? "" : " ") + scope.literal(l);
            x.falsified.push_back({scope.source(it.source), text});
        }
        x.removedSet = e.removedSet;
        if (e.hasSmaller) x.smaller = trueAtoms(e.smaller, scope);
        x.hasSmaller = e.hasSmaller;
        // This leaves only the lambda: x is still returned with everything set so far, and the
        // quota and sorted-distance terms keep their defaults.
        if (e.sourceWithoutModel || e.removedTerms) return;
        const Minisat::OperatorTerms terms = Minisat::operatorTerms(e, scope);
        x.quotaTerms = terms.quota;
        for (int k : terms.satisfiedSources) x.satisfiedSources.push_back(scope.source(k));
        x.satisfiedWeight = terms.satisfiedWeight;
        x.quota = terms.quotaValue;
        x.quotaMet = terms.quotaMet;
        x.owaTerms = terms.owa;
        x.sortedDistances.assign(terms.sortedDistances.begin(), terms.sortedDistances.end());
        x.placeWeights = terms.placeWeights;
    });
    return x;
}

// Both formula questions share this path. The option tells questionFormula which question is
// asked, while the flag selects the check, so the two arguments must agree.
static FormulaAnswer answer(const std::shared_ptr<RunQuestions>& questions, const char* option,
                            const std::string& formula, bool entails) {
    RunQuestions& q = askable(questions);
    FormulaAnswer a;
    guardedCall(nullptr, nullptr, [&] {
        const Minisat::QuestionScope& scope = q.scope();
        const Minisat::Formula f = Minisat::questionFormula(option, formula, scope);
        Minisat::ResultModels* result = q.result();
        // Without a merged base the answer goes back with its defaults. The formula has already
        // been read by then, so it goes through questionFormula in this case too.
        if (result == nullptr) return;
        const Minisat::FormulaAnswer found =
            entails ? Minisat::entailedBy(f, *result) : Minisat::consistentWith(f, *result);
        a.known = found.known;
        a.holds = found.holds;
        a.hasWitness = found.hasModel;
        if (!found.hasModel) return;
        a.witness.literals = literalsOf(found.model);
        // The names are built from the literals in the same order, so entry k of one list matches
        // entry k of the other.
        for (int l : a.witness.literals) a.witness.names.push_back(scope.literal(l));
    });
    return a;
}

FormulaAnswer Result::entails(const std::string& formula) const { return answer(questions, "-entails", formula, true); }

FormulaAnswer Result::consistent(const std::string& formula) const {
    return answer(questions, "-consistent", formula, false);
}

}  // namespace vantrel
