// The aggregate of an interpretation's distances under the run's
// aggregation, as the questions about single interpretations show it (the
// distance table, -explain): one number for sum, max and psum, the sorted
// vector for leximin and leximax.  A sorted vector is kept as runs (distance,
// multiplicity), each distance repeated as many times as its source weighs,
// so that large source weights cost nothing.  Smaller is better in both
// kinds: the least number, the lexicographically least vector.
#ifndef vantrel_core_Aggregate_h
#define vantrel_core_Aggregate_h

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Minisat {

struct Aggregate {
    bool lexicographic = false;
    int64_t value = 0;                                // sum, max, psum
    std::vector<std::pair<int64_t, int64_t>> sorted;  // leximin, leximax: (distance, multiplicity) runs

    // The aggregate of `distances` (one per source) with the source weights
    // `weights` (same length): "sum" w*d summed, "max" the largest w*d (0
    // without source), "psum" w*d^power summed, "leximin" the increasing,
    // "leximax" the decreasing sorted vector.
    static Aggregate of(const std::vector<int64_t>& distances, const std::vector<int>& weights,
                        const std::string& aggregation, int power);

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
