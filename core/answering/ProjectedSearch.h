// The models of a CNF file projected on its variables 1..N, one by one, by
// a depth-first search over those variables without blocking clauses: a
// listing of a million models costs a million times one model (see
// ProjectedSearch.cc).
#ifndef vantrel_core_ProjectedSearch_h
#define vantrel_core_ProjectedSearch_h

#include <memory>
#include <string>
#include <vector>

#include "minisat/core/Solver.h"
#include "utils/ClauseSet.h"

namespace Minisat {

// DIMACS CNF from a file (plain or gzip) into `S`: comment and header lines
// skipped, variables created as the clauses mention them.  A file that
// cannot be opened ends the process (status 1), a malformed one too (3).
void readCnfFile(const std::string& cnfFile, Solver& S);

class ProjectedModels {
   public:
    ProjectedModels(const std::string& cnfFile, int N);
    // The same over clauses in memory (the distance table's constraint).
    ProjectedModels(const ClauseSet& clauses, int N);
    ~ProjectedModels();
    // The next model, false when none is left.  Every projection on 1..N
    // comes once, in an order fixed by the file.
    bool next();
    // The values of the last model (entry v-1 for variable v; the auxiliary
    // variables hold the values of one extension).
    const vec<lbool>& model() const;
    // The input literals of the last model, in the order of the search: the
    // literals of consecutive models agree up to where their branches part.
    const vec<Lit>& inputs() const;

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The least value of a bit vector of a CNF (literals, least significant
// bit first; a variable the CNF never mentions is false) over the models
// that agree with a given model on the input variables 1..N.  Calls one
// after the other share the propagation of the input literals that their
// orders have in common from the first on.
class LeastValue {
   public:
    LeastValue(const std::string& cnfFile, int N);
    ~LeastValue();
    // `inputs`: the input literals of `found`, a model of the CNF (entry
    // v-1 for variable v), one per input variable in any order.
    long long of(const vec<Lit>& inputs, const vec<lbool>& found, const std::vector<int>& bits);

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Minisat

#endif
