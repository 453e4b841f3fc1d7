// A brute-force merging oracle, written from the definitions of the merged
// base and independent of every encoder: enumerate the interpretations of at
// most a few variables, compute each source's distance as the least distance
// to one of its models, aggregate, keep the models of the integrity
// constraint with the best aggregate.  Interpretations are bit masks: bit
// v-1 is variable v, as in test::projectedModels.
#ifndef vantrel_tests_Oracle_h
#define vantrel_tests_Oracle_h

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test {

using Clauses = std::vector<std::vector<int>>;

enum class DistanceKind { Hamming, Drastic };
enum class AggregatorKind { Sum, Leximin, Leximax, Max, Psum };

const char* distanceWord(DistanceKind d);      // "hamming", "drastic"
const char* aggregatorWord(AggregatorKind a);  // "sum", "leximin", "leximax", "max", "psum"

struct Instance {
    int N = 0;                         // variables 1..N
    Clauses integrity;                 // the integrity constraint
    std::vector<Clauses> sources;      // source k+1 is sources[k]
    std::vector<int> sourceWeights;    // one per source
    std::vector<int> variableWeights;  // variableWeights[v-1] is the weight of variable v

    // The input text: header, integrity constraint, "s w" and clauses per
    // source, and one "w v w" line per variable (so that the reader counts
    // exactly N variables even when a clause mentions fewer).
    std::string text() const;
};

// Whether interpretation `m` satisfies every clause of `cls`.
bool satisfies(const Clauses& cls, unsigned m);
// The models of `cls` among the interpretations of variables 1..N.
std::vector<unsigned> models(const Clauses& cls, int N);

// Distance between interpretations: weighted Hamming (sum of the weights of
// the variables where they differ) or weighted drastic (the largest weight
// among those variables, 0 when they agree).
int64_t distance(const Instance& inst, DistanceKind d, unsigned i, unsigned m);
// Distance from `i` to source k (0-based): least distance to one of its
// models; -1 when the source has no model.
int64_t distanceToSource(const Instance& inst, DistanceKind d, unsigned i, size_t k);

struct Merged {
    std::set<unsigned> base;      // models of the integrity constraint with the best aggregate
    int64_t sum = 0;              // Sum, Max, Psum: the least aggregate
    std::vector<int64_t> sorted;  // Leximin / Leximax: the best sorted vector
};

// The merged base.  Sum: sum over the sources of weight * distance, least
// preferred.  Leximin: the distances, each repeated as many times as its
// source's weight, sorted increasingly; Leximax: the same sorted decreasingly;
// for both the lexicographically smallest vector is preferred.  Max: the
// largest weight * distance over the sources (0 without source), least
// preferred.  Psum: sum over the sources of weight * distance^power, least
// preferred.  Every source must have a model; an integrity constraint without
// model gives an empty base.
Merged merge(const Instance& inst, DistanceKind d, AggregatorKind a, int power = 2);

// The merged base from any distance to the sources: `distanceTo(i, k)` is
// the distance from interpretation i to source k (0-based), never negative.
// `merge` is mergeBy with distanceToSource.
using SourceDistance = std::function<int64_t(unsigned i, size_t k)>;
Merged mergeBy(const Instance& inst, const SourceDistance& distanceTo, AggregatorKind a, int power = 2);

// DA² merging: the items of source k are items[k] (each a clause set; an
// empty `items` makes each clause of a source an item); the distance to an
// item is the least distance to one of its models (it must have one), the
// distance to a source the sum or the largest of the distances to its items
// (0 without item).
enum class WithinKind { Sum, Max };
const char* withinWord(WithinKind w);  // "sum", "max"
using Items = std::vector<std::vector<Clauses>>;
int64_t distanceToItem(const Instance& inst, DistanceKind d, unsigned i, const Clauses& item);
int64_t withinDistance(const Instance& inst, DistanceKind d, WithinKind w, unsigned i, size_t k,
                       const Items& items = Items());
Merged mergeWithin(const Instance& inst, DistanceKind d, WithinKind w, AggregatorKind a, int power = 2,
                   const Items& items = Items());

// Shape of the random instances.
struct RandomShape {
    int maxVars = 6;                // N in 0..maxVars (0 rarely)
    int maxSources = 4;             // 0..maxSources sources
    int maxClauses = 3;             // clauses per source and in the constraint
    int maxSourceWeight = 3;        // source weights in 1..maxSourceWeight
    int maxVarWeight = 4;           // variable weights in 0..maxVarWeight (1 most often)
    bool consistentSources = true;  // false: sources may contradict themselves (never an empty clause)
};

// A random instance whose integrity constraint and sources all have a model.
Instance randomInstance(std::mt19937& rng, const RandomShape& shape = RandomShape());

}  // namespace test

#endif
