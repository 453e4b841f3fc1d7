#include "core/solving/Consistency.h"

#include <cstdlib>

#include "minisat/simp/SimpSolver.h"
#include "utils/Fatal.h"

namespace Minisat {

// With MiniSat's preprocessing (variable elimination): on a result CNF,
// whose encodings are chains of definitions, the plain search may take far
// longer than the optimisation did.
bool hasModel(const ClauseSet& part) {
    SimpSolver S;
    vec<Lit> lits;
    for (ClauseSet::Clause cl : part) {
        lits.clear();
        for (int l : cl) {
            int v = std::abs(l) - 1;
            while (S.nVars() <= v) S.newVar();
            lits.push(mkLit(v, l < 0));
        }
        if (!S.addClause(lits)) return false;  // the empty clause, or a conflict at the top level
    }
    return S.solve();
}

int firstInconsistentPart(const std::vector<ClauseSet>& parts, size_t count) {
    for (size_t k = 0; k < parts.size() && k < count; ++k)
        if (!hasModel(parts[k])) return (int)k;
    return -1;
}

void refuseInconsistentPart(const std::vector<ClauseSet>& parts, const std::vector<std::string>& sourceNames,
                            size_t count) {
    int k = firstInconsistentPart(parts, count);
    if (k == 0)
        fatal(stderr, ExitStatus::BadInput,
              "c ERROR! The hard clauses have no model: the integrity constraint has no model\n");
    if (k < 0) return;
    const std::string name = (size_t)k <= sourceNames.size() && !sourceNames[(size_t)k - 1].empty()
                                 ? " (" + sourceNames[(size_t)k - 1] + ")"
                                 : "";
    fatal(stderr, ExitStatus::BadInput, "c ERROR! The hard clauses have no model: source %d%s has no model\n", k,
          name.c_str());
}

}  // namespace Minisat
