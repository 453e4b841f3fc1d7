// Construction of the removed-set frame, its aggregation and the selection
// of the minimal sets.  `limitVar` is the next free variable at every moment.
#include "core/encoding/MergingRemoved.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "core/solving/Consistency.h"
#include "core/solving/MinimalSets.h"
#include "utils/Cardinality.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

// Gives the items of the sources falsification indicators, counts the indicators source by source
// and, where the strategy asks for it, keeps the ⊆-minimal sets. The constructor lays down the
// integrity constraint and the relaxed items; run() then appends the counters, hands them to the
// aggregator if there is one, and may end in the selection. All of these stages extend the same
// clause set and draw on `limitVar`, so the frame comes first and the counters follow.
// `indicators` fixes the positions by which the minimal sets are read back.
const std::vector<RemovedEntry>& removedStrategies() {
    // name, kind, aggregation, selectsMinimal, unweighted
    static const std::vector<RemovedEntry> table = {
        {"sigma", RemovedStrategy::Sigma, "sum", false, false},
        {"card", RemovedStrategy::Card, "sum", false, true},
        {"max", RemovedStrategy::Max, "max", true, false},
        {"gmax", RemovedStrategy::Gmax, "leximax", false, false},
        {"inclusion", RemovedStrategy::Inclusion, nullptr, true, false},
    };
    return table;
}

// The match is exact, and an unknown word gives null. The pointer leads into the static table, so
// it stays valid for the whole run, which matters because an operator keeps a reference to its
// entry.
const RemovedEntry* findRemoved(const std::string& name) {
    for (const RemovedEntry& e : removedStrategies())
        if (name == e.name) return &e;
    return nullptr;
}

std::string removedNames(const char* separator) {
    std::string s;
    const std::vector<RemovedEntry>& t = removedStrategies();
    for (size_t i = 0; i < t.size(); ++i) {
        // With a null separator the five names read "sigma, card, max, gmax or inclusion": " or "
        // is taken only at i = 4, where i + 1 equals the table size. With "|" the same loop gives
        // "sigma|card|max|gmax|inclusion".
        if (i > 0) s += separator != nullptr ? separator : (i + 1 == t.size() ? " or " : ", ");
        s += t[i].name;
    }
    return s;
}

// The clauses of source k by item: [first, end) in the source's clause order.
static std::vector<std::pair<size_t, size_t>> itemRanges(const ClauseSet& source, const ItemLayout& layout, int k) {
    std::vector<std::pair<size_t, size_t>> ranges;
    const size_t n = source.size();
    // A source the layout does not cover has one item per clause.
    if ((size_t)k > layout.starts.size()) {
        for (size_t i = 0; i < n; ++i) ranges.emplace_back(i, i + 1);
        return ranges;
    }
    const std::vector<size_t>& starts = layout.starts[(size_t)k - 1];
    // An item ends where the next one starts, and the last one at the end of the source. Starts
    // {0, 2, 2} over 5 clauses give [0,2), [2,2) and [2,5): the second is an item without clause,
    // kept so that item numbers still match the layout.
    for (size_t j = 0; j < starts.size(); ++j)
        ranges.emplace_back(std::min(starts[j], n), j + 1 < starts.size() ? std::min(starts[j + 1], n) : n);
    return ranges;
}

std::vector<std::vector<std::string>> removedItemKeys(const std::vector<ClauseSet>& sources, const ItemLayout& layout,
                                                      const InstanceNotes& notes) {
    std::vector<std::vector<std::string>> keys;
    for (size_t k = 1; k < sources.size(); ++k) {
        // The entry is added before the kind of source is known, so that source k stays at [k-1]
        // even when it has no item.
        keys.emplace_back();
        if (k <= layout.starts.size() && k < notes.formulas.size()) {
            for (const WrittenFormula& w : notes.formulas[k]) {
                std::string key;
                for (char c : w.text)
                    if (!isspace((unsigned char)c)) key += c;
                keys.back().push_back("f" + key);
            }
            continue;
        }
        for (ClauseSet::Clause cl : sources[k]) {
            // Sorting and dropping repeats makes the key independent of how the clause was
            // written: {3, -1, 3} and {-1, 3} both give "c-1 3 ". The blank after each literal
            // keeps 1, 2 apart from 12.
            std::vector<int> lits(cl.begin(), cl.end());
            std::sort(lits.begin(), lits.end());
            lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
            std::string key = "c";
            for (int l : lits) key += std::to_string(l) + " ";
            keys.back().push_back(key);
        }
    }
    return keys;
}

MergingRemoved::MergingRemoved(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                               const std::vector<int>& wv, const char* s, const RemovedEntry& _strategy, Agregator* _a,
                               const RunOptions& _options, const ItemLayout& layout,
                               const std::vector<std::vector<std::string>>& keys)
    : MergingOperator(std::move(_nameFile), src, ws, wv, s), strategy(_strategy), a(_a), options(_options) {
    Stopwatch clock;
    // Weights are refused before a clause is added or a variable taken.
    checkWeights();
    const int n = (int)sources.size() - 1;
    if (n >= 0)
        for (ClauseSet::Clause cl : sources[0]) setOfHardClauses.add(0, cl.begin(), (size_t)cl.size());
    limitVar = nbVar + 1;
    const bool shared = strategy.kind == RemovedStrategy::Card;
    std::map<std::string, int> indicatorOf;  // card: the indicator of each formula met
    sourceCounted.assign((size_t)std::max(n, 0), std::vector<int>());
    for (int k = 1; k <= n; ++k) {
        const ClauseSet& source = sources[(size_t)k];
        // Copied out so that the item ranges can address the clauses by position.
        std::vector<std::vector<int>> clauses;
        for (ClauseSet::Clause cl : source) clauses.emplace_back(cl.begin(), cl.end());
        const std::vector<std::pair<size_t, size_t>> ranges = itemRanges(source, layout, k);
        itemIndicators.emplace_back();
        for (size_t j = 0; j < ranges.size(); ++j) {
            const auto [first, end] = ranges[j];
            // The 0 goes in before the empty range is skipped, so that later items keep their own
            // position; it is overwritten once an indicator is known.
            itemIndicators.back().push_back(0);
            if (first >= end) continue;  // a formula without clause is true: never falsified
            int f = 0;
            // Without a key an item is never matched with another one and gets its own indicator,
            // even under card.
            const std::string* key =
                (size_t)k <= keys.size() && j < keys[(size_t)k - 1].size() ? &keys[(size_t)k - 1][j] : nullptr;
            const bool met = shared && key != nullptr && indicatorOf.count(*key) > 0;
            if (met) {
                f = indicatorOf[*key];
            } else {
                f = freshVar(limitVar);
                indicators.push_back(f);
                // Only a new indicator is counted. Under card, a formula found in sources 1 and 3
                // is thus counted in source 1 alone and adds 1 to the sum, not 2.
                sourceCounted[(size_t)k - 1].push_back(f);
                if (shared && key != nullptr) indicatorOf[*key] = f;
            }
            itemIndicators.back().back() = f;
            // One f relaxes every clause of the item, so an item with three clauses still costs
            // one indicator however many of them fail. The clauses are added for a formula already
            // met as well: its shared f has to make this occurrence true too.
            for (size_t c = first; c < end; ++c) {
                std::vector<int> clause = clauses[c];
                clause.push_back(f);
                setOfHardClauses.add(0, clause);
            }
        }
    }
    stageDone(options, "frame", limitVar - 1 - nbVar, setOfHardClauses.size() - sources[0].size(), clock.seconds());
}

std::vector<int> MergingRemoved::aggregateWeights() const {
    // Card counts a repeated formula only in the source where it was met first, so using source
    // weights would make the result depend on the order of the sources.
    if (strategy.unweighted) return std::vector<int>(sourceCounted.size(), 1);
    // Entry 0 belongs to the integrity constraint; skipping it lines the weights up with the count
    // vectors.
    return std::vector<int>(weightSource.begin() + 1, weightSource.end());
}

void MergingRemoved::run() {
    Stopwatch clock;
    int firstVar = limitVar;
    size_t firstClause = setOfHardClauses.size();
    setBitVec.assign(sourceCounted.size(), std::vector<int>());
    ParallelCounter counter;
    for (size_t k = 0; k < sourceCounted.size(); ++k) {
        const std::vector<int>& lits = sourceCounted[k];
        // A source with nothing to count keeps an empty vector, which stands for the count 0.
        if (lits.empty()) continue;
        // A single indicator already is its own one-bit count, so no counter is built.
        if (lits.size() == 1) {
            setBitVec[k] = lits;
            continue;
        }
        const std::vector<Weight> ones(lits.size(), 1);
        counter.encodeWeightedParallelCounter(lits, ones, setOfHardClauses, limitVar, 0, setBitVec[k]);
    }
    // Marked before the aggregator appends, since distancesEnd() promises a prefix without
    // aggregate.
    endOfDistances = setOfHardClauses.mark();
    stageDone(options, "distances", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
    if (a != nullptr) {
        clock = Stopwatch();
        firstVar = limitVar;
        firstClause = setOfHardClauses.size();
        std::vector<int> wc = aggregateWeights();
        // The indicators may always hold: only an integrity constraint
        // without model leaves the hard clauses without one.
        a->setInstanceParts(&sources, 1);
        a->agregate(setBitVec, wc, setOfHardClauses, solver, nameFile.c_str(), limitVar, true);
        a->reportOptimum();
        stageDone(options, "aggregator", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
        // Without a solver the problem file is the result: no optimum to select under.
        if (strategy.selectsMinimal && solver != nullptr) selectMinimalSets();
    } else if (strategy.selectsMinimal) {
        selectMinimalSets();
    }
}

// The hard clauses hold the frame and, for max, the bound at the optimum:
// their ⊆-minimal indicator sets are the removed sets kept.
void MergingRemoved::selectMinimalSets() {
    Stopwatch clock;
    const int firstVar = limitVar;
    const size_t firstClause = setOfHardClauses.size();
    const std::string cnf = OutputNames(nameFile).cnf;
    // Only an integrity constraint without model leaves no set: it is named.
    if (a == nullptr) refuseInconsistentPart(sources, {}, 1);
    // The search covers the variables in use so far, and it runs to its end before the first
    // selector is added below.
    MinimalSets search(setOfHardClauses, limitVar - 1, indicators);
    std::vector<std::vector<int>> sets;
    std::vector<int> set;
    while (search.next(set)) {
        // Tested before the set is stored: with a limit of 100, exactly 100 sets pass and finding
        // a 101st stops the run.
        if ((long long)sets.size() >= options.enumerationLimit) {
            // A result of an earlier stage (max) must not stand as this one.
            unlink(cnf.c_str());
            if (Report* r = options.report) r->fileRemoved("cnf");
            enumerationLimitPassed(options.enumerationLimit, "removed sets");
        }
        sets.push_back(set);
    }
    enumerated = (long long)sets.size();
    std::vector<int> any;
    for (const std::vector<int>& d : sets) {
        // Selector s switches off every indicator outside its set. With indicators f0, f1, f2 and
        // the set {1}, the clauses are (-s ∨ -f0) and (-s ∨ -f2). f1 needs no clause: were it
        // false too, a proper subset of a minimal set would do.
        const int s = freshVar(limitVar);
        any.push_back(s);
        std::vector<bool> inSet(indicators.size(), false);
        for (int i : d) inSet[(size_t)i] = true;
        for (size_t i = 0; i < indicators.size(); ++i)
            if (!inSet[i]) addClause(setOfHardClauses, 0, {-s, -indicators[i]});
    }
    // Without this clause all selectors could be false and the restriction would vanish. It can
    // only be added once every set has its selector.
    addClause(setOfHardClauses, 0, any);
    // Read once before the file is written, so that the progress line and the stage report agree
    // and leave out the writing.
    const double seconds = clock.seconds();
    if (options.verbose) {
        fprintf(progressStream(), "c enumerated: %lld removed sets, %.2f s\n", enumerated, seconds);
        fflush(progressStream());
    }
    if (Report* r = options.report) r->enumerated("removed_sets", enumerated);
    stageDone(options, "removed sets", limitVar - firstVar, setOfHardClauses.size() - firstClause, seconds);
    ProblemWriter writer(options, nbVar);
    // Written under the same name that the limit check removes, so for max this result replaces
    // the one from before the selection.
    writer.writeCnf(cnf, limitVar, setOfHardClauses);
    if (Report* r = options.report) {
        r->file("cnf", cnf);
        r->result(limitVar, setOfHardClauses.size());
    }
}

}  // namespace Minisat
