// The SAT solver of the split mode: MiniSat's solver with a reset.  The split
// mode gives every input clause to one solver, each with a selector literal of
// its own, and judges many combinations of clauses by assumptions and
// top-level facts.  `clearSolver(szCl)` takes back everything imposed since the
// input clauses were added: facts, learnt clauses and the problem clauses
// added after the first `szCl`.  Those first `szCl` problem clauses are found
// by position, so the solver never drops satisfied problem clauses here
// (`remove_satisfied` off): the list then always starts with the input clauses.
//
// The class is named `SplitSolver` because `Minisat::Solver` is the library's
// own class in the same namespace.
#ifndef vantrel_core_Solver_h
#define vantrel_core_Solver_h

#include "minisat/core/Solver.h"

namespace Minisat {

class SplitSolver : public Solver {
   public:
    SplitSolver() { remove_satisfied = false; }

    // Makes `p` true as a top-level fact, without reason and without
    // propagation (the next solve propagates it).  Pre-condition: decision
    // level 0 and `p` unassigned.
    using Solver::uncheckedEnqueue;

    // Back to the first `szCl` problem clauses (in their order, attached) with
    // no assignment, no learnt clause and the failed state cleared.  Keeps the
    // variables, their activities, polarities and decision flags, `model`,
    // `conflict`, the statistics and the options.  Call only between solves.
    void clearSolver(int szCl) {
        for (int i = 0; i < trail.size(); i++) {
            Var v = var(trail[i]);
            assigns[v] = l_Undef;
            insertVarOrder(v);
        }
        qhead = 0;
        trail.clear();
        trail_lim.clear();

        for (int i = 0; i < learnts.size(); i++) release(learnts[i]);
        learnts.clear();
        while (clauses.size() > szCl) {
            release(clauses.last());
            clauses.pop();
        }
        ok = true;
        checkGarbage();
    }

   private:
    void release(CRef cr) {
        detachClause(cr, true);
        ca[cr].mark(1);
        ca.free(cr);
    }
};

}  // namespace Minisat

#endif
