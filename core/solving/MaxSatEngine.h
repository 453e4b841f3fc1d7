// The program's own weighted MaxSAT engine, on CaDiCaL, inside the process.
//
// One SAT solver for the engine's life: hard clauses are added to it, and
// `minimise` finds the least total weight of the objective's literals left
// false over the models of the clauses so far.  The solver keeps what a
// minimisation added (totalizers, hardened literals), all of which every
// model of cost at most the optimum satisfies: a caller that then fixes
// the optimum by clauses of its own, and minimises the next objective in
// the same engine, optimises lexicographically without starting anew.
//
// The search is core-guided (OLL): the literals are assumed true, heaviest
// first (stratification by weight: a lighter stratum joins when the
// heavier ones are satisfied, or all at once when a stratum's search runs
// past its budget of conflicts); each core of failed assumptions raises the
// lower bound by its least weight, which is taken from each literal of the
// core, and a totalizer over the core's literals replaces them by "at most
// one of them false", then "at most two", as later cores demand.  Every
// model met is a candidate: the best one is kept, with its cost as the
// upper bound, and a literal heavier than the gap between the two bounds
// is made hard (no model that leaves it false can beat the best one).  So
// the engine always holds both bounds, and a model whenever the clauses
// have one.
#ifndef vantrel_core_solving_MaxSatEngine_h
#define vantrel_core_solving_MaxSatEngine_h

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "utils/MaxSat.h"

namespace CaDiCaL {
class Solver;
}

namespace Minisat {

class MaxSatEngine {
   public:
    enum class Status { Optimum, Unsatisfiable, Stopped };

    struct Outcome {
        Status status = Status::Stopped;
        bool hasModel = false;  // a best model is kept (model())
        Weight cost = 0;        // its cost: the optimum when status is Optimum
        Weight lowerBound = 0;  // no model costs less
    };

    MaxSatEngine();
    ~MaxSatEngine();
    MaxSatEngine(const MaxSatEngine&) = delete;
    MaxSatEngine& operator=(const MaxSatEngine&) = delete;

    // Variables are 1..vars(); a fresh one is vars() + 1 after newVar().
    int newVar();
    int vars() const { return nbVars; }
    // A hard clause over variables that newVar() gave (or that it reserves:
    // a larger variable extends the range).
    void addClause(const std::vector<int>& clause);

    // Called with each better cost, and with each higher lower bound.
    std::function<void(Weight)> onCost, onLowerBound;
    // Asked now and then during the search: true stops it at once
    // (status Stopped, the bounds and the best model so far kept).
    std::function<bool()> stop;
    // The best cost that another solver found (a portfolio's set-up): it
    // hardens as the engine's own best cost does, and the search stops
    // (status Stopped) once the lower bound reaches it.  Set at any time,
    // from `stop` too.
    Weight externalUpper = INT64_MAX;

    // Minimises the total weight of the literals of `lits` that are false
    // (`weights[i]` >= 0 for `lits[i]`; a literal may repeat; its negation
    // may stand too).  Status Unsatisfiable when the clauses have no model.
    Outcome minimise(const std::vector<int>& lits, const std::vector<Weight>& weights);

    // The best model of the last minimise: value of variable v (1..vars()).
    bool value(int v) const { return v < (int)model.size() && model[v]; }

    // The WCNF problem solved: its hard clauses added, its soft clauses
    // minimised (a soft clause of several literals through a literal that
    // implies it); value() then gives the model over its variables.
    Outcome solve(const Wcnf& w);
    // What solve does before it minimises: the hard clauses added, and the
    // literals standing for the soft clauses with their weights.
    void load(const Wcnf& w, std::vector<int>& lits, std::vector<Weight>& weights);

   private:
    struct Stopper;
    std::unique_ptr<CaDiCaL::Solver> sat;
    std::unique_ptr<Stopper> stopper;
    int nbVars = 0;
    std::vector<char> model;  // by variable, entry 0 unused

    int solveUnder(const std::vector<int>& assumptions);
    void keepModel();
};

}  // namespace Minisat

#endif
