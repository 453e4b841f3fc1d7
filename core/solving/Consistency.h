// Which part of an instance has no model.  A consistent integrity
// constraint and consistent sources always give hard clauses with a model:
// each source lives on its own copy of the variables, tied to the merged
// interpretation only through selectors that may all be false.  So when the
// hard clauses turn out to have no model (the solver finds none, or, for a
// run that needs no solver, at once), the parts are checked alone with
// MiniSat and the first part without model is named.
#ifndef vantrel_core_Consistency_h
#define vantrel_core_Consistency_h

#include <cstdint>
#include <string>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

// Whether the clauses of `part` have a model.
bool hasModel(const ClauseSet& part);

// Whether the partial assignment `values` extends to a model of `cnf`:
// values[v] is 1 (true), -1 (false) or 0 (none) for variable v, variables
// beyond its end have none.  False at once when it falsifies a clause;
// otherwise the clauses it leaves open, cut to their literals without value
// and renumbered, go to hasModel (no call when none is open).  One pass over
// `cnf`: a model of the solver's problem shows this way that a result CNF,
// the same clauses and a few more over fresh variables, has a model.
bool extendsToModel(const ClauseSet& cnf, const std::vector<int8_t>& values);

// The first part without model among the first `count` (all by default): 0
// the integrity constraint (parts[0]), k source k; -1 when each has one.
int firstInconsistentPart(const std::vector<ClauseSet>& parts, size_t count = SIZE_MAX);

// Ends the process (status 3) when a part has no model, with one line on
// standard error:
//   "c ERROR! The hard clauses have no model: the integrity constraint has no model"
//   "c ERROR! The hard clauses have no model: source K has no model"
// the source named as well when `sourceNames[K-1]` names it (a profile's):
//   "c ERROR! The hard clauses have no model: source K (NAME) has no model"
// Only the first `count` parts are looked at (all by default).
void refuseInconsistentPart(const std::vector<ClauseSet>& parts, const std::vector<std::string>& sourceNames = {},
                            size_t count = SIZE_MAX);

}  // namespace Minisat

#endif
