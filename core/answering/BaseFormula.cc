// The greedy cover of the merged base by prime implicants, and its text.
#include "core/answering/BaseFormula.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/run/Report.h"
#include "minisat/core/Solver.h"
#include "utils/Progress.h"

namespace Minisat {

// Maps the 1-based signed number `l` to MiniSat's 0-based variable |l|-1, creating variables up to
// it. `l` must not be 0.
static Lit litOf(Solver& S, int l) {
    const int v = std::abs(l) - 1;
    while (v >= S.nVars()) S.newVar();
    return mkLit(v, l < 0);
}

// Drops the terms that the others imply, the longest first: term t goes
// when t & !u for every other u kept has no model.
static void dropCovered(std::vector<std::vector<int>>& terms, int atoms) {
    Solver S;
    // Without this reservation an activation variable created below could take the index of an
    // atom that first occurs in a later term.
    if (atoms > 0) litOf(S, atoms);  // the atoms first: variables 1..A are theirs
    std::vector<Lit> kept;           // per term, the literal that activates "not this term"
    for (const std::vector<int>& t : terms) {
        vec<Lit> clause;
        const Lit a = mkLit(S.newVar());
        clause.push(~a);
        // The clause reads "if a, then not t", so assuming `a` excludes the term and leaving it
        // out switches the clause off.
        for (int l : t) clause.push(~litOf(S, l));
        S.addClause_(clause);
        kept.push_back(a);
    }
    std::vector<size_t> order(terms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return terms[a].size() > terms[b].size(); });
    std::vector<bool> gone(terms.size(), false);
    // Terms already dropped are no longer assumed, so two terms that need each other as cover
    // cannot both go. With a & b, !a & c and b & c, the first two stay; b & c goes, because a
    // model of it satisfies one of the others whichever value a has.
    for (size_t i : order) {
        vec<Lit> assumps;
        for (int l : terms[i]) assumps.push(litOf(S, l));
        for (size_t j = 0; j < terms.size(); ++j)
            if (j != i && !gone[j]) assumps.push(kept[j]);
        if (!S.solve(assumps)) gone[i] = true;
    }
    std::vector<std::vector<int>> left;
    for (size_t i = 0; i < terms.size(); ++i)
        if (!gone[i]) left.push_back(terms[i]);
    terms.swap(left);
}

BaseFormula baseFormula(ProjectedBase& base, long long termLimit) {
    BaseFormula f;
    f.known = true;
    f.limit = termLimit;
    const int A = base.atoms();
    // The merged models not yet covered: the CNF with "not this term" for
    // every term found.
    Solver uncovered;
    vec<Lit> lits;
    for (const std::vector<int>& c : base.clauses()) {
        lits.clear();
        for (int l : c) lits.push(litOf(uncovered, l));
        uncovered.addClause_(lits);
    }
    // Atoms that occur in no clause still need a variable, because the model is read for all of
    // 1..A below.
    if (A > 0) litOf(uncovered, A);
    while (uncovered.solve()) {
        // Tested only after another uncovered model was found, so a base needing exactly
        // `termLimit` terms still completes. On this return the terms are neither reduced nor
        // sorted.
        if ((long long)f.terms.size() >= termLimit) return f;
        std::vector<int> term;
        for (int v = 1; v <= A; ++v) term.push_back(uncovered.model[v - 1] == l_True ? v : -v);
        // After a literal is dropped, index i already holds the next one, so i moves on only past
        // a literal that is needed. One pass suffices: a literal that was needed stays needed when
        // the term gets shorter, since a shorter term admits more interpretations.
        for (size_t i = 0; i < term.size();) {
            std::vector<int> rest = term;
            rest.erase(rest.begin() + (long)i);
            if (base.covers(rest))
                term.swap(rest);
            else
                ++i;
        }
        lits.clear();
        // Excludes the model just found along with the rest of the term's interpretations, so each
        // round makes progress and the loop ends.
        for (int l : term) lits.push(~litOf(uncovered, l));
        f.terms.push_back(term);
        if (!uncovered.addClause_(lits)) break;  // the empty term: everything is merged
    }
    dropCovered(f.terms, A);
    std::sort(f.terms.begin(), f.terms.end(), [](const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        // Terms of equal length compare by atom number first; for the same atom the positive
        // literal comes first, so 2 sorts before -2.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return std::abs(a[i]) != std::abs(b[i]) ? std::abs(a[i]) < std::abs(b[i]) : a[i] > b[i];
        return false;
    });
    f.complete = true;
    return f;
}

std::string formulaText(const std::vector<std::vector<int>>& terms, const QuestionScope& scope) {
    if (terms.empty()) return "false";
    std::string text;
    for (const std::vector<int>& t : terms) {
        // An empty conjunction holds everywhere and makes the whole disjunction true, whatever the
        // other terms are.
        if (t.empty()) return "true";
        std::string term;
        for (int l : t) term += (term.empty() ? "" : " & ") + std::string(l < 0 ? "!" : "") + scope.atom(std::abs(l));
        // Parentheses are added only where both connectives meet: a single term or a single
        // literal stays bare.
        if (terms.size() > 1 && t.size() > 1) term = "(" + term + ")";
        text += (text.empty() ? "" : " | ") + term;
    }
    return text;
}

void printBaseFormula(const BaseFormula& formula, const QuestionScope& scope) {
    std::string line = "c Merged base as a formula: ";
    // Tested before `complete`, which is also false when no result was asked and would then give
    // the wrong message.
    if (!formula.known)
        line += "unknown, no merged base without -path";
    else if (!formula.complete)
        line += "more than " + std::to_string(formula.limit) + " terms, not written";
    else
        line += formulaText(formula.terms, scope);
    fprintf(progressStream(), "%s\n", line.c_str());
    fflush(progressStream());
}

void reportBaseFormula(Report& report, const BaseFormula& formula, const QuestionScope& scope) {
    nlohmann::json j = {{"text", nullptr}, {"terms", nullptr}, {"complete", formula.complete}};
    // Otherwise "text" and "terms" stay null, so a partial cover is not reported as if it were the
    // formula.
    if (formula.known && formula.complete) {
        j["text"] = formulaText(formula.terms, scope);
        j["terms"] = (long long)formula.terms.size();
    }
    report.answer("formula", std::move(j));
}

}  // namespace Minisat
