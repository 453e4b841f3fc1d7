// The brute-force twin of removed-set merging, for the tests: every
// interpretation of the atoms, the items it falsifies, the removed sets (no
// model of the constraint falsifies a proper subset), the optimum of each
// strategy (sigma, card, max, gmax, inclusion) among them, the merged base.
#ifndef vantrel_tests_RemovedTwin_h
#define vantrel_tests_RemovedTwin_h

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/Oracle.h"

namespace test {

// An item as the twin sees it: its source (from 0), the key under which card
// counts it once, its truth value.
struct TwinItem {
    size_t source;
    std::string key;
    std::function<bool(unsigned)> holds;
};

struct Twin {
    int N = 0;
    std::function<bool(unsigned)> constraint;
    std::vector<TwinItem> items;
    std::vector<int> weights;  // per source
};

// The counts |F ∩ K_k| of a set of falsified items.

// The counts |F ∩ K_k| of a set F of falsified items (per item, true when
// falsified).
std::vector<int64_t> counts(const Twin& t, const std::vector<bool>& F);
// The strategy's aggregate as a vector compared lexicographically (one
// number for sigma, card and max; the leximax vector for gmax; empty for
// inclusion).
std::vector<int64_t> aggregate(const Twin& t, const std::string& s, const std::vector<bool>& F);
// The items interpretation m falsifies.
std::vector<bool> falsified(const Twin& t, unsigned m);
// Whether F(m) of a model m of the constraint is a removed set.
bool twinRemoved(const Twin& t, unsigned m);
// The merged base by the definition.
std::set<unsigned> twinMerge(const Twin& t, const std::string& s);

using Clause = std::vector<int>;
bool clauseHolds(const Clause& c, unsigned m);
// A clause as a set of literals, the key under which card counts it once.
std::string clauseKey(Clause c);
// The twin of an instance: each clause of a source an item.
Twin twinOf(const Instance& inst);

}  // namespace test

#endif
