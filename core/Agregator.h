// The aggregator interface, and the exchange with the external MaxSAT solver
// that every aggregator uses: write the optimisation problem as WCNF, run the
// solver on it and read the optimal cost back, write the final encoding as
// CNF.  Files are named after the output base name: "%s.wcnf", "%s.opt" (the
// cost values the solver printed, one per line) and "%s.cnf"; each is created
// or truncated and left on disk.
#ifndef vantrel_core_Agregator_h
#define vantrel_core_Agregator_h

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/RunOptions.h"
#include "utils/Cardinality.h"
#include "utils/ClauseSet.h"

namespace Minisat {

class Agregator {
   public:
    virtual ~Agregator() = default;

    // Combines the distance bit vectors `setBitVec` (one per source, weights
    // in `weights`) into the final encoding: appends to `clauses`, takes
    // fresh variables from `limitVar`, writes the files of base name
    // `nameFile`.  `solver` is the solver path, or null when none was given.
    virtual void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                          const char* solver, const char* nameFile, int& limitVar, bool compile) = 0;

   protected:
    // The settings of the run, and N, the number of input variables (those
    // that the projection lines of the result CNF name).
    Agregator(const RunOptions& options, int nbInputVariables)
        : runOptions(options), nbInputVariables(nbInputVariables) {}

    // What the last file of a series of WCNF problems holds (see
    // printWcnfFormula).
    struct WcnfTrace {
        bool valid = false;
        std::string name;
        const ClauseSet* hard = nullptr;
        size_t hardClauses = 0;  // clauses of *hard in the file
        ClauseSet::Mark hardMark;  // *hard's mark after them
        size_t headerLength = 0;
        std::string prefix;      // the top weight and its space
        off_t hardEnd = 0;       // offset of the first soft clause
        struct stat file {};     // the file as it was left
    };

    // Writes the weighted partial MaxSAT problem: header "p wcnf nbVar
    // #clauses top", the hard clauses weighted by top = (sum of the soft
    // weights) + 1, then one unit soft clause "w lit 0" per entry of
    // `softClauses`.  A weight sum beyond 64 bits is refused (status 3).
    //
    // A series of problems on one clause set that only grows (one file name,
    // one `trace` kept by the caller for the series) is written faster with
    // the same bytes: when the file is still as the previous call left it
    // and the header keeps its length (the top weight is the same), only the
    // header, the hard clauses appended since and the soft clauses are
    // written, over the previous file.
    void printWcnfFormula(const std::string& nameFile, int nbVar, const std::vector<int>& softClauses,
                          const std::vector<Weight>& weightSoftClauses, const ClauseSet& setOfHardClauses,
                          WcnfTrace* trace = nullptr);
    // Writes the clauses as DIMACS CNF, header "p cnf nbVar #clauses"; with
    // the option show, "c t pmc" and "c p show 1 .. N 0" come first.
    void printCnfFormula(const std::string& nameFile, int nbVar, const ClauseSet& setOfHardClauses);
    // Runs `solver` on "<nameFile>.wcnf", writes the cost values it prints
    // into "<nameFile>.opt" and returns the optimum: the last cost printed.
    // `softClauses` are the soft literals of the problem: a solver that finds
    // a model satisfying all of them (always so without soft clauses) and
    // prints no cost has found cost 0.  Ends
    // the process when no optimum comes back (status 3) or the run cannot be
    // carried out (status 2).  Virtual for one reason: the differential fuzz
    // target replaces the external solver by an exact in-process one.
    virtual Weight computeOptim(const char* solver, const std::string& nameFile,
                                const std::vector<int>& softClauses);

   public:
    // Whether a series of WCNF files reuses the previous file (default); the
    // tests compare both ways.
    void setWcnfReuse(bool on) { reuseWcnf = on; }

   private:
    bool editWcnf(const std::string& nameFile, const char* header, size_t headerLength, const std::string& prefix,
                  const std::vector<int>& softClauses, const std::vector<Weight>& weightSoftClauses,
                  const ClauseSet& hard, WcnfTrace& trace);

    bool reuseWcnf = true;
    RunOptions runOptions;
    int nbInputVariables;
    int nbSolverRuns = 0;
};

}  // namespace Minisat

#endif
