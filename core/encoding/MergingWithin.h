// The merging frame of the DA² operators (-within sum|max).  A source is a
// list of items; the distance of an interpretation to an item is the least
// distance (the run's distance) to one of the item's models, and the distance
// to the source aggregates the distances to its items, by their sum or their
// largest.  The cross-source aggregators then take these distance bit
// vectors as they take a source's distance in the model-based frame.
//
// An item that is one clause needs no copy of the variables: an interpretation
// that falsifies it is at distance the least weight of a variable of the
// clause (flipping that variable satisfies it, and every model of the clause
// differs from the interpretation on one of its variables at least), under the
// Hamming and the drastic distance alike, and at distance 0 otherwise.  So
// the clause gets a fresh indicator f, the hard clause (clause, f), and f
// stands for "falsified" with that constant cost.  An item of several
// clauses (a formula) is restated on a private copy of the variables it
// mentions, linked by one selector per variable as in the model-based frame,
// and the distance encoder gives its distance bit vector.
//
// Variable numbering, N variables:
//   1 .. N           the merged interpretation (integrity constraint)
//   N+1 ..           per source in order, per item in order: the indicator of
//                    a clause item (none for a tautology or a clause whose
//                    cost is 0), or, for a formula item, the copies of its
//                    variables in increasing order, then their selectors;
//                    then the encoders of run(), in call order.
// Clause order: the integrity constraint, then per source and item the
// clause with its indicator, or the copied clauses and the two linking
// clauses of every selector; then whatever the encoders append.
#ifndef vantrel_core_MergingWithin_h
#define vantrel_core_MergingWithin_h

#include <functional>
#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingOperator.h"
#include "core/reading/Dimacs.h"
#include "core/run/RunOptions.h"

namespace Minisat {

enum class WithinAggregation { Sum, Max };

// How the clauses of each source fall into items.
struct ItemLayout {
    // starts[k-1]: the index of the first clause of each item of source k,
    // increasing, the first 0.  A source without entry (an empty `starts`
    // in particular) has one item per clause, as in the instance format.
    std::vector<std::vector<size_t>> starts;
    // How a refusal names item j (1-based) of source k; null: "Source K,
    // item J", or "Source K, clause J" for a source without entry.
    std::function<std::string(int k, int j)> name;
};

// The items of a profile (notes of parse_PROFILE): each formula line of a
// source is one item, its clauses with the definitions of its auxiliaries
// (so a formula that is one clause is a clause item, any other a formula
// item on its private copy), named "Source NAME, formula J (line L)", NAME
// the source's name or its number.
ItemLayout formulaItems(const InstanceNotes& notes);

class MergingWithin : public MergingOperator {
   public:
    // Builds the indicators and the copies.  Refuses (status 3, one line on
    // standard error, before anything is written) a negative variable
    // weight, a source weight below 1, and an item without model:
    //   "c ERROR! NAME has no model: an item without model has no distance"
    // `_d`, `_a` are borrowed; the aggregator was made with the same
    // options and N.
    MergingWithin(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                  const std::vector<int>& wv, const char* s, Distance* _d, WithinAggregation _within, Agregator* _a,
                  const RunOptions& options = RunOptions(), ItemLayout layout = ItemLayout());
    ~MergingWithin() override = default;

    // Per source: the distance bit vector of each formula item (the run's
    // distance encoder over its selectors), then the within-source
    // aggregation of the items into one bit vector, whose value is, in
    // every model, at least the aggregated distance and can always equal it:
    //   sum: the weighted counter over the indicators (coefficient: the
    //        clause's cost) and the formula items' bits (2^j);
    //   max: the drastic encoder's ladder over the indicators with their
    //        costs, and when formula items are present a bound vector B at
    //        least every item's vector (AgregatorLexico::bitVectorGreaterEqual,
    //        shorter vectors padded with one false filler).
    // A single term is its own vector; no term gives the empty vector
    // (distance always 0).  Then one call of the aggregator.
    void run() override;

   private:
    // What the distance to one source is made of.
    struct SourceTerms {
        std::vector<int> indicators;            // clause items: "the clause is falsified"
        std::vector<int> costs;                 // their costs, >= 1
        std::vector<std::vector<int>> diffs;    // formula items: "variable differs" literals
        std::vector<std::vector<int>> weights;  // their variables' weights
    };

    void addClauseItem(const std::vector<int>& clause, SourceTerms& terms);
    void addFormulaItem(const std::vector<std::vector<int>>& clauses, SourceTerms& terms);
    void withinSum(int k, const std::vector<std::vector<int>>& items, const SourceTerms& terms, std::vector<int>& bits);
    void withinMax(const std::vector<std::vector<int>>& items, const SourceTerms& terms, std::vector<int>& bits);

    Distance* d;
    WithinAggregation within;
    Agregator* a;
    RunOptions options;
    std::vector<SourceTerms> terms;  // [k-1]: source k
};

}  // namespace Minisat

#endif
