// The files a merging run writes, all named after its output base name: the
// optimisation problem "<base>.wcnf", the costs the solver printed
// "<base>.opt", the result encoding "<base>.cnf", and the lock of the name
// "<base>.lock".  Computed once here, so that the command line, the writer,
// the solver exchange and the listing of the merged models agree on them.
#ifndef vantrel_core_OutputNames_h
#define vantrel_core_OutputNames_h

#include <string>

namespace Minisat {

struct OutputNames {
    explicit OutputNames(const std::string& outputBase)
        : base(outputBase),
          wcnf(outputBase + ".wcnf"),
          opt(outputBase + ".opt"),
          cnf(outputBase + ".cnf"),
          lock(outputBase + ".lock") {}

    std::string base, wcnf, opt, cnf, lock;
};

}  // namespace Minisat

#endif
