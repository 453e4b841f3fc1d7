// Construction of the DA² frame and the within-source aggregation.  As in
// the model-based frame, `limitVar` is the next free variable at every
// moment.
#include "core/encoding/MergingWithin.h"

#include <algorithm>
#include <cstdlib>

#include "core/encoding/AgregatorLexico.h"
#include "core/solving/Consistency.h"
#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

// Reduces each source to one distance bit vector built from the distances to its items, then lets
// the aggregator combine the sources. The constructor cuts the clauses into items and sorts them
// into two kinds of terms: a one-clause item becomes an indicator with a cost, a longer one a
// private copy with difference literals. run() encodes the copies, merges both kinds by sum or
// maximum and calls the aggregator. Every step appends to the shared clause set and takes
// variables from `limitVar`, so the frame must be complete before any distance is encoded. The
// constant is the exclusive bound on a source's summed coefficients.
static constexpr Weight maxWithinSum = (Weight)1 << 62;

MergingWithin::MergingWithin(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                             const std::vector<int>& wv, const char* s, Distance* _d, WithinAggregation _within,
                             Agregator* _a, const RunOptions& _options, ItemLayout layout)
    : MergingOperator(std::move(_nameFile), src, ws, wv, s), d(_d), within(_within), a(_a), options(_options) {
    Stopwatch clock;
    checkWeights();
    const int n = (int)sources.size() - 1;
    // Used for error messages only. Without a naming function the result reads "Source 2, item 3"
    // when the layout covers the source, and "Source 2, clause 3" when each clause is an item.
    auto itemName = [&layout](int k, int j) {
        if (layout.name) return layout.name(k, j);
        const char* word = (size_t)k <= layout.starts.size() ? ", item " : ", clause ";
        return "Source " + std::to_string(k) + word + std::to_string(j);
    };

    // The integrity constraint on 1..N as it is.
    if (n >= 0)
        for (ClauseSet::Clause cl : sources[0]) setOfHardClauses.add(0, cl.begin(), (size_t)cl.size());
    limitVar = nbVar + 1;

    terms.resize((size_t)std::max(n, 0));
    std::vector<std::vector<int>> item;
    for (int k = 1; k <= n; ++k) {
        // Null means that the layout does not cover this source, and each clause is then an item
        // of its own.
        const std::vector<size_t>* starts = (size_t)k <= layout.starts.size() ? &layout.starts[(size_t)k - 1] : nullptr;
        SourceTerms& t = terms[(size_t)k - 1];
        size_t index = 0;    // of the clause in the source
        int itemNumber = 0;  // of the item being gathered, from 1
        item.clear();
        // An item ends before the clause that starts the next one, and at
        // the end of the source.  An item without clause (a formula that is
        // true) is always at distance 0: it adds nothing.
        auto flush = [&]() {
            if (item.empty()) return;
            bool consistent = true;
            // A single clause has a model exactly when it has a literal, so the solver is called
            // only for items of several clauses.
            if (item.size() == 1) {
                consistent = !item[0].empty();
            } else {
                ClauseSet part;
                for (const std::vector<int>& c : item) part.add(0, c);
                consistent = hasModel(part);
            }
            if (!consistent)
                fatal(stderr, ExitStatus::BadInput, "c ERROR! %s has no model: an item without model has no distance\n",
                      itemName(k, itemNumber).c_str());
            // The choice goes by the number of clauses, not by the input format: a formula line
            // that gave one clause also takes the cheaper indicator form.
            if (item.size() == 1)
                addClauseItem(item[0], t);
            else
                addFormulaItem(item, t);
            item.clear();
        };
        size_t nextItem = 0;  // position in *starts of the next item's start
        for (ClauseSet::Clause cl : sources[(size_t)k]) {
            if (starts == nullptr) {
                flush();
                itemNumber = (int)index + 1;
            } else if (nextItem < starts->size() && (*starts)[nextItem] <= index) {
                // The finished item is flushed before itemNumber changes, since an error has to
                // name that item and not the one starting now.
                flush();
                while (nextItem < starts->size() && (*starts)[nextItem] <= index) ++nextItem;
                // Several items can start at the same clause when the earlier ones have none. With
                // starts {0, 2, 2, 3}, clause 2 moves nextItem from 1 to 3, so the item is number
                // 3 and the empty item 2 is passed over.
                itemNumber = (int)nextItem;  // the last item starting here
            }
            item.emplace_back(cl.begin(), cl.end());
            ++index;
        }
        // No later start closes the last item of a source.
        flush();
    }
    stageDone(options, "frame", limitVar - 1 - nbVar, setOfHardClauses.size() - sources[0].size(), clock.seconds());
}

ItemLayout formulaItems(const InstanceNotes& notes) {
    ItemLayout layout;
    // Entry 0 holds the integrity constraint's formulas, which are not items; the starts of source
    // k therefore land at [k-1].
    for (size_t k = 1; k < notes.formulas.size(); ++k) {
        layout.starts.emplace_back();
        for (const WrittenFormula& w : notes.formulas[k]) layout.starts.back().push_back(w.firstClause);
    }
    layout.name = [notes](int k, int j) {
        const std::string& name = (size_t)k <= notes.sourceNames.size() ? notes.sourceNames[(size_t)k - 1] : "";
        const WrittenFormula& w = notes.formulas[(size_t)k][(size_t)j - 1];
        return "Source " + (name.empty() ? std::to_string(k) : name) + ", formula " + std::to_string(j) + " (line " +
               std::to_string(w.line) + ")";
    };
    return layout;
}

// A falsified clause is repaired by its cheapest flip, so its distance is the least weight among
// its variables. For {1, -2, 3} with weights 4, 2, 5 the cost is 2 and the hard clause is (1 ∨ -2
// ∨ 3 ∨ f). Only falsification forces f; it may also be true on a satisfied clause, which the
// minimisation avoids. The clause must not be empty, as flush has checked.
void MergingWithin::addClauseItem(const std::vector<int>& clause, SourceTerms& t) {
    int cost = -1;
    for (int l : clause) {
        if (std::find(clause.begin(), clause.end(), -l) != clause.end()) return;  // a tautology: always 0
        int w = weightVariable[(size_t)std::abs(l)];
        if (cost < 0 || w < cost) cost = w;
    }
    if (cost == 0) return;  // a free flip satisfies it: always 0
    int f = freshVar(limitVar);
    setOfHardClauses.open();
    for (int l : clause) setOfHardClauses.push(l);
    setOfHardClauses.push(f);
    setOfHardClauses.close();
    // Indicators and costs are pushed together, because withinSum and withinMax pair them by
    // position.
    t.indicators.push_back(f);
    t.costs.push_back(cost);
}

// Only the variables that occur in the item are copied, not all N. The copy satisfies the item by
// itself, while the difference literals measure how far the interpretation is from it.
void MergingWithin::addFormulaItem(const std::vector<std::vector<int>>& clauses, SourceTerms& t) {
    std::vector<int> vars;
    for (const std::vector<int>& c : clauses)
        for (int l : c) vars.push_back(std::abs(l));
    // copyOf searches by halves and numbers by rank, so the variables must be sorted and free of
    // repeats.
    std::sort(vars.begin(), vars.end());
    vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
    // `first` is fixed here, before the loop below reserves the copies. With variables {2, 5, 9}
    // and limitVar 41 the copies are 41, 42, 43, and copyOf(5) gives 42.
    auto copyOf = [&vars, first = limitVar](int v) {
        return first + (int)(std::lower_bound(vars.begin(), vars.end(), v) - vars.begin());
    };
    for (size_t i = 0; i < vars.size(); ++i) freshVar(limitVar);
    for (const std::vector<int>& c : clauses) {
        setOfHardClauses.open();
        for (int l : c) setOfHardClauses.push(l > 0 ? copyOf(l) : -copyOf(-l));
        setOfHardClauses.close();
    }
    // Selector s of variable v: s -> (v <-> copy of v).
    t.diffs.emplace_back();
    t.weights.emplace_back();
    for (int v : vars) {
        int sv = freshVar(limitVar);
        addClause(setOfHardClauses, 0, {-sv, -v, copyOf(v)});
        addClause(setOfHardClauses, 0, {-sv, v, -copyOf(v)});
        // If v and its copy differ, the two clauses force the selector off, so -sv is the literal
        // that pays the weight of v.
        t.diffs.back().push_back(-sv);
        t.weights.back().push_back(weightVariable[(size_t)v]);
    }
}

void MergingWithin::withinSum(int k, const std::vector<std::vector<int>>& items, const SourceTerms& t,
                              std::vector<int>& bits) {
    // One encoded item and no indicator: its vector already is the sum, and no counter is needed.
    if (t.indicators.empty() && items.size() == 1) {
        bits = items[0];
        return;
    }
    std::vector<int> lits;
    std::vector<Weight> coeffs;
    Weight total = 0;
    auto term = [&](int l, Weight c) {
        // Compared by subtraction so that the addition itself cannot overflow; `total` stays below
        // 2^62 throughout.
        if (c >= maxWithinSum - total)
            fatal(stderr, ExitStatus::BadInput,
                  "c ERROR! The distances to the items of source %d can sum to 2^62 or more\n", k);
        total += c;
        lits.push_back(l);
        coeffs.push_back(c);
    };
    for (size_t i = 0; i < t.indicators.size(); ++i) term(t.indicators[i], t.costs[i]);
    // Bit j of a distance contributes 2^j, so a three-bit vector enters with coefficients 1, 2, 4.
    // From bit 62 on, the bound itself is passed, which term refuses, and no shift goes too far.
    for (const std::vector<int>& v : items)
        for (size_t j = 0; j < v.size(); ++j) term(v[j], j < 62 ? (Weight)1 << j : maxWithinSum);
    // Nothing to add leaves the vector empty, the distance 0.
    if (lits.empty()) return;
    ParallelCounter counter;
    counter.encodeWeightedParallelCounter(lits, coeffs, setOfHardClauses, limitVar, 0, bits);
}

void MergingWithin::withinMax(const std::vector<std::vector<int>>& items, const SourceTerms& t,
                              std::vector<int>& bits) {
    std::vector<std::vector<int>> vectors;
    // All one-clause items are first folded into a single vector, which then competes with the
    // encoded items like any other.
    if (!t.indicators.empty()) {
        vectors.emplace_back();
        DistanceMax ladder;
        ladder.encodeDistance(t.indicators, t.costs, setOfHardClauses, limitVar, vectors.back());
    }
    // An empty vector is a distance 0 and cannot raise the maximum.
    for (const std::vector<int>& v : items)
        if (!v.empty()) vectors.push_back(v);
    if (vectors.empty()) return;
    if (vectors.size() == 1) {
        bits = vectors[0];
        return;
    }
    size_t L = 0;
    for (const std::vector<int>& v : vectors) L = std::max(L, v.size());
    // The new bits are only bounded from below, by each vector in turn. The least value they can
    // take is the maximum, and minimising the aggregate draws them to it.
    for (size_t i = 0; i < L; ++i) bits.push_back(freshVar(limitVar));
    int filler = 0;
    for (std::vector<int>& v : vectors) {
        // One variable fixed to false serves all the padding and is made only when widths differ.
        // With widths 3 and 1, {b} becomes {b, filler, filler}: the bits are least significant
        // first, so the value is unchanged.
        if (v.size() < L && filler == 0) {
            filler = freshVar(limitVar);
            addClause(setOfHardClauses, 0, {-filler});
        }
        v.resize(L, filler);
        AgregatorLexico::bitVectorGreaterEqual(bits, v, (int)L, limitVar, setOfHardClauses);
    }
}

void MergingWithin::run() {
    Stopwatch clock;
    int firstVar = limitVar;
    size_t firstClause = setOfHardClauses.size();
    setBitVec.assign(terms.size(), std::vector<int>());
    std::vector<std::vector<int>> items;
    for (size_t k = 0; k < terms.size(); ++k) {
        const SourceTerms& t = terms[k];
        // Reset for each source, so that every item's encoding starts from an empty vector.
        items.assign(t.diffs.size(), std::vector<int>());
        for (size_t i = 0; i < t.diffs.size(); ++i)
            d->encodeDistance(t.diffs[i], t.weights[i], setOfHardClauses, limitVar, items[i]);
        if (within == WithinAggregation::Sum)
            withinSum((int)k + 1, items, t, setBitVec[k]);
        else
            withinMax(items, t, setBitVec[k]);
    }
    // The within-source sums and maxima lie before this mark, as part of the distances; only the
    // aggregate over the sources follows it.
    endOfDistances = setOfHardClauses.mark();
    stageDone(options, "distances", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
    clock = Stopwatch();
    firstVar = limitVar;
    firstClause = setOfHardClauses.size();
    // The source weights are applied here, between sources; the distances inside a source use
    // variable weights alone.
    std::vector<int> wc(weightSource.begin() + 1, weightSource.end());
    // Every source's indicators may hold: only an integrity constraint
    // without model leaves the hard clauses without one, and it is named.
    // The sources themselves may have no model and are not checked.
    a->setInstanceParts(&sources, 1);
    a->agregate(setBitVec, wc, setOfHardClauses, solver, nameFile.c_str(), limitVar, true);
    a->reportOptimum();
    stageDone(options, "aggregator", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
}

}  // namespace Minisat
