// The result CNF in a solver, asked under assumptions.  Extra clauses are
// guarded by an activation literal that the call assumes and that is then
// fixed false, so that they never weigh on a later call.
#include "core/answering/ResultModels.h"

#include <cstdlib>

#include "core/answering/ProjectedSearch.h"
#include "minisat/core/Solver.h"

namespace Minisat {

struct ResultModels::Impl {
    Solver S;
    int atoms = 0;

    Lit literal(int l) {
        const int v = std::abs(l) - 1;
        while (v >= S.nVars()) S.newVar();
        return mkLit(v, l < 0);
    }
    void assume(const Interpretation& i, vec<Lit>& assumps) {
        for (size_t v = 0; v < i.size(); ++v) assumps.push(literal(i[v] ? (int)v + 1 : -(int)v - 1));
    }
};

ResultModels::ResultModels(const std::string& cnfFile, int atoms) : impl(new Impl) {
    readCnfFile(cnfFile, impl->S);
    impl->atoms = atoms;
    if (atoms > 0) impl->literal(atoms);
}

ResultModels::~ResultModels() = default;

int ResultModels::nextVariable() const { return impl->S.nVars() + 1; }

bool ResultModels::contains(const Interpretation& i) {
    vec<Lit> assumps;
    impl->assume(i, assumps);
    return impl->S.solve(assumps);
}

bool ResultModels::find(const ClauseSet& extra, Interpretation& found) {
    Impl& m = *impl;
    for (ClauseSet::Clause c : extra)
        for (int l : c) m.literal(l);
    const Lit active = mkLit(m.S.newVar());
    vec<Lit> lits;
    for (ClauseSet::Clause c : extra) {
        lits.clear();
        lits.push(~active);
        for (int l : c) lits.push(m.literal(l));
        m.S.addClause_(lits);
    }
    vec<Lit> assumps;
    assumps.push(active);
    const bool sat = m.S.solve(assumps);
    found.assign((size_t)m.atoms, false);
    if (sat)
        for (int v = 0; v < m.atoms; ++v) found[(size_t)v] = m.S.model[v] == l_True;
    m.S.addClause(~active);
    return sat;
}

}  // namespace Minisat
