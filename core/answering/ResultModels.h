// Questions to the merged base that a satisfiability call answers: is this
// interpretation merged, give one merged model, one that satisfies extra
// clauses.  The result CNF is read back from its file, as the listing reads
// it, into one MiniSat solver; interpretations range over 1..A.
#ifndef vantrel_core_ResultModels_h
#define vantrel_core_ResultModels_h

#include <memory>
#include <string>
#include <vector>

#include "core/answering/SourceDistances.h"
#include "utils/ClauseSet.h"

namespace Minisat {

class ResultModels {
   public:
    // Reads `cnfFile` (a file that cannot be opened ends the process with
    // status 1, a malformed one with status 3); `atoms` is A.
    ResultModels(const std::string& cnfFile, int atoms);
    ~ResultModels();
    ResultModels(const ResultModels&) = delete;
    ResultModels& operator=(const ResultModels&) = delete;

    // The next free variable: clauses given to `find` may use fresh
    // variables from here on.
    int nextVariable() const;
    // Whether `i` extends to a model of the result.
    bool contains(const Interpretation& i);
    // A model of the result and of `extra` (appended for this call only, under
    // a fresh activation literal), projected on 1..A into `found`; false when
    // there is none.
    bool find(const ClauseSet& extra, Interpretation& found);

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Minisat

#endif
