// The aggregate of one interpretation's distances, its order and its text.
#include "core/answering/Aggregate.h"

#include <algorithm>

namespace Minisat {

// A plain number comes straight from the operator. Otherwise each distance is paired with its
// source's weight, the pairs are sorted, and equal distances are merged, so the vector's length
// depends on the distinct distances and not on the weights.
Aggregate Aggregate::of(const std::vector<int64_t>& distances, const std::vector<int>& weights, const Operator& op,
                        const OperatorSettings& settings) {
    Aggregate a;
    a.lexicographic = op.sorted();
    if (!a.lexicographic) {
        a.value = op.value(distances, weights, settings);
        return a;
    }
    for (size_t k = 0; k < distances.size(); ++k)
        a.sorted.emplace_back(distances[k], k < weights.size() ? weights[k] : 1);
    // Comparing distances alone is enough here: the order among equal distances does not matter,
    // since the merge below adds up their weights.
    if (op.aggregate == AggregateKind::Decreasing)
        std::sort(a.sorted.begin(), a.sorted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    else
        std::sort(a.sorted.begin(), a.sorted.end());
    // Equal distances make one run.
    std::vector<std::pair<int64_t, int64_t>> runs;
    // Needs sorted input, since only the last run is checked. Distances 3, 1, 1 with weights 1, 2,
    // 1 sort increasingly to (1,1), (1,2), (3,1) and merge to (1,3), (3,1).
    for (const auto& [d, m] : a.sorted)
        if (!runs.empty() && runs.back().first == d)
            runs.back().second += m;
        else
            runs.emplace_back(d, m);
    a.sorted = std::move(runs);
    return a;
}

// Walks both sorted vectors run by run to the first position where they
// differ; position 0 when they are equal.
static Aggregate::Loss firstDifference(const std::vector<std::pair<int64_t, int64_t>>& x,
                                       const std::vector<std::pair<int64_t, int64_t>>& y) {
    Aggregate::Loss loss;
    size_t i = 0, j = 0;
    // What is left of the current run on each side; the two sides may split equal entries into
    // runs of different lengths.
    int64_t leftX = i < x.size() ? x[i].second : 0, leftY = j < y.size() ? y[j].second : 0;
    int64_t position = 1;
    while (i < x.size() && j < y.size()) {
        if (x[i].first != y[j].first) {
            loss.position = position;
            loss.mine = x[i].first;
            loss.theirs = y[j].first;
            return loss;
        }
        // Skips the stretch both runs share in one step. For (0,1), (1,2) against (0,1), (1,1),
        // (3,1), position goes from 1 to 2 to 3, where 1 meets 3.
        const int64_t step = std::min(leftX, leftY);
        position += step;
        leftX -= step;
        leftY -= step;
        if (leftX == 0 && ++i < x.size()) leftX = x[i].second;
        if (leftY == 0 && ++j < y.size()) leftY = y[j].second;
    }
    // Vectors of one run share their length (the total source weight).
    return loss;
}

int Aggregate::compare(const Aggregate& o) const {
    if (!lexicographic) return value < o.value ? -1 : value > o.value ? 1 : 0;
    const Loss d = firstDifference(sorted, o.sorted);
    // Positions count from 1, so 0 can only mean that no difference was found.
    if (d.position == 0) return 0;
    return d.mine < d.theirs ? -1 : 1;
}

Aggregate::Loss Aggregate::lossTo(const Aggregate& o) const {
    if (lexicographic) return firstDifference(sorted, o.sorted);
    Loss loss;
    // Positive when `o` has the smaller, and so better, number.
    loss.difference = value - o.value;
    return loss;
}

std::string Aggregate::text(size_t maxShown) const {
    if (!lexicographic) return std::to_string(value);
    int64_t length = 0;
    // The multiplicities are summed first because the choice between the two notations depends on
    // the full length, not on the number of runs.
    for (const auto& run : sorted) length += run.second;
    std::string s = "(";
    for (const auto& [d, m] : sorted) {
        if (length <= (int64_t)maxShown) {
            for (int64_t i = 0; i < m; ++i) s += (s.size() > 1 ? ", " : "") + std::to_string(d);
        } else {
            s += (s.size() > 1 ? ", " : "") + std::to_string(d);
            if (m > 1) s += "*" + std::to_string(m);
        }
    }
    return s + ")";
}

bool Aggregate::expanded(int64_t maxLength, std::vector<int64_t>& out) const {
    out.clear();
    int64_t length = 0;
    for (const auto& run : sorted) {
        // Subtracting from the limit keeps the sum from overflowing. This pass ends before
        // anything is inserted, so a refusal leaves `out` empty and no oversized vector is built.
        if (run.second > maxLength - length) return false;
        length += run.second;
    }
    for (const auto& [d, m] : sorted) out.insert(out.end(), (size_t)m, d);
    return true;
}

}  // namespace Minisat
