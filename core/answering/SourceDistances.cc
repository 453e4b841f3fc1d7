// Least values of the distance bit vectors under assumptions.  A bit already
// 0 in the last model found needs no call: that model shows it can be 0.
#include "core/answering/SourceDistances.h"

#include <cstdlib>

#include "minisat/core/Solver.h"

namespace Minisat {

struct SourceDistances::Impl {
    Solver S;
    std::vector<std::vector<int>> bits;
    vec<Lit> assumps;

    Lit literal(int l) {
        const int v = std::abs(l) - 1;
        while (v >= S.nVars()) S.newVar();
        return mkLit(v, l < 0);
    }
    bool holds(Lit l) const { return S.model[var(l)] == (sign(l) ? l_False : l_True); }
};

SourceDistances::SourceDistances(const ClauseSet& frame, size_t skipped, ClauseSet::Mark end,
                                 const std::vector<std::vector<int>>& bits)
    : impl(new Impl) {
    impl->bits = bits;
    vec<Lit> lits;
    size_t index = 0;
    for (auto it = frame.begin(), stop = frame.from(end); it != stop; ++it, ++index) {
        if (index < skipped) continue;
        lits.clear();
        for (int l : *it) lits.push(impl->literal(l));
        impl->S.addClause_(lits);
    }
    // A bit the clauses never mention is false; it gets a variable all the same.
    for (const std::vector<int>& vector : impl->bits)
        for (int b : vector) impl->literal(b);
}

SourceDistances::~SourceDistances() = default;

bool SourceDistances::of(const Interpretation& i, std::vector<int64_t>& distances) {
    Impl& m = *impl;
    distances.clear();
    vec<Lit>& assumps = m.assumps;
    assumps.clear();
    for (size_t v = 0; v < i.size(); ++v) assumps.push(m.literal(i[v] ? (int)v + 1 : -(int)v - 1));
    if (!m.S.solve(assumps)) return false;
    const int fixed = assumps.size();
    for (const std::vector<int>& vector : m.bits) {
        int64_t value = 0;
        for (size_t j = vector.size() < 63 ? vector.size() : 63; j-- > 0;) {
            const Lit zero = ~m.literal(vector[j]);  // the bit false
            assumps.push(zero);
            if (m.holds(zero) || m.S.solve(assumps)) continue;
            assumps.last() = ~zero;
            value |= int64_t(1) << j;
        }
        distances.push_back(value);
        // The next source starts again from the interpretation alone; the
        // last model still fits it.
        assumps.shrink(assumps.size() - fixed);
    }
    return true;
}

}  // namespace Minisat
