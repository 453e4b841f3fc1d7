#include "core/solving/MinimalSets.h"

#include <cstdio>
#include <cstdlib>

#include "utils/Fatal.h"

namespace Minisat {

MinimalSets::MinimalSets(const ClauseSet& cnf, int variables, std::vector<int> ind) : indicators(std::move(ind)) {
    while (solver.nVars() < variables) solver.newVar();
    for (const auto& c : cnf) addClause(std::vector<int>(c.begin(), c.end()));
}

// The solver's own variables (the activation literals) come after the
// caller's: a literal past them is the caller's mistake.
Lit MinimalSets::lit(int dimacs) {
    const int v = std::abs(dimacs) - 1;
    if (dimacs == 0 || v >= solver.nVars())
        fatal(stderr, ExitStatus::BadInput,
              "c INTERNAL ERROR! Literal %d beyond the variables of a minimal-set search\n", dimacs);
    return mkLit(v, dimacs < 0);
}

int MinimalSets::newVariable() { return solver.newVar() + 1; }

void MinimalSets::addClause(const std::vector<int>& clause) {
    vec<Lit> ps;
    for (int l : clause) ps.push(lit(l));
    solver.addClause_(ps);
}

std::vector<int> MinimalSets::trueIndicators() const {
    std::vector<int> set;
    for (int i = 0; i < (int)indicators.size(); i++) {
        const int l = indicators[(size_t)i];
        const lbool v = solver.model[std::abs(l) - 1];
        if ((l > 0 && v == l_True) || (l < 0 && v == l_False)) set.push_back(i);
    }
    return set;
}

bool MinimalSets::next(std::vector<int>& set) {
    set.clear();
    if (done || !solver.solve()) {
        done = true;
        return false;
    }
    std::vector<int> current = trueIndicators();
    solver.model.copyTo(model);
    // Shrink: a model whose true indicators are a proper subset of the
    // current ones, until there is none.  The activation literal keeps the
    // clause "one of the current set false" to this set's search.
    while (!current.empty()) {
        const Lit act = mkLit(solver.newVar());
        vec<Lit> smaller;
        smaller.push(~act);
        for (int i : current) smaller.push(~lit(indicators[(size_t)i]));
        solver.addClause_(smaller);
        vec<Lit> assumptions;
        assumptions.push(act);
        std::vector<bool> inSet(indicators.size(), false);
        for (int i : current) inSet[(size_t)i] = true;
        for (int i = 0; i < (int)indicators.size(); i++)
            if (!inSet[(size_t)i]) assumptions.push(~lit(indicators[(size_t)i]));
        const bool found = solver.solve(assumptions);
        solver.addClause(~act);
        if (!found) break;
        current = trueIndicators();
        solver.model.copyTo(model);
    }
    // Block every superset: later sets miss one of these indicators.  The
    // empty set blocks everything.
    vec<Lit> block;
    for (int i : current) block.push(~lit(indicators[(size_t)i]));
    if (block.size() == 0 || !solver.addClause_(block)) done = true;
    set = current;
    count++;
    return true;
}

bool MinimalSets::value(int v) const { return v >= 1 && v <= model.size() && model[v - 1] == l_True; }

void enumerationLimitPassed(long long limit, const char* what) {
    fatal(stderr, ExitStatus::BadInput, "c More than %lld %s to enumerate (-enumeration-limit raises the limit)\n",
          limit, what);
}

}  // namespace Minisat
