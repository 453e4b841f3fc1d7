// Merging small profiles inside the process, for the postulate checker: the
// program's own frame, distance, within-source aggregation and aggregator
// build the encoding and write their files in a private folder, and the
// exact MaxSAT optimiser of utils/MaxSat solves each problem in place of an
// external solver.  The merged base is read back from the result CNF as a
// set of interpretations.
//
// Interpretations of the N <= 6 atoms are numbers 0 .. 2^N - 1 (bit v-1 is
// atom v) and a set of them is a 64-bit mask (bit i is interpretation i).
#ifndef vantrel_core_InProcessMerge_h
#define vantrel_core_InProcessMerge_h

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/encoding/Operators.h"

namespace Minisat {

using ModelSet = uint64_t;
constexpr int maxProfileAtoms = 6;

using SmallClause = std::vector<int>;
using SmallCnf = std::vector<SmallClause>;

// A profile: the integrity constraint and the sources, each a clause list
// over atoms 1..N (each clause an item of DA² merging); `weights` one per
// source, or empty for weight 1 everywhere.
struct SmallProfile {
    SmallCnf constraint;
    std::vector<SmallCnf> sources;
    std::vector<int> weights;
};

// The models of a clause list among the interpretations of N atoms.
ModelSet modelsOf(const SmallCnf& cnf, int N);
// Every interpretation of N atoms.
inline ModelSet allModels(int N) { return N >= maxProfileAtoms ? ~(ModelSet)0 : ((ModelSet)1 << (1 << N)) - 1; }

// The operator: "hamming" or "drastic", the name of an operator of
// core/encoding/Operators.h (its options are the settings that
// InProcessMerge takes), and the name of a within-source aggregation (null:
// model-based); or a removed-set strategy (each clause of a source an item).
struct OperatorWords {
    const char* distance;
    const char* aggregation;
    const char* within;
    // A removed-set strategy (core/encoding/MergingRemoved.h): with it the
    // three words above are not read.
    const char* removed = nullptr;
};

class InProcessMerge {
   public:
    // Makes the private folder (status 1 when it cannot); it goes with the
    // object, or at exit.  `settings`: the operator's options (-quota, -owa:
    // their rules for every total source weight are quotaOf and
    // owaWeightsFor).  `silence`: standard output is silenced during each run
    // (the program's runs print there; a library call's print nowhere).
    InProcessMerge(OperatorWords op, int N, const OperatorSettings& settings = OperatorSettings(), bool silence = true);
    ~InProcessMerge();
    InProcessMerge(const InProcessMerge&) = delete;
    InProcessMerge& operator=(const InProcessMerge&) = delete;

    // The merged base of `p`, remembered by the profile's text.  A
    // constraint without model gives the empty set without a run (the
    // program refuses it); any other failure of the run ends the process
    // as the run would (status 3).
    ModelSet merge(const SmallProfile& p);

    // Number of merging runs made so far.
    long runs() const { return nbRuns; }

   private:
    ModelSet run(const SmallProfile& p);

    OperatorWords op;
    int N;
    OperatorSettings settings;
    bool silence;
    std::string folder;
    std::map<std::string, ModelSet> cache;
    long nbRuns = 0;
};

}  // namespace Minisat

#endif
