// The extended DIMACS text of an instance (`vantrel INPUT OUT -dimacs`
// writes OUT.cnf with it): what a profile says, in the format every version
// reads.  The atoms keep their numbers and their names ("c name V TEXT"),
// the auxiliaries of the formulas follow them with weight 0, each source's
// name and formulas stand in comments before its clauses.  Read back, it is
// the same instance: the same clauses in the same order, the same weights.
#ifndef vantrel_core_InstanceWriter_h
#define vantrel_core_InstanceWriter_h

#include <string>
#include <vector>

#include "core/reading/Dimacs.h"
#include "utils/ClauseSet.h"

namespace Minisat {

// Writes the instance whole to `fileName` (ends the process with status 1
// when it cannot).  The header counts max(N, declared) variables.
void writeInstance(const std::string& fileName, const std::vector<ClauseSet>& src, const std::vector<int>& wSrc,
                   const std::vector<int>& wVar, const InstanceNotes& notes);

}  // namespace Minisat

#endif
