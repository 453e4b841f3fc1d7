// The falsified items of one interpretation and the test of their
// minimality.
#include "core/answering/RemovedExplain.h"

#include <cstdlib>

#include "minisat/core/Solver.h"

namespace Minisat {

void explainRemoved(Explanation& e, const QuestionScope& scope, const ClauseSet& frame, ClauseSet::Mark end,
                    const std::vector<std::vector<int>>& indicators) {
    const Interpretation& i = e.interpretation;
    e.removedTerms = true;
    auto truth = [&i](int v) { return v >= 1 && (size_t)v <= i.size() && i[(size_t)v - 1]; };
    std::vector<bool> inF;  // by indicator
    auto mark = [&inF](int f) {
        if (f <= 0) return;
        if ((size_t)f >= inF.size()) inF.resize((size_t)f + 1, false);
        inF[(size_t)f] = true;
    };
    for (size_t k = 1; k < scope.sourceClauses->size(); ++k) {
        const std::vector<int> none;
        const std::vector<int>& ind = k - 1 < indicators.size() ? indicators[k - 1] : none;
        if (scope.formulas != nullptr && k < scope.formulas->size()) {
            const std::vector<WrittenFormula>& lines = (*scope.formulas)[k];
            for (size_t j = 0; j < lines.size(); ++j) {
                if (evaluate(lines[j].formula, truth)) continue;
                e.falsified.push_back({(int)k, (int)j + 1, {}, lines[j].line, lines[j].text});
                if (j < ind.size()) mark(ind[j]);
            }
            continue;
        }
        size_t j = 0;
        for (ClauseSet::Clause c : (*scope.sourceClauses)[k]) {
            bool holds = false;
            for (int l : c) holds = holds || truth(std::abs(l)) == (l > 0);
            if (!holds) {
                e.falsified.push_back({(int)k, (int)j + 1, std::vector<int>(c.begin(), c.end()), 0, ""});
                if (j < ind.size()) mark(ind[j]);
            }
            ++j;
        }
    }
    // The counts read on F itself (outside the constraint the frame need
    // not fix a formula's auxiliaries): per source its falsified items, for
    // card each formula once, in the first source that holds it.
    std::vector<bool> counted(inF.size(), false);
    e.distances.assign(indicators.size(), 0);
    for (size_t k = 0; k < indicators.size(); ++k)
        for (int f : indicators[k])
            if (f > 0 && (size_t)f < inF.size() && inF[(size_t)f] && !counted[(size_t)f]) {
                counted[(size_t)f] = true;
                e.distances[k]++;
            }
    e.aggregate = Aggregate::of(e.distances, scope.sourceWeights, *scope.op, scope.settings);
    if (!e.satisfiesConstraint) return;
    // Every item outside F true (its indicator false), some item of F true.
    Solver S;
    auto literal = [&S](int l) {
        while (std::abs(l) > S.nVars()) S.newVar();
        return mkLit(std::abs(l) - 1, l < 0);
    };
    for (int v = 1; v <= scope.atoms; ++v) literal(v);
    vec<Lit> lits;
    for (auto it = frame.begin(), stop = frame.from(end); it != stop; ++it) {
        lits.clear();
        for (int l : *it) lits.push(literal(l));
        S.addClause_(lits);
    }
    vec<Lit> assumptions, someTrue;
    for (const std::vector<int>& source : indicators)
        for (int f : source) {
            if (f <= 0) continue;
            const bool in = (size_t)f < inF.size() && inF[(size_t)f];
            if (in)
                someTrue.push(literal(-f));
            else
                assumptions.push(literal(-f));
        }
    S.addClause_(someTrue);  // F empty: no clause, no model, a removed set
    e.removedSet = someTrue.size() == 0 || !S.solve(assumptions);
    if (e.removedSet) return;
    e.hasSmaller = true;
    e.smaller.assign((size_t)scope.atoms, false);
    for (int v = 0; v < scope.atoms; ++v) e.smaller[(size_t)v] = S.model[v] == l_True;
}

}  // namespace Minisat
