// The facts about one interpretation and their lines.
#include "core/answering/Explain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/encoding/MergingRemoved.h"
#include "minisat/core/Solver.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

// At most this many falsified clauses or formulas are printed (all go into
// the report).
static constexpr size_t shownClauses = 10;

// Splits the text at blanks, tabs, newlines and commas and sets the atom of each word; atoms not
// named stay false. Over three atoms, "1, 3" gives true, false, true, and an empty text gives the
// interpretation with no true atom. Naming an atom twice changes nothing.
Interpretation interpretationOf(const std::string& text, const QuestionScope& scope) {
    Interpretation i((size_t)scope.atoms, false);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of(" \t\n,", at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // Two separators in a row, as in ", ", yield an empty word between them, which is no
        // error.
        if (word.empty()) continue;
        std::string why;
        const int v = scope.atomOf(word, why);
        // The sign of atomOf's result carries the outcome: negative for an ambiguous word, 0 for
        // an unknown one, otherwise the atom. The index v - 1 below counts on both failures ending
        // the run here.
        if (v < 0)
            usageFailure("c The word '%s' of -explain names more than one variable: %s\n", word.c_str(), why.c_str());
        if (v == 0)
            usageFailure("c The word '%s' of -explain is not an atom of the input (%s from 1 to %d)\n", word.c_str(),
                         scope.named() ? "a name, or a number" : "a number", scope.atoms);
        i[(size_t)v - 1] = true;
    }
    return i;
}

// Whether `i` extends to a model of the constraint (its clauses may hold
// variables beyond the atoms).
static bool inConstraint(const Interpretation& i, const ClauseSet& constraint) {
    Solver S;
    // Turns a signed literal into the solver's form, where variables count from 0: -3 becomes the
    // negated variable 2. Variables are created on demand up to the one named, so no count is
    // needed beforehand.
    auto literal = [&S](int l) {
        while (std::abs(l) > S.nVars()) S.newVar();
        return mkLit(std::abs(l) - 1, l < 0);
    };
    vec<Lit> lits;
    for (ClauseSet::Clause c : constraint) {
        lits.clear();
        for (int l : c) lits.push(literal(l));
        // The result can be ignored: if a clause makes the solver inconsistent, it stays so and
        // solve returns false. The call may also reorder or shorten `lits`, which is why the
        // vector is refilled for each clause.
        S.addClause_(lits);
    }
    lits.clear();
    // Every atom is fixed by an assumption, the false ones too, so the solver is free to choose
    // only the variables beyond the atoms.
    for (size_t v = 0; v < i.size(); ++v) lits.push(literal(i[v] ? (int)v + 1 : -(int)v - 1));
    return S.solve(lits);
}

// Gathers the facts in the order they depend on each other: constraint, distances, aggregate, then
// optimum and membership. An early return leaves the later fields at their defaults, so without a
// result `optimised` is not set and the verdict is "unknown". The distances are computed even when
// the constraint is violated.
Explanation explain(const std::string& text, const Interpretation& i, const QuestionScope& scope,
                    SourceDistances& distances, ResultModels* result) {
    Explanation e;
    e.text = text;
    e.interpretation = i;
    if (scope.constraintFormulas != nullptr) {
        // A profile: its formulas over the atoms say what the constraint is.
        auto truth = [&i](int v) { return v >= 1 && (size_t)v <= i.size() && i[(size_t)v - 1]; };
        // Clause number 0 marks a violation that is a written formula; printExplanation tests for
        // it to choose between the formula's line and a clause's literals.
        for (const WrittenFormula& f : *scope.constraintFormulas)
            if (!evaluate(f.formula, truth)) e.violated.push_back({0, {}, f.line, f.text});
    } else {
        // Clause positions count from 1, which keeps 0 free as the mark of a formula.
        size_t position = 0;
        for (ClauseSet::Clause c : *scope.constraint) {
            ++position;
            bool falsified = true;
            for (int l : c) {
                const size_t v = (size_t)std::abs(l);
                // A literal is false when the atom's value differs from its sign. With only atom 1
                // true of two, the clause (-1 2) is falsified: true differs from the negative
                // sign, false from the positive one. A variable beyond the atoms has no value
                // here, so a clause holding one is never listed; an empty clause always is.
                falsified = falsified && v <= i.size() && i[v - 1] != (l > 0);
            }
            if (falsified) e.violated.push_back({position, std::vector<int>(c.begin(), c.end()), 0, ""});
        }
    }
    // An empty list does not settle the matter, since clauses over variables beyond the atoms may
    // be unsatisfiable together without one being falsified by the atoms alone. The solver decides
    // that case, and is not called once a violation is known.
    e.satisfiesConstraint = e.violated.empty() && inConstraint(i, *scope.constraint);
    e.sourceWithoutModel = !distances.of(i, e.distances);
    if (e.sourceWithoutModel) return e;
    e.aggregate = Aggregate::of(e.distances, scope.sourceWeights, *scope.op, scope.settings);
    if (result == nullptr) return e;
    e.optimised = true;
    Interpretation best;
    std::vector<int64_t> bestDistances;
    // The empty clause set adds no condition, so whichever model the result yields serves as the
    // reference for the optimum. Both steps must succeed, or `optimum` is left unset and must not
    // be read.
    e.hasOptimum = result->find(ClauseSet(), best) && distances.of(best, bestDistances);
    if (e.hasOptimum) e.optimum = Aggregate::of(bestDistances, scope.sourceWeights, *scope.op, scope.settings);
    e.merged = e.satisfiesConstraint && result->contains(i);
    return e;
}

// The first test that applies decides, so the order matters: each later answer takes the earlier
// ones as ruled out. The comparison with the optimum comes last because it needs `hasOptimum`.
static std::string verdict(const Explanation& e, const QuestionScope& scope) {
    // A removed-set strategy without an aggregation has no optimum to compare with, so its verdict
    // has to be given before the aggregates are looked at.
    const bool inclusion = scope.removed != nullptr && scope.removed->aggregation == nullptr;
    if (!e.optimised) return "unknown, no optimised result without -path";
    if (e.merged) return "merged";
    if (!e.satisfiesConstraint) return "not merged, outside the integrity constraint";
    if (e.removedTerms && !e.removedSet) return "not merged, its falsified items are no removed set";
    if (inclusion) return "not merged, although its falsified items are a removed set";
    if (!e.hasOptimum) return "not merged, the merged base is empty";
    // A lexicographic aggregate is explained by the first losing position and the two values
    // there, any other by a single difference; which fields of the loss are used depends on that.
    const Aggregate::Loss loss = e.aggregate.lossTo(e.optimum);
    if (e.aggregate.compare(e.optimum) <= 0) return "not merged, although its aggregate is not above the optimum";
    if (!e.aggregate.lexicographic) return "not merged, " + std::to_string(loss.difference) + " above the optimum";
    return "not merged, its sorted vector loses at position " + std::to_string(loss.position) + ": " +
           std::to_string(loss.mine) + " against " + std::to_string(loss.theirs);
}

// Restates the aggregate for the quota and owa operators, chosen by name; for any other operator
// both flags keep their defaults and printOperatorTerms adds no line.
OperatorTerms operatorTerms(const Explanation& e, const QuestionScope& scope) {
    OperatorTerms t;
    const std::string name = scope.op->name;
    if (name == "quota") {
        t.quota = true;
        int64_t total = 0;
        // With weights 2, 1, 3 and distances 0, 4, 0, the total is 6, the satisfied weight 5 and
        // the satisfied sources 1 and 3. The total must include the unsatisfied sources, as the
        // quota is derived from it.
        for (size_t k = 0; k < e.distances.size(); ++k) {
            total += scope.sourceWeights[k];
            if (e.distances[k] != 0) continue;
            t.satisfiedWeight += scope.sourceWeights[k];
            t.satisfiedSources.push_back((int)k + 1);
        }
        t.quotaValue = quotaOf(scope.settings, total);
        t.quotaMet = t.satisfiedWeight >= t.quotaValue;
    } else if (name == "owa") {
        t.owa = true;
        // A source of weight w counts as w sources with the same distance: distances 1 and 3 with
        // weights 2 and 1 give 1, 1, 3, sorted below to 3, 1, 1. The weight becomes a repeat count
        // through an unsigned cast, so it must not be negative.
        for (size_t k = 0; k < e.distances.size(); ++k)
            t.sortedDistances.insert(t.sortedDistances.end(), (size_t)scope.sourceWeights[k], e.distances[k]);
        std::sort(t.sortedDistances.rbegin(), t.sortedDistances.rend());
        // Asked for by the repeated length, not the number of sources, because printOperatorTerms
        // walks both lists with one index.
        t.placeWeights = owaWeightsFor(scope.settings.list[optionOwa], (int64_t)t.sortedDistances.size());
    }
    return t;
}

// The aggregate in the terms of quota and owa, one line: the sources
// satisfied (distance 0) and their weight against the quota; the distances
// repeated by weight and sorted, with the weights of their places.
static void printOperatorTerms(const Explanation& e, const QuestionScope& scope) {
    const OperatorTerms t = operatorTerms(e, scope);
    if (t.quota) {
        std::string which;
        for (int k : t.satisfiedSources) which += (which.empty() ? " " : ", ") + scope.source(k);
        fprintf(progressStream(), "c   satisfied sources:%s (weight %lld, quota %lld): %s\n",
                which.empty() ? " none" : which.c_str(), (long long)t.satisfiedWeight, (long long)t.quotaValue,
                t.quotaMet ? "met" : "not met");
    } else if (t.owa) {
        std::string line;
        for (size_t j = 0; j < t.sortedDistances.size(); ++j)
            line +=
                (j > 0 ? " + " : " ") + std::to_string(t.placeWeights[j]) + "*" + std::to_string(t.sortedDistances[j]);
        fprintf(progressStream(), "c   sorted distances weighed:%s\n",
                t.sortedDistances.empty() ? " none" : line.c_str());
    }
}

// Removed-set merging: the falsified items, whether they are a removed set,
// their counts, the strategy's aggregate and the verdict.
static void printRemoved(const Explanation& e, const QuestionScope& scope) {
    FILE* out = progressStream();
    for (size_t j = 0; j < e.falsified.size() && j < shownClauses; ++j) {
        const Explanation::Item& it = e.falsified[(size_t)j];
        // A positive line means the item is a formula as written in a profile, shown by its text;
        // otherwise it is a clause, shown by its literals.
        if (it.line > 0) {
            fprintf(out, "c   falsified: source %s, formula %d (line %d): %s\n", scope.source(it.source).c_str(),
                    it.item, it.line, it.formula.c_str());
            continue;
        }
        std::string lits;
        for (int l : it.literals) lits += " " + scope.literal(l);
        fprintf(out, "c   falsified: source %s, clause %d:%s\n", scope.source(it.source).c_str(), it.item,
                lits.empty() ? " (empty)" : lits.c_str());
    }
    if (e.falsified.size() > shownClauses)
        fprintf(out, "c   falsified: and %zu more items\n", e.falsified.size() - shownClauses);
    if (e.falsified.empty()) fprintf(out, "c   falsified: no item\n");
    // Whether the items form a removed set is reported only for an interpretation inside the
    // constraint; outside it neither line appears and the verdict names the constraint instead.
    if (e.satisfiesConstraint && e.removedSet)
        fprintf(out, "c   removed set: yes, no model of the constraint falsifies a proper subset of these items\n");
    if (e.satisfiesConstraint && !e.removedSet)
        fprintf(out, "c   removed set: no, %s falsifies a proper subset of these items\n",
                scope.trueAtoms(e.smaller).c_str());
    // `scope.removed` is read without a null test, so an explanation with `removedTerms` set must
    // come with a scope that has a removed-set strategy.
    if (scope.removed->aggregation != nullptr) {
        const bool card = scope.removed->kind == RemovedStrategy::Card;
        std::string line = card ? "c   counts (each formula in the first source holding it):" : "c   counts:";
        // Here `distances` holds the number of falsified items per source, not distances between
        // interpretations.
        for (size_t k = 0; k < e.distances.size(); ++k)
            line += std::string(k > 0 ? "," : "") + " |F ∩ " + scope.source((int)k + 1) +
                    "| = " + std::to_string(e.distances[k]);
        fprintf(out, "%s\n", line.c_str());
        fprintf(out, "c   %s: %s", scope.removed->name, e.aggregate.text().c_str());
        if (e.hasOptimum) fprintf(out, ", optimum %s", e.optimum.text().c_str());
        fprintf(out, "\n");
    }
    fprintf(out, "c   verdict: %s\n", verdict(e, scope).c_str());
    fflush(out);
}

void printExplanation(const Explanation& e, const QuestionScope& scope) {
    fprintf(progressStream(), "c Explain %s\n", scope.trueAtoms(e.interpretation).c_str());
    if (e.satisfiesConstraint) fprintf(progressStream(), "c   integrity constraint: satisfied\n");
    // No single clause or formula is to blame here: the solver call in explain found that the
    // interpretation does not extend to a model, so there is nothing to list.
    if (!e.satisfiesConstraint && e.violated.empty()) fprintf(progressStream(), "c   integrity constraint: violated\n");
    for (size_t j = 0; j < e.violated.size() && j < shownClauses; ++j) {
        const Explanation::Violation& v = e.violated[j];
        if (v.clause == 0) {
            fprintf(progressStream(), "c   integrity constraint: violated by the formula of line %d: %s\n", v.line,
                    v.formula.c_str());
            continue;
        }
        std::string lits;
        for (int l : v.literals) lits += " " + scope.literal(l);
        fprintf(progressStream(), "c   integrity constraint: violated by clause %zu:%s\n", v.clause, lits.c_str());
    }
    if (e.violated.size() > shownClauses)
        fprintf(progressStream(), "c   integrity constraint: and %zu more violated\n",
                e.violated.size() - shownClauses);
    // Without distances there is no aggregate either, so the output stops here with no verdict
    // line.
    if (e.sourceWithoutModel) {
        fprintf(progressStream(), "c   distances: none, a source has no model\n");
        fflush(progressStream());
        return;
    }
    // printRemoved prints its own verdict and flushes, so returning here keeps the distance lines
    // and a second verdict from following.
    if (e.removedTerms) {
        printRemoved(e, scope);
        return;
    }
    std::string line = "c   distances:";
    for (size_t k = 0; k < e.distances.size(); ++k)
        line +=
            std::string(k > 0 ? "," : "") + " d(" + scope.source((int)k + 1) + ") = " + std::to_string(e.distances[k]);
    if (e.distances.empty()) line += " none, no source";
    fprintf(progressStream(), "%s\n", line.c_str());
    fprintf(progressStream(), "c   %s: %s", scope.op->name, e.aggregate.text().c_str());
    if (e.hasOptimum) fprintf(progressStream(), ", optimum %s", e.optimum.text().c_str());
    fputc('\n', progressStream());
    printOperatorTerms(e, scope);
    fprintf(progressStream(), "c   verdict: %s\n", verdict(e, scope).c_str());
    fflush(progressStream());
}

}  // namespace Minisat
