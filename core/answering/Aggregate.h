// The aggregate of an interpretation's distances under the run's operator,
// as the listing, the report and the questions about single interpretations
// show it (the distance table, -explain): one number, or the sorted vector,
// as the operator's entry says (core/encoding/Operators.h).  A sorted vector is kept as runs (distance,
// multiplicity), each distance repeated as many times as its source weighs,
// so that large source weights cost nothing.  Smaller is better in both
// kinds: the least number, the lexicographically least vector.
#ifndef vantrel_core_Aggregate_h
#define vantrel_core_Aggregate_h

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/encoding/Operators.h"

namespace Minisat {

struct Aggregate {
    bool lexicographic = false;
    int64_t value = 0;                                // a number
    std::vector<std::pair<int64_t, int64_t>> sorted;  // a sorted vector: (distance, multiplicity) runs

    // The aggregate of `distances` (one per source) with the source weights
    // `weights` (1 past their end) under operator `op` with its options
    // `settings`: its number, or the distances sorted increasingly or
    // decreasingly.
    static Aggregate of(const std::vector<int64_t>& distances, const std::vector<int>& weights, const Operator& op,
                        const OperatorSettings& settings);

    // -1, 0 or 1 as this aggregate is better than, equal to or worse than `o`
    // (both of the same kind).
    int compare(const Aggregate& o) const;

    // Where this aggregate loses to a better `o`: for a number, the
    // difference; for a sorted vector, the first position (from 1) where the
    // two differ, with both entries.
    struct Loss {
        int64_t difference = 0;
        int64_t position = 0;
        int64_t mine = 0, theirs = 0;
    };
    Loss lossTo(const Aggregate& o) const;

    // "7", or the sorted vector "(0, 1, 1, 3)"; a vector of more than
    // `maxShown` entries is written by runs, "(0, 1*2, 3)".
    std::string text(size_t maxShown = 24) const;
    // The sorted vector written out in full into `out`; false when it would
    // pass `maxLength` entries.
    bool expanded(int64_t maxLength, std::vector<int64_t>& out) const;
};

}  // namespace Minisat

#endif
