// Construction of the merging frame and the run that hands the distances to
// the aggregator.  `limitVar` is the next free variable at every moment: it
// counts up through the copies, the selectors and then every encoder.
#include "core/encoding/MergingTmp.h"

#include <climits>

#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

void MergingTmp::checkInstance() const {
    checkWeights();
    const int64_t n = (int64_t)sources.size() - 1;
    if ((2 * n + 1) * nbVar + 1 > INT_MAX)
        fatal(stderr, ExitStatus::BadInput, "c ERROR! %d variables and %d sources need more than %d variables\n", nbVar,
              (int)n, INT_MAX);
}

MergingTmp::MergingTmp(std::string _nameFile, const std::vector<ClauseSet>& src, const std::vector<int>& ws,
                       const std::vector<int>& wv, const char* s, Distance* _d, Agregator* _a,
                       const RunOptions& _options)
    : MergingOperator(std::move(_nameFile), src, ws, wv, s), d(nullptr), a(nullptr), options(_options) {
    Stopwatch clock;
    checkInstance();
    const int N = nbVar;
    const int n = (int)sources.size() - 1;

    size_t nbClauses = 2 * (size_t)n * N, nbLits = 6 * (size_t)n * N;
    for (const ClauseSet& db : sources) {
        nbClauses += db.size();
        nbLits += db.nbLiterals();
    }
    setOfHardClauses.reserve(nbClauses, nbLits);

    // Entry 0 keeps its variables; source k moves up by k*N.
    // NOTE: the counter serves as the copy shift here (0, N, 2N, ... as the
    // entries go by); it only becomes the next free variable after the loop.
    for (const ClauseSet& db : sources) {
        for (ClauseSet::Clause cl : db) {
            setOfHardClauses.open();
            for (int l : cl) setOfHardClauses.push(shiftInt(limitVar, l));
            setOfHardClauses.close();
        }
        limitVar += N;
    }
    limitVar++;

    // Selector s of variable v in source k: s -> (v <-> k*N+v).
    selectors.reserve(n);
    for (int k = 1; k <= n; ++k) {
        selectors.emplace_back(1, 0);
        std::vector<int>& sel = selectors.back();
        sel.reserve((size_t)N + 1);
        for (int v = 1; v <= N; ++v) {
            int sv = limitVar;
            addClause(setOfHardClauses, 0, {-sv, -v, k * N + v});
            addClause(setOfHardClauses, 0, {-sv, v, -(k * N + v)});
            sel.push_back(sv);
            limitVar++;
        }
    }
    d = _d;
    a = _a;
    // The frame's own part: the copies and the selectors with their linking
    // clauses (the copied clauses are those read).
    stageDone(options, "frame", limitVar - 1 - N, 2 * (size_t)n * N, clock.seconds());
}

void MergingTmp::run() {
    std::vector<int> tmpWeight(weightVariable.begin() + (nbVar > 0 ? 1 : 0),
                               weightVariable.begin() + (nbVar > 0 ? nbVar + 1 : 0));
    Stopwatch clock;
    int firstVar = limitVar;
    size_t firstClause = setOfHardClauses.size();
    setBitVec.clear();
    setBitVec.reserve(selectors.size());
    std::vector<int> lits;
    for (const std::vector<int>& sel : selectors) {
        setBitVec.emplace_back();
        if (nbVar == 0) continue;
        lits.clear();
        for (int v = 1; v <= nbVar; ++v) lits.push_back(-sel[v]);
        d->encodeDistance(lits, tmpWeight, setOfHardClauses, limitVar, setBitVec.back());
    }
    endOfDistances = setOfHardClauses.mark();
    stageDone(options, "distances", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
    clock = Stopwatch();
    firstVar = limitVar;
    firstClause = setOfHardClauses.size();
    std::vector<int> wc(weightSource.begin() + 1, weightSource.end());
    // Hard clauses without model: the part to blame is named.
    a->setInstanceParts(&sources);
    a->agregate(setBitVec, wc, setOfHardClauses, solver, nameFile.c_str(), limitVar, true);
    a->reportOptimum();
    stageDone(options, "aggregator", limitVar - firstVar, setOfHardClauses.size() - firstClause, clock.seconds());
}

}  // namespace Minisat
