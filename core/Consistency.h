// Which part of an instance has no model.  A consistent integrity
// constraint and consistent sources always give hard clauses with a model:
// each source lives on its own copy of the variables, tied to the merged
// interpretation only through selectors that may all be false.  So the parts
// are checked alone, with MiniSat, before anything is encoded, and the first
// part without model is named.
#ifndef vantrel_core_Consistency_h
#define vantrel_core_Consistency_h

#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

// Whether the clauses of `part` have a model.
bool hasModel(const ClauseSet& part);

// The first part without model: 0 the integrity constraint (parts[0]), k
// source k; -1 when every part has one.
int firstInconsistentPart(const std::vector<ClauseSet>& parts);

// Ends the process (status 3) when a part has no model, with one line on
// standard error:
//   "c ERROR! The hard clauses have no model: the integrity constraint has no model"
//   "c ERROR! The hard clauses have no model: source K has no model"
void refuseInconsistentPart(const std::vector<ClauseSet>& parts);

}  // namespace Minisat

#endif
