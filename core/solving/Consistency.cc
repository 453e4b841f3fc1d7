#include "core/solving/Consistency.h"

#include <cstdlib>
#include <unordered_map>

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

bool extendsToModel(const ClauseSet& cnf, const std::vector<int8_t>& values) {
    ClauseSet open;
    // The variables of the open clauses, numbered from 1 as they come: few
    // beside those of `cnf` when the values are a model of most of it.
    std::unordered_map<int, int> renumbered;
    std::vector<int> lits;
    for (ClauseSet::Clause cl : cnf) {
        lits.clear();
        bool satisfied = false;
        for (int l : cl) {
            const size_t v = (size_t)std::abs(l);
            const int value = v < values.size() ? values[v] : 0;
            if (value == 0) {
                lits.push_back(l);
            } else if ((value > 0) == (l > 0)) {
                satisfied = true;
                break;
            }
        }
        if (satisfied) continue;
        if (lits.empty()) return false;
        for (int& l : lits) {
            const int v = renumbered.emplace(std::abs(l), (int)renumbered.size() + 1).first->second;
            l = l < 0 ? -v : v;
        }
        open.add(0, lits);
    }
    return open.empty() || hasModel(open);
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
