// The ⊆-minimal sets of indicators over the models of a CNF, one by one, by
// an incremental SAT solver: the operators of belief change that keep what
// differs least by inclusion (minimal differences between interpretations,
// minimal sets of falsified items) enumerate them here.
//
// Each call to next() finds a model, then shrinks the set of its true
// indicators while a model with a proper subset of them exists (the
// indicators outside the set assumed false, one clause under a fresh
// activation literal asking one of the set to be false), and once no
// smaller one exists returns the set and blocks every superset of it by a
// clause.  Every minimal set comes once; no other set comes at all.
#ifndef vantrel_core_solving_MinimalSets_h
#define vantrel_core_solving_MinimalSets_h

#include <vector>

#include "minisat/core/Solver.h"
#include "utils/ClauseSet.h"

namespace Minisat {

class MinimalSets {
   public:
    // The clauses of `cnf` over variables 1..variables (DIMACS literals)
    // and the indicators (DIMACS literals over those variables) whose true
    // sets are compared.
    MinimalSets(const ClauseSet& cnf, int variables, std::vector<int> indicators);

    // Adds a clause (DIMACS literals over 1..variables and the variables
    // of newVariable) before or between the calls: the sets found later are
    // minimal among the models of the clauses so far.
    void addClause(const std::vector<int>& clause);
    // A fresh variable for the caller's clauses (an encoding's auxiliary).
    int newVariable();

    // The next minimal set: the places in `indicators` of its true
    // indicators, increasing.  False when no set is left (at once when the
    // CNF has no model).
    bool next(std::vector<int>& set);

    // A model whose true indicators are exactly the last set: the value of
    // variable v (1..variables).
    bool value(int v) const;

    // Sets returned so far.
    long long found() const { return count; }

   private:
    Lit lit(int dimacs);
    std::vector<int> trueIndicators() const;

    Solver solver;
    std::vector<int> indicators;
    vec<lbool> model;
    bool done = false;
    long long count = 0;
};

// The end of an enumeration that passed its limit: "c More than LIMIT WHAT
// to enumerate (-enumeration-limit raises the limit)" on standard error and
// status 3 (through fatal: a library call throws).  `what` names what was
// enumerated: "minimal differences", "models of the base", "removed sets".
[[noreturn]] void enumerationLimitPassed(long long limit, const char* what);

}  // namespace Minisat

#endif
