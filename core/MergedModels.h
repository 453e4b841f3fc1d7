// Listing the merged base: the models of a result CNF restricted to the input
// variables 1..N.  The CNF is read back from its file (the file is what the
// run delivers, so the listing shows what a user of the file gets), and MiniSat
// enumerates it with blocking clauses over 1..N only, so that every
// interpretation of the input variables is listed once however many ways the
// auxiliary variables extend it.
#ifndef vantrel_core_MergedModels_h
#define vantrel_core_MergedModels_h

#include <string>

namespace Minisat {

// Prints each model as "v l1 .. lN 0" (literal v or -v for variable v, "v 0"
// when N = 0), at most `limit` of them (0: all), then "c Number of merged
// models: M", or "... at least M" when more models remain after the limit.
// Returns the number of models printed.  A file that cannot be opened ends
// the process (status 1), a malformed one too (status 3).
long long printMergedModels(const std::string& cnfFile, int N, int limit);

}  // namespace Minisat

#endif
