// The twin's definitions, written from the definitions alone.
#include "tests/RemovedTwin.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace test {

// F runs parallel to t.items, and the result has one entry per weight, 0 for a source with nothing
// falsified, so callers can pair c[k] with t.weights[k].
std::vector<int64_t> counts(const Twin& t, const std::vector<bool>& F) {
    std::vector<int64_t> c(t.weights.size(), 0);
    for (size_t i = 0; i < F.size(); ++i)
        if (F[i]) c[t.items[i].source]++;
    return c;
}

// The strategy's aggregate as a vector compared lexicographically (one
// number for sigma, card and max; the leximax vector for gmax).
std::vector<int64_t> aggregate(const Twin& t, const std::string& s, const std::vector<bool>& F) {
    const std::vector<int64_t> c = counts(t, F);
    if (s == "sigma") {
        int64_t v = 0;
        // Weights 2 and 1 with counts 1 and 3 give 2*1 + 1*3 = 5; max takes the larger product, 3.
        for (size_t k = 0; k < c.size(); ++k) v += t.weights[k] * c[k];
        return {v};
    }
    if (s == "max") {
        int64_t v = 0;
        for (size_t k = 0; k < c.size(); ++k) v = std::max(v, t.weights[k] * c[k]);
        return {v};
    }
    if (s == "card") {
        // One set for all sources: an item falsified in two of them under the same key counts
        // once, and weights play no part.
        std::set<std::string> keys;
        for (size_t i = 0; i < F.size(); ++i)
            if (F[i]) keys.insert(t.items[i].key);
        return {(int64_t)keys.size()};
    }
    if (s == "gmax") {
        std::vector<int64_t> v;
        // Each count is repeated weight times, so vectors of one twin have equal length. Weights 2
        // and 1 with counts 1 and 3 give 1 1 3, sorted to 3 1 1.
        for (size_t k = 0; k < c.size(); ++k) v.insert(v.end(), (size_t)t.weights[k], c[k]);
        std::sort(v.rbegin(), v.rend());
        return v;
    }
    return {};  // inclusion: every removed set
}

// Strict inclusion: equal sets give false, so comparing a model with itself never rules it out.
static bool properSubset(const std::vector<bool>& a, const std::vector<bool>& b) {
    bool smaller = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] && !b[i]) return false;
        if (b[i] && !a[i]) smaller = true;
    }
    return smaller;
}

std::vector<bool> falsified(const Twin& t, unsigned m) {
    std::vector<bool> f;
    for (const TwinItem& it : t.items) f.push_back(!it.holds(m));
    return f;
}

// Whether F(m) of a model m of the constraint is a removed set.
bool twinRemoved(const Twin& t, unsigned m) {
    const std::vector<bool> f = falsified(t, m);
    for (unsigned m2 = 0; m2 < (1u << t.N); ++m2)
        if (t.constraint(m2) && properSubset(falsified(t, m2), f)) return false;
    return true;
}

// The merged base by the definition.
std::set<unsigned> twinMerge(const Twin& t, const std::string& s) {
    // Only models of the constraint enter, so no other interpretation can rule out a removed set.
    std::map<unsigned, std::vector<bool>> F;
    for (unsigned m = 0; m < (1u << t.N); ++m) {
        if (!t.constraint(m)) continue;
        std::vector<bool> f;
        for (const TwinItem& it : t.items) f.push_back(!it.holds(m));
        F[m] = f;
    }
    std::vector<unsigned> removed;
    for (const auto& [m, f] : F) {
        bool minimal = true;
        for (const auto& [m2, g] : F) minimal = minimal && !properSubset(g, f);
        if (minimal) removed.push_back(m);
    }
    std::set<unsigned> base;
    std::vector<int64_t> best;
    for (unsigned m : removed) {
        const std::vector<int64_t> v = aggregate(t, s, F[m]);
        // The first candidate needs the empty test: best starts empty, and no vector is less than
        // that. For inclusion every aggregate is empty, so all candidates tie and stay.
        if (base.empty() || v < best) {
            base.clear();
            best = v;
        }
        if (v == best) base.insert(m);
    }
    return base;
}

bool clauseHolds(const Clause& c, unsigned m) {
    // Atom v is bit v-1 of m: with m = 1, literal -2 finds bit 1 clear and holds. An empty clause
    // falls through to false.
    for (int l : c)
        if (((m >> (std::abs(l) - 1)) & 1u) == (l > 0 ? 1u : 0u)) return true;
    return false;
}

std::string clauseKey(Clause c) {
    // Order and repeats vanish: 2 -1 2 becomes "-1 2 ".
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    std::string k;
    for (int l : c) k += std::to_string(l) + " ";
    return k;
}

Twin twinOf(const Instance& inst) {
    Twin t;
    t.N = inst.N;
    const Clauses mu = inst.integrity;
    // Captured by value, since the function outlives the local mu.
    t.constraint = [mu](unsigned m) { return satisfies(mu, m); };
    for (size_t k = 0; k < inst.sources.size(); ++k) {
        // A source without a listed weight weighs 1.
        t.weights.push_back(k < inst.sourceWeights.size() ? inst.sourceWeights[k] : 1);
        for (const auto& c : inst.sources[k]) {
            const Clause clause(c.begin(), c.end());
            t.items.push_back({k, clauseKey(clause), [clause](unsigned m) { return clauseHolds(clause, m); }});
        }
    }
    return t;
}

}  // namespace test
