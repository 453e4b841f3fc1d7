// An aggregator solved in the process: the exact MaxSAT optimiser of
// utils/MaxSat takes the place of the external solver, reading back the WCNF
// file the aggregator wrote.  The aggregator is otherwise the run's own: the
// same clauses, files and result CNF.  The postulate checker merges its
// small profiles so (Operator::build with AggregatorRequest::inProcess).
#ifndef vantrel_core_InProcess_h
#define vantrel_core_InProcess_h

#include <fstream>
#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "core/run/OutputNames.h"
#include "core/solving/MaxSatEngine.h"
#include "utils/Fatal.h"
#include "utils/MaxSat.h"

namespace Minisat {

// The WCNF file an aggregator wrote, read back (status 3 when it cannot be).
inline Wcnf readBack(const std::string& wcnf) {
    std::ifstream in(wcnf);
    Wcnf w;
    std::string error;
    if (!in || !readWcnf(in, w, error))
        fatal(stderr, ExitStatus::BadInput, "c ERROR! %s cannot be read back: %s\n", wcnf.c_str(), error.c_str());
    return w;
}

// No model of the hard clauses ends the run as the solver's verdict would
// (the part without model named, status 3).
template <class A>
class InProcess : public A {
   public:
    using A::A;

   protected:
    Weight computeOptim(const char*, const std::string& outputBase, const std::vector<int>&) override {
        const std::string wcnf = OutputNames(outputBase).wcnf;
        const Wcnf w = readBack(wcnf);
        Weight opt = exactOptimum(w);
        if (opt < 0) {
            this->refuseInconsistentInstance();
            fatal(stderr, ExitStatus::BadInput, "c ERROR! The hard clauses of %s have no model\n", wcnf.c_str());
        }
        return opt;
    }
};

// The same with the program's MaxSAT engine (core-guided) in place of the
// exact branch and bound, for the aggregators whose soft clauses are many
// and heavy (OWA: one per bit of every place of the sorted distances),
// where the branch and bound would try their subsets one by one.
template <class A>
class InProcessEngine : public A {
   public:
    using A::A;

   protected:
    Weight computeOptim(const char*, const std::string& outputBase, const std::vector<int>&) override {
        const std::string wcnf = OutputNames(outputBase).wcnf;
        const Wcnf w = readBack(wcnf);
        MaxSatEngine engine;
        const MaxSatEngine::Outcome outcome = engine.solve(w);
        if (outcome.status != MaxSatEngine::Status::Optimum) {
            this->refuseInconsistentInstance();
            fatal(stderr, ExitStatus::BadInput, "c ERROR! The hard clauses of %s have no model\n", wcnf.c_str());
        }
        return outcome.cost;
    }
};

}  // namespace Minisat

#endif
