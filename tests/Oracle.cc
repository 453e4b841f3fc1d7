/*
 * Finds merged bases by testing interpretations one by one. Both merge and mergeWithin hand
 * mergeBy a function giving the distance to a source; mergeBy walks the models of the integrity
 * constraint, folds the weighted distances into a number or a sorted vector, and keeps the
 * interpretations that tie for the least. Distances enumerate the 2^N masks again for each source
 * and interpretation, so N has to stay small. The random part draws instances from the caller's
 * generator, whose state carries over between calls.
 */
#include "tests/Oracle.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace test {

const char* distanceWord(DistanceKind d) { return d == DistanceKind::Hamming ? "hamming" : "drastic"; }

const char* aggregatorWord(AggregatorKind a) {
    switch (a) {
        case AggregatorKind::Sum:
            return "sum";
        case AggregatorKind::Leximin:
            return "leximin";
        case AggregatorKind::Leximax:
            return "leximax";
        case AggregatorKind::Max:
            return "max";
        case AggregatorKind::Psum:
            return "psum";
    }
    return "";
}

static void putClauses(std::ostringstream& out, const Clauses& cls) {
    for (const std::vector<int>& c : cls) {
        for (int l : c) out << l << ' ';
        out << "0\n";
    }
}

std::string Instance::text() const {
    std::ostringstream out;
    out << "c random merging instance\n";
    // The second number is the count of sources, not of clauses.
    out << "p cnf " << N << ' ' << sources.size() << '\n';
    putClauses(out, integrity);
    for (size_t k = 0; k < sources.size(); ++k) {
        out << "s " << sourceWeights[k] << '\n';
        putClauses(out, sources[k]);
    }
    for (int v = 1; v <= N; ++v) out << "w " << v << ' ' << variableWeights[v - 1] << '\n';
    return out.str();
}

bool satisfies(const Clauses& cls, unsigned m) {
    for (const std::vector<int>& c : cls) {
        bool sat = false;
        for (int l : c) {
            // Literal l reads bit |l| - 1, so 0 is not a valid literal. With m = 0b01, literal -2
            // reads a 0 bit, which agrees with its sign and satisfies the clause.
            bool val = (m >> ((l < 0 ? -l : l) - 1)) & 1;
            if (val == (l > 0)) sat = true;
        }
        if (!sat) return false;
    }
    return true;
}

std::vector<unsigned> models(const Clauses& cls, int N) {
    std::vector<unsigned> ms;
    // N = 0 still gives one mask, 0, so an empty clause set has a model there. N must stay below
    // the bit width of unsigned for the shift.
    for (unsigned m = 0; m < (1u << N); ++m)
        if (satisfies(cls, m)) ms.push_back(m);
    return ms;
}

int64_t distance(const Instance& inst, DistanceKind d, unsigned i, unsigned m) {
    int64_t dist = 0;
    for (int v = 1; v <= inst.N; ++v) {
        if (((i ^ m) >> (v - 1) & 1) == 0) continue;
        int64_t w = inst.variableWeights[v - 1];
        dist = d == DistanceKind::Hamming ? dist + w : std::max(dist, w);
    }
    return dist;
}

int64_t distanceToSource(const Instance& inst, DistanceKind d, unsigned i, size_t k) {
    int64_t best = -1;
    for (unsigned m : models(inst.sources[k], inst.N)) {
        int64_t dist = distance(inst, d, i, m);
        if (best < 0 || dist < best) best = dist;
    }
    return best;
}

static int64_t powerOf(int64_t v, int power) {
    int64_t r = 1;
    for (int i = 0; i < power; ++i) r *= v;
    return r;
}

Merged merge(const Instance& inst, DistanceKind d, AggregatorKind a, int power) {
    return mergeBy(
        inst, [&](unsigned i, size_t k) { return distanceToSource(inst, d, i, k); }, a, power);
}

const char* withinWord(WithinKind w) { return w == WithinKind::Sum ? "sum" : "max"; }

int64_t distanceToItem(const Instance& inst, DistanceKind d, unsigned i, const Clauses& item) {
    int64_t best = -1;
    for (unsigned m : models(item, inst.N)) {
        int64_t dist = distance(inst, d, i, m);
        if (best < 0 || dist < best) best = dist;
    }
    // Thrown rather than returned as -1, since withinDistance would add the -1 to its total and
    // hide the missing model.
    if (best < 0) throw std::logic_error("oracle: an item without model");
    return best;
}

int64_t withinDistance(const Instance& inst, DistanceKind d, WithinKind w, unsigned i, size_t k, const Items& items) {
    std::vector<Clauses> own;
    // The test is on the whole list: when items is not empty, a source whose items[k] is empty
    // gets distance 0 and does not fall back to its clauses.
    if (items.empty())
        for (const std::vector<int>& c : inst.sources[k]) own.push_back({c});
    int64_t total = 0;
    for (const Clauses& item : items.empty() ? own : items[k]) {
        int64_t dist = distanceToItem(inst, d, i, item);
        total = w == WithinKind::Sum ? total + dist : std::max(total, dist);
    }
    return total;
}

Merged mergeWithin(const Instance& inst, DistanceKind d, WithinKind w, AggregatorKind a, int power,
                   const Items& items) {
    return mergeBy(
        inst, [&](unsigned i, size_t k) { return withinDistance(inst, d, w, i, k, items); }, a, power);
}

Merged mergeBy(const Instance& inst, const SourceDistance& distanceTo, AggregatorKind a, int power) {
    const bool lexico = a == AggregatorKind::Leximin || a == AggregatorKind::Leximax;
    Merged result;
    bool first = true;
    for (unsigned i : models(inst.integrity, inst.N)) {
        int64_t sum = 0;
        std::vector<int64_t> sorted;
        for (size_t k = 0; k < inst.sources.size(); ++k) {
            int64_t dist = distanceTo(i, k);
            if (dist < 0) throw std::logic_error("oracle: a source without model");
            const int64_t w = inst.sourceWeights[k];
            if (a == AggregatorKind::Sum) sum += w * dist;
            if (a == AggregatorKind::Max) sum = std::max(sum, w * dist);
            if (a == AggregatorKind::Psum) sum += w * powerOf(dist, power);
            // A source of weight 2 at distance 3 adds 3, 3. Weight 0 adds nothing, and a negative
            // weight would become a huge count.
            if (lexico) sorted.insert(sorted.end(), (size_t)w, dist);
        }
        // Sorting through reverse iterators gives decreasing order: 0, 2, 2 becomes 2, 2, 0.
        if (a == AggregatorKind::Leximax)
            std::sort(sorted.rbegin(), sorted.rend());
        else
            std::sort(sorted.begin(), sorted.end());

        // Vectors compare lexicographically, and all have the same length, the sum of the source
        // weights. In the first round result holds only defaults, so first decides instead.
        bool better = !lexico ? sum < result.sum : sorted < result.sorted;
        bool equal = !lexico ? sum == result.sum : sorted == result.sorted;
        // A strictly better aggregate drops the ties kept so far. With Psum values 4, 3, 3, 8 for
        // masks 0 to 3, base goes from {0} to {1} to {1, 2} and stays.
        if (first || better) {
            result.base.clear();
            result.sum = sum;
            result.sorted = sorted;
        }
        if (first || better || equal) result.base.insert(i);
        first = false;
    }
    return result;
}

// Both ends are included. hi must not be below lo: hi = lo - 1 would make the modulus 0.
static int pick(std::mt19937& rng, int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); }

static Clauses randomClauses(std::mt19937& rng, int N, int maxClauses) {
    Clauses cls;
    // Without variables, the clause length below would be picked from the range 1..0.
    if (N == 0) return cls;
    int nb = pick(rng, 0, maxClauses);
    for (int c = 0; c < nb; ++c) {
        std::vector<int> clause;
        int len = pick(rng, 1, std::min(N, 3));
        for (int j = 0; j < len; ++j) {
            int v = pick(rng, 1, N);
            clause.push_back(pick(rng, 0, 1) ? v : -v);
        }
        cls.push_back(clause);
    }
    return cls;
}

static Clauses satisfiableClauses(std::mt19937& rng, int N, int maxClauses, bool consistent = true) {
    if (!consistent) return randomClauses(rng, N, maxClauses);
    // A retry can always succeed, because the clause count may be drawn as 0 and the empty set has
    // a model.
    for (;;) {
        Clauses cls = randomClauses(rng, N, maxClauses);
        if (!models(cls, N).empty()) return cls;
    }
}

Instance randomInstance(std::mt19937& rng, const RandomShape& shape) {
    Instance inst;
    inst.N = pick(rng, 0, 9) == 0 ? 0 : pick(rng, 1, shape.maxVars);
    inst.integrity = satisfiableClauses(rng, inst.N, shape.maxClauses);
    int n = pick(rng, 0, shape.maxSources);
    for (int k = 0; k < n; ++k) {
        inst.sources.push_back(satisfiableClauses(rng, inst.N, shape.maxClauses, shape.consistentSources));
        inst.sourceWeights.push_back(pick(rng, 1, shape.maxSourceWeight));
    }
    for (int v = 0; v < inst.N; ++v)
        inst.variableWeights.push_back(pick(rng, 0, 2) == 0 ? pick(rng, 0, shape.maxVarWeight) : 1);
    return inst;
}

}  // namespace test
