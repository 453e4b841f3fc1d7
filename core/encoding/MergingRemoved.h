// Removed-set merging (-removed STRATEGY), a syntax-based merging: the
// items of a source are its formula lines (profile) or its clauses (DIMACS),
// as for -within.  An interpretation ω, a model of the integrity constraint
// μ, falsifies a set F(ω) of items; F(ω) is a removed set when no model of
// μ falsifies a proper subset of it.  The merged base is made of the models
// ω of μ whose F(ω) is a removed set optimal for the strategy:
//   sigma      least Σ_k w_k·|F(ω) ∩ K_k|
//   card       least number of distinct formulas in F(ω) (the same formula
//              in several places counts once: a profile's formula text up to
//              blanks, a DIMACS clause as a set of literals)
//   max        least max_k w_k·|F(ω) ∩ K_k|
//   gmax       least leximax of the counts |F(ω) ∩ K_k|, each w_k times
//   inclusion  every removed set (the maximal consistent subsets of the
//              union of the sources, with μ)
// An item without model is falsified by every interpretation: no error.
//
// Encoding.  Every item gets an indicator f, "falsified", and the hard
// clauses (c ∨ f) for each clause c of the item: f false makes the item
// true (a formula item's clauses hold the definitions of its auxiliaries,
// so that they hold exactly when the formula does).  For card, items of the same formula share
// one indicator: they hold or fail together.  Each source's count is a bit
// vector (the weighted counter, coefficients 1) over its indicators; for
// card over the indicators met first in that source, so that the sum of
// the counts is the number of distinct formulas falsified.  These counts
// are the frame's "distances", which the listing and the questions read.
//
// sigma, card and gmax are one optimisation of the counts (the sum
// aggregator, card with every weight 1, the leximax aggregator): a least
// aggregate is ⊆-minimal by itself, since a proper subset of falsified
// items lowers some count and none raises.  max is the max aggregator, then
// minimality: under the optimum bound the ⊆-minimal indicator sets D_1..D_m
// (MinimalSets) are the optimal removed sets, and the result gets one
// selector s_j per set, s_j → (every item outside D_j true), and (∨ s_j).
// inclusion is the same selection over every minimal set, without solver.
// A minimal set of true indicators names falsified items only (an
// indicator true on a satisfied item can go false), so D_j = F(ω) for its
// models.
//
// Variable numbering, N variables:
//   1 .. N      the interpretation (integrity constraint)
//   N+1 ..      per source, per item, its indicator (none for an item
//               without clause, none for a formula met again under card);
//               then the counters of the sources in order; then the
//               aggregator's; then the selectors of the minimal sets.
#ifndef vantrel_core_MergingRemoved_h
#define vantrel_core_MergingRemoved_h

#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "core/encoding/MergingOperator.h"
#include "core/encoding/MergingWithin.h"
#include "core/reading/Dimacs.h"
#include "core/run/RunOptions.h"

namespace Minisat {

enum class RemovedStrategy { Sigma, Card, Max, Gmax, Inclusion };

struct RemovedEntry {
    const char* name;  // the word after -removed
    RemovedStrategy kind;
    // The operator (core/encoding/Operators.h) that aggregates the counts,
    // null for inclusion (no aggregate).
    const char* aggregation;
    // The optimum needs the ⊆-minimal sets to be selected (max, inclusion).
    bool selectsMinimal;
    // Every source weighs 1 in the aggregate (card).
    bool unweighted;
};

// The strategies, in the order the help and the messages list them.
const std::vector<RemovedEntry>& removedStrategies();
const RemovedEntry* findRemoved(const std::string& name);
// Their names between them `separator` ("|"), or ", " with " or " before
// the last when `separator` is null.
std::string removedNames(const char* separator);

// The key of each item of each source ([k-1][j-1]: item j of source k),
// equal for two items exactly when they are the same formula: a profile's
// formula text without blanks, a DIMACS clause's set of literals.
std::vector<std::vector<std::string>> removedItemKeys(const std::vector<ClauseSet>& sources, const ItemLayout& layout,
                                                      const InstanceNotes& notes);

class MergingRemoved : public MergingOperator {
   public:
    // `_a` (borrowed) aggregates the counts, null for inclusion; it was made
    // with the same options and N.  Refuses a negative variable weight and
    // a source weight below 1 (status 3).
    MergingRemoved(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                   const std::vector<int>& wv, const char* s, const RemovedEntry& _strategy, Agregator* _a,
                   const RunOptions& options, const ItemLayout& layout,
                   const std::vector<std::vector<std::string>>& keys);
    ~MergingRemoved() override = default;

    // The counts, the aggregator, the selection of the minimal sets, and
    // the result CNF "<nameFile>.cnf" (for max only when a solver gave the
    // optimum).  Past options.enumerationLimit removed sets: no result file,
    // status 3 (enumerationLimitPassed).
    void run() override;

    // The weights the aggregate gives the sources (every weight 1 for card).
    std::vector<int> aggregateWeights() const;
    // [k-1][j-1]: the indicator of item j of source k, true when the item
    // may be falsified (false makes it true); 0 for an item without clause,
    // which is never falsified.  Under card, items of one formula share it.
    const std::vector<std::vector<int>>& itemIndicatorsBySource() const { return itemIndicators; }
    // Removed sets enumerated by the last run, -1 when none were.
    long long removedSets() const { return enumerated; }

   private:
    void selectMinimalSets();

    const RemovedEntry& strategy;
    Agregator* a;
    RunOptions options;
    std::vector<int> indicators;                   // every distinct indicator, in order
    std::vector<std::vector<int>> sourceCounted;   // [k-1]: the indicators source k's count takes
    std::vector<std::vector<int>> itemIndicators;  // [k-1][j-1]: item j's indicator, 0 for none
    long long enumerated = -1;
};

}  // namespace Minisat

#endif
