// The number of models of a clause set over the variables 1..A, exactly and
// in decimal (it may pass 2^64), for the line of the distance table that
// says how many models it leaves out.  A depth-first search over the
// variables of the clauses not yet satisfied: where every clause is
// satisfied, the variables left free count 2^free at once, so a constraint
// of a few clauses over many variables is counted in a few steps.  The
// search has a budget; past it, or when a clause mentions a variable beyond
// A, the count is not known.
#ifndef vantrel_core_ModelCount_h
#define vantrel_core_ModelCount_h

#include <string>

#include "utils/ClauseSet.h"

namespace Minisat {

// The count in decimal, or "" when it is not known: a clause mentions a
// variable beyond `atoms`, or the search visits more than `budget` literals.
std::string countModels(const ClauseSet& clauses, int atoms, long long budget);

}  // namespace Minisat

#endif
