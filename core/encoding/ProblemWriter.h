// Writing the problems of a merging run: the weighted partial MaxSAT problem
// given to the solver (WCNF) and the final encoding (DIMACS CNF).  Each file
// is written whole under a temporary name and renamed onto its name once
// complete; a write that fails ends the process with one line naming the file
// (status 1), and leaves nothing under that name.
//
// A series of WCNF problems on one clause set that only grows (the
// lexicographic optimisation writes one per group) is written faster with the
// same bytes: the previous file is edited in place rather than written anew.
#ifndef vantrel_core_ProblemWriter_h
#define vantrel_core_ProblemWriter_h

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/run/OutputFiles.h"
#include "core/run/RunOptions.h"
#include "utils/Cardinality.h"
#include "utils/ClauseSet.h"

namespace Minisat {

class ProblemWriter {
   public:
    // With the option show every CNF opens with the projection on the input
    // variables 1 .. `nbInputVariables`; with verbose every file written is
    // reported.
    ProblemWriter(const RunOptions& options, int _nbInputVariables)
        : show(options.show), verbose(options.verbose), nbInputVariables(_nbInputVariables) {}

    // What the last file of a series of WCNF problems holds (see writeWcnf).
    struct WcnfTrace {
        bool valid = false;
        std::string fileName;
        const ClauseSet* hard = nullptr;
        size_t hardClauses = 0;    // clauses of *hard in the file
        ClauseSet::Mark hardMark;  // *hard's mark after them
        size_t headerLength = 0;
        std::string prefix;   // the top weight and its space
        off_t hardEnd = 0;    // offset of the first soft clause
        struct stat file {};  // the file as it was left
    };

    // Writes the weighted partial MaxSAT problem to `fileName`: header "p wcnf
    // headerVars #clauses top", the hard clauses weighted by top = (sum of
    // the soft weights) + 1, then one unit soft clause "w lit 0" per entry of
    // `softClauses`.  A weight sum beyond 64 bits is refused (status 3).
    //
    // A series (one file name, one `trace` kept by the caller for the
    // series): when the file is still as the previous call left it and the
    // header keeps its length (the top weight is the same), only the header,
    // the hard clauses appended since and the soft clauses are written, over
    // the previous file.
    void writeWcnf(const std::string& fileName, int headerVars, const std::vector<int>& softClauses,
                   const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard,
                   WcnfTrace* trace = nullptr) const;
    // Writes the clauses to `fileName` as DIMACS CNF, header "p cnf
    // headerVars #clauses"; with the option show, "c t pmc" and "c p show 1
    // .. N 0" come first.
    void writeCnf(const std::string& fileName, int headerVars, const ClauseSet& hard) const;

    // Whether a series of WCNF files reuses the previous file (default); the
    // tests compare both ways.
    void setWcnfReuse(bool on) { reuseWcnf = on; }

   private:
    bool editWcnf(const std::string& fileName, const char* header, size_t headerLength, const std::string& prefix,
                  const std::vector<int>& softClauses, const std::vector<Weight>& weightSoftClauses,
                  const ClauseSet& hard, WcnfTrace& trace) const;

    bool show;
    bool verbose;
    int nbInputVariables;
    bool reuseWcnf = true;
};

}  // namespace Minisat

#endif
