// The aggregator interface, and the exchange with the external MaxSAT solver
// that every aggregator uses: write the optimisation problem as WCNF, run the
// solver on it and read the optimal cost back, write the final encoding as
// CNF.  Files are named after the output base name (see OutputNames):
// "%s.wcnf", "%s.opt" (the cost values the solver printed, one per line) and
// "%s.cnf"; each is written whole under a temporary name and renamed onto
// its name once complete (see OutputFiles).
#ifndef vantrel_core_Agregator_h
#define vantrel_core_Agregator_h

#include <cstdint>
#include <string>
#include <vector>

#include "core/encoding/ProblemWriter.h"
#include "core/run/OutputNames.h"
#include "core/run/RunOptions.h"
#include "utils/Cardinality.h"
#include "utils/ClauseSet.h"

namespace Minisat {

class Agregator {
   public:
    virtual ~Agregator() = default;

    // Combines the distance bit vectors `setBitVec` (one per source, weights
    // in `weights`) into the final encoding: appends to `clauses`, takes
    // fresh variables from `limitVar`, writes the files named after
    // `outputBase`.  `solver` is the solver path, or null when none was given.
    virtual void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                          const char* solver, const char* outputBase, int& limitVar, bool compile) = 0;

    // Prints the optimum found by the last agregate when it is not one
    // number printed on the way (the lexicographic vectors); nothing by default.
    virtual void reportOptimum() {}

    // The instance's parts (0: integrity constraint, k: source k), borrowed:
    // when the solver finds no model of the hard clauses, the first part
    // without model among the first `checked` is named (status 3).  A DA²
    // frame checks the integrity constraint alone: its sources may have no
    // model.
    void setInstanceParts(const std::vector<ClauseSet>* instanceParts, size_t checked = SIZE_MAX) {
        parts = instanceParts;
        checkedParts = checked;
    }
    // The names of the sources (a profile's; "" unnamed), for that line.
    void setSourceNames(const std::vector<std::string>& names) { sourceNames = names; }

    // Whether a series of WCNF files reuses the previous file (default); the
    // tests compare both ways.
    void setWcnfReuse(bool on) { writer.setWcnfReuse(on); }

   protected:
    // The settings of the run, and N, the number of input variables (those
    // that the projection lines of the result CNF name).
    Agregator(const RunOptions& options, int nbInputVariables)
        : writer(options, nbInputVariables), runOptions(options) {}

    // The run's JSON report; null when none was asked for.
    Report* report() const { return runOptions.report; }

    using WcnfTrace = ProblemWriter::WcnfTrace;

    // The writers of ProblemWriter, with the settings of the run.
    void printWcnfFormula(const std::string& fileName, int headerVars, const std::vector<int>& softClauses,
                          const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard,
                          WcnfTrace* trace = nullptr) const;
    // Both also record the file written in the JSON report, when there is one.
    void printCnfFormula(const std::string& fileName, int headerVars, const ClauseSet& hard) const;
    // Runs `solver` on "<outputBase>.wcnf", writes the cost values it prints
    // into "<outputBase>.opt" and returns the optimum: the last cost printed.
    // `softClauses` are the soft literals of the problem: a solver that finds
    // a model satisfying all of them (always so without soft clauses) and
    // prints no cost has found cost 0.  Ends the process when no optimum
    // comes back (status 3) or the run cannot be carried out (status 2).
    // Virtual for one reason: the differential fuzz target replaces the
    // external solver by an exact in-process one.
    virtual Weight computeOptim(const char* solver, const std::string& outputBase, const std::vector<int>& softClauses);
    // The problem of the next solver runs has `headerVars` in its header:
    // computeOptim keeps the values that the model the solver prints gives
    // to its variables, for refuseFalseOptimum.
    // NOTE: the header's count is the next free index, which no clause of the
    // problem names and the fixing clauses may take: its value is not kept.
    void keepModelOf(int headerVars) { modelVars = headerVars - 1; }

    // Ends the process naming the first part without model, when there is one.
    void refuseInconsistentInstance() const;

    // The check of an optimum `claim` ("the optimum 3") that the solver
    // claimed and `result`, the result CNF, fixes.  With parts that each have
    // a model the hard clauses have one, and the true optimum keeps at least
    // one of them: a result without model means a false claim.  Made only
    // when the instance's parts are known (the merging frame sets them).
    // The model that the last solver run printed shows a model of the
    // result when it extends to one (extendsToModel): it satisfies the
    // problem's hard clauses, and a model whose cost is the claim satisfies
    // the clauses fixing the aggregate to it once their fresh variables take
    // the values its aggregate gives them.  Otherwise (no model printed, or
    // one that does not extend) one SAT call on the whole result decides.
    // With -verbose 1 one line says which way and its time,
    //   "c check: the solver's model extends to the result CNF, T s"
    //   "c check: MiniSat found a model of the result CNF, T s"
    // A false claim ends the process (status 3) with one line on standard
    // error,
    //   "c ERROR! The solver claimed the optimum 3, which cannot be true: the result CNF has no model"
    // or the line of refuseInconsistentPart when a part has no model.
    void refuseFalseOptimum(const ClauseSet& result, const std::string& claim) const;
    // The result CNF of a one-problem aggregation, "<outputBase>.cnf", once
    // refuseFalseOptimum has checked the optimum `opt`.
    void writeOptimisedResult(const char* outputBase, int headerVars, const ClauseSet& clauses, Weight opt) const;

    // The distances and the source weights agree in number, and every source
    // weight is at least 1; otherwise one line and status 3.
    static void checkSources(const std::vector<std::vector<int>>& setBitVec, const std::vector<int>& weights);

    // The one-problem aggregations (sum, max, psum).  Writes
    // "<outputBase>.wcnf" with the soft unit clauses `soft` of weights
    // `weights`; without a solver that file is the only result and false is
    // returned.  With one, obtains the optimum into `opt`, refuses one outside
    // 0 .. `top` (status 3), prints and reports it, announces the result file
    // and returns true.
    bool optimiseOneProblem(const char* solver, const char* outputBase, const std::vector<int>& soft,
                            const std::vector<Weight>& weights, const ClauseSet& clauses, int headerVars, Weight top,
                            Weight& opt);
    // Ties the weighted sum of the literals `costLits` (coefficients `coeffs`)
    // to `opt`: the weighted counter over them (its variables and clauses
    // follow those already taken), then one unit clause per bit of the counter
    // that is 0 in `opt`, forbidding it.  Nothing when `costLits` is empty.
    static void fixWeightedSum(const std::vector<int>& costLits, const std::vector<Weight>& coeffs, Weight opt,
                               ClauseSet& clauses, int& limitVar);

   private:
    const std::vector<ClauseSet>* parts = nullptr;
    size_t checkedParts = SIZE_MAX;
    std::vector<std::string> sourceNames;
    ProblemWriter writer;
    RunOptions runOptions;
    int nbSolverRuns = 0;
    int modelVars = 0;
    std::vector<int8_t> solverModel;  // of the last solver run, empty when it printed none
};

}  // namespace Minisat

#endif
