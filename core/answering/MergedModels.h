// Listing the merged base: the models of a result CNF restricted to the input
// variables 1..N.  The CNF is read back from its file (the file is what the
// run delivers, so the listing shows what a user of the file gets), and
// MiniSat enumerates its projections on 1..N by backtracking over those
// variables, each interpretation of 1..N listed once however many ways the
// auxiliary variables extend it.
#ifndef vantrel_core_MergedModels_h
#define vantrel_core_MergedModels_h

#include <functional>
#include <string>
#include <vector>

#include "core/encoding/Operators.h"

namespace Minisat {

class Report;

// What the listing says beside each model and in its count.
struct ModelNotes {
    // One distance bit vector per source (variables of the result CNF, least
    // significant bit first), read in each model.  In a result CNF whose
    // aggregate is fixed to the optimum every bit vector holds exactly the
    // distance of the model to its source.
    std::vector<std::vector<int>> distanceBits;
    std::vector<int> sourceWeights;  // one per source
    // The run's operator adds the distances and their aggregate; null: no
    // distance line.
    const Operator* op = nullptr;
    // The aggregate's name on the lines: the operator's, or this one (a
    // removed-set strategy's).
    const char* aggregateName = nullptr;
    OperatorSettings settings;  // its options
    // names[v], v = 1..N: the name of variable v ("" when it has none); an
    // empty vector: no names line.
    std::vector<std::string> names;
    // The header's count of variables: D > N makes the D - N unused
    // variables free in every model, and the count line gives both figures.
    int declaredVariables = 0;
    // sourceNames[k-1]: the name of source k ("" when it has none); an empty
    // vector: no sources line.
    std::vector<std::string> sourceNames;
    // Asked before each model: true ends the listing there, as its limit
    // would (the library's interrupt and time limit).  Empty: never.
    std::function<bool()> stop;
    // What the count line counts: "merged models", or the models of a
    // revision's or an update's result.
    const char* counted = "merged models";
};

// Prints each model as "v l1 .. lN 0" (literal v or -v for variable v, "v 0"
// when N = 0), at most `limit` of them (0: all), then "c Number of merged
// models: M", or "... at least M" when more models remain after the limit.
// With source names and distances, one line "c sources: S1 .. Sn" (each
// source by its name, its number when unnamed) comes first.
// With notes, each "v" line is followed by
//   "c names: l1 .. lN"   each literal by its name (the number when unnamed),
//   "c distances d1 .. dn, AGG A"   (N > 0) the distance to each source, and the
//                         operator's name and aggregate: one number ("AGG
//                         7"), or the sorted vector of the distances, each
//                         repeated w_k times, a run of m > 1 equal values
//                         written "d*m" ("AGG 0 1*2 3");
// and with D = declaredVariables > N the count line ends with
// " over variables 1..N, M x 2^(D-N) = T over the D declared variables"
// (T left out when it passes 2^63 - 1).
// Each model and the count also go into `report`, when there is one.
// Returns the number of models printed.  A file that cannot be opened ends
// the process (status 1), a malformed one too (status 3).
long long printMergedModels(const std::string& cnfFile, int N, int limit, const ModelNotes& notes = ModelNotes(),
                            Report* report = nullptr);

}  // namespace Minisat

#endif
