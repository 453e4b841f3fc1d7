// The merging operator: the object that owns the hard clause set of a run and
// the fresh-variable counter `limitVar` (always the next free variable index),
// and borrows the instance read by the entry point.  Encoders and aggregators
// only append to the clause set and advance the counter.
#ifndef vantrel_core_MergingOperator_h
#define vantrel_core_MergingOperator_h

#include <string>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

class MergingOperator {
   public:
    // The instance containers must outlive the operator.  N is the length of
    // `wv` minus 1; an instance that mentions no variable (empty `wv`) has
    // N = 0.  `_solver` is the MaxSAT solver path, or null.
    MergingOperator(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                    const std::vector<int>& wv, const char* _solver)
        : nameFile(std::move(_nameFile)),
          sources(src),
          weightSource(ws),
          weightVariable(wv),
          limitVar(0),
          nbVar(wv.empty() ? 0 : (int)wv.size() - 1),
          solver(_solver) {}
    virtual ~MergingOperator() = default;
    MergingOperator(const MergingOperator&) = delete;
    MergingOperator& operator=(const MergingOperator&) = delete;

    // Builds the distances, aggregates them and writes the result files.
    virtual void run() = 0;

    // The distance bit vectors of the sources (least significant bit first),
    // as encoded by run(); empty before it.
    const std::vector<std::vector<int>>& distanceBits() const { return setBitVec; }
    // The hard clauses, and the end of the distance encoders in them: the
    // clauses before it are the integrity constraint first, then the frame
    // and the distances, without aggregate.
    const ClauseSet& hardClauses() const { return setOfHardClauses; }
    ClauseSet::Mark distancesEnd() const { return endOfDistances; }

   protected:
    // Refuses (status 3, one line on standard error) a negative variable
    // weight and a source weight below 1.
    void checkWeights() const;

    std::string nameFile;                     // output base name
    const std::vector<ClauseSet>& sources;    // 0: integrity constraint, k: source k
    ClauseSet setOfHardClauses;               // every clause built so far
    std::vector<std::vector<int>> selectors;  // [k-1][v]: selector of variable v in source k ([k-1][0] = 0)
    const std::vector<int>& weightSource;     // [k]: weight of source k
    const std::vector<int>& weightVariable;   // [v]: weight of variable v
    int limitVar;                             // next free variable index
    int nbVar;                                // N
    const char* solver;                       // MaxSAT solver path, or null
    std::vector<std::vector<int>> setBitVec;  // [k-1]: distance bit vector of source k
    ClauseSet::Mark endOfDistances;           // the end of the distance encoders in setOfHardClauses
};

}  // namespace Minisat

#endif
