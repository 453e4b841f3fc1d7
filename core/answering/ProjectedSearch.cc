// Enumeration of the merged base without blocking clauses.  The models are
// visited in the order of a depth-first search over x1..xN: the current path
// is a vector of assumptions, one per input variable.  After a model, the
// search goes back to the deepest assumption not yet flipped, flips it and
// asks the solver for a model under the path up to there; the solver
// completes the other input variables, which are pushed as new assumptions
// in the order the solver assigned them.  That order puts first the inputs
// that the path implies (their flips are refused at once, by propagation)
// and those the solver decided early, and last those it decided late, the
// freest, so the branches found empty are few and cheap to find empty.  A
// refused path is left at once, and further: the solver's
// final conflict names the assumptions that cannot hold together, and every
// flip below the deepest of them keeps them all, so those flips are skipped.
// No clause is added, so a solver call costs the same after a million models
// as after the first; each model costs one successful call, plus the refused
// calls of the branches found empty.  With N = 0 the path is empty: a
// satisfiable CNF has exactly one (empty) model.
#include "core/answering/ProjectedSearch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/reading/Dimacs.h"
#include "utils/Fatal.h"
#include "utils/ParseUtils.h"

namespace Minisat {

// DIMACS CNF into `S`: comment and header lines skipped, variables created
// as the clauses mention them.
template <class B>
static void readCnf(B& in, Solver& S) {
    vec<Lit> lits;
    for (;;) {
        skipSpaces(in);
        int c = *in;
        if (c == EOF) return;
        if (c == 'c' || c == 'p') {
            skipRestOfLine(in);
            continue;
        }
        lits.clear();
        for (int l; (l = parseInteger(in)) != 0;) {
            if (l < -maxDimacsVar || l > maxDimacsVar)
                fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Variable out of range: %d\n", l);
            int v = (l < 0 ? -l : l) - 1;
            while (v >= S.nVars()) S.newVar();
            lits.push(l > 0 ? mkLit(v) : ~mkLit(v));
        }
        S.addClause_(lits);
    }
}

void readCnfFile(const std::string& cnfFile, Solver& S) {
    gzFile f = openInput(cnfFile.c_str());
    {
        GzInput in(f);
        readCnf(in, S);
    }
    gzclose(f);
}

namespace {

// A solver that resumes: MiniSat's solve with assumptions, except that the
// first `keep` decision levels of the previous call stay (their assumptions
// are the same, so their propagation holds) and that a model's trail is left
// in place for the next call to cut back.  Levels 1..p of a model found under
// p assumptions are those assumptions, in order: the search always decides
// the assumptions first, again after every backjump.
//
// Each call is short: it redecides the levels above the kept ones, mostly the
// auxiliary variables of the encoding, and meets few conflicts.  So the
// search below is MiniSat's without what pays off only on long runs: no
// restart (a restart would throw the kept levels away), and instead of the
// activity heap, which backtracking refills and branching empties again at a
// logarithmic cost per variable, a snapshot of the activity order taken every
// hundred conflicts: the next decision is the first unassigned variable in
// it, with the value the variable had last (ties by index: before the first
// conflict the input variables come first).  Learnt clauses are kept up to
// the number of clauses of the CNF, above MiniSat's third: the same conflicts
// come back from one model to the next.
class ResumingSolver : public Solver {
   public:
    bool solveFrom(const vec<Lit>& assumps, int keep) {
        model.clear();
        conflict.clear();
        if (!ok) return false;
        assumps.copyTo(assumptions);
        if (order.size() != nVars()) reorder();
        if (decisionLevel() > keep) backtrack(keep);
        max_learnts = nClauses();
        lbool status = searchResumed();
        if (status == l_True) {
            model.growTo(nVars());
            for (int i = 0; i < nVars(); i++) model[i] = value(i);
            return true;
        }
        // Refused under the assumptions: the levels of the assumptions
        // before the refused one stay, their propagation holds for the next
        // call that keeps them.  Without any assumption to blame, the CNF
        // has no model at all.
        if (conflict.size() == 0) {
            ok = false;
            backtrack(0);
        }
        return false;
    }

    // The decision levels on the trail: after a model, the assumptions and
    // the decisions above them; after a refusal, the assumptions before the
    // refused one.
    int levels() const { return decisionLevel(); }

    // The input variables 0..N-1 whose `place` is negative, in the order
    // the last model assigned them.
    void inputsInTrailOrder(int N, const std::vector<int>& place, std::vector<Var>& out) const {
        out.clear();
        for (int i = 0; i < trail.size(); ++i) {
            Var v = var(trail[i]);
            if (v < N && place[(size_t)v] < 0) out.push_back(v);
        }
    }

   private:
    // MiniSat's cancelUntil, keeping every value as the variable's next phase,
    // and the place where the next decision is looked for.
    void backtrack(int level) {
        if (decisionLevel() <= level) return;
        for (int c = trail.size() - 1; c >= trail_lim[level]; c--) {
            Var x = var(trail[c]);
            assigns[x] = l_Undef;
            polarity[x] = sign(trail[c]);
            if (position[x] < scan) scan = position[x];
        }
        qhead = trail_lim[level];
        trail.shrink(trail.size() - trail_lim[level]);
        trail_lim.shrink(trail_lim.size() - level);
    }

    lbool searchResumed() {
        int backtrackLevel;
        for (;;) {
            CRef confl = propagate();
            if (confl != CRef_Undef) {
                conflicts++;
                if (decisionLevel() == 0) return l_False;
                learnt.clear();
                analyze(confl, learnt, backtrackLevel);
                backtrack(backtrackLevel);
                if (learnt.size() == 1) {
                    uncheckedEnqueue(learnt[0]);
                } else {
                    CRef cr = ca.alloc(learnt, true);
                    learnts.push(cr);
                    attachClause(cr);
                    claBumpActivity(ca[cr]);
                    uncheckedEnqueue(learnt[0], cr);
                }
                varDecayActivity();
                claDecayActivity();
                if (++sinceOrdered >= reorderEvery) reorder();
                continue;
            }
            if (decisionLevel() == 0 && !simplify()) return l_False;
            if (learnts.size() - nAssigns() >= max_learnts) reduceDB();
            Lit next = lit_Undef;
            while (decisionLevel() < assumptions.size()) {
                Lit p = assumptions[decisionLevel()];
                if (value(p) == l_True) {
                    newDecisionLevel();  // already holds: an empty level
                } else if (value(p) == l_False) {
                    analyzeFinal(~p, conflict);
                    return l_False;
                } else {
                    next = p;
                    break;
                }
            }
            if (next == lit_Undef) {
                while (scan < order.size() && value(order[scan]) != l_Undef) ++scan;
                if (scan == order.size()) return l_True;
                next = mkLit(order[scan], polarity[order[scan]]);
                decisions++;
            }
            newDecisionLevel();
            uncheckedEnqueue(next);
        }
    }

    void reorder() {
        sinceOrdered = 0;
        order.clear();
        for (Var v = 0; v < nVars(); ++v) order.push(v);
        Var* first = order;
        std::stable_sort(first, first + order.size(), [this](Var a, Var b) { return activity[a] > activity[b]; });
        position.growTo(nVars());
        for (int i = 0; i < order.size(); ++i) position[order[i]] = i;
        scan = 0;
    }

    vec<Var> order;
    vec<int> position;
    int scan = 0;  // every variable before order[scan] is assigned
    int sinceOrdered = 0;
    static const int reorderEvery = 100;
    vec<Lit> learnt;
};

// The depth-first search over the input variables 0..N-1 (solver indices).
class ProjectedSearch {
   public:
    ProjectedSearch(ResumingSolver& solver, int nbInput) : S(solver), N(nbInput), place((size_t)nbInput, -1) {}

    // The next model (left in S.model), false when there is none.
    bool next() {
        if (!started) {
            started = true;
            return S.okay() && solveAndExtend();
        }
        for (;;) {
            while (path.size() > 0 && flipped.back()) pop();
            if (path.size() == 0) return false;
            path.last() = ~path.last();
            flipped.back() = true;
            if (solveAndExtend()) return true;
            // Keep the path up to the deepest assumption of the conflict.
            int deepest = -1;
            for (int i = 0; i < S.conflict.size(); ++i) deepest = std::max(deepest, place[(size_t)var(S.conflict[i])]);
            while (path.size() > deepest + 1) pop();
        }
    }

    const vec<Lit>& inputs() const { return path; }

   private:
    bool solveAndExtend() {
        // Levels 1..min(kept, flipped position) hold unchanged assumptions.
        int keep = std::min(kept, path.size() - 1);
        if (!S.solveFrom(path, keep < 0 ? 0 : keep)) {
            kept = S.levels();
            return false;
        }
        kept = path.size();
        S.inputsInTrailOrder(N, place, rest);
        for (Var v : rest) {
            place[(size_t)v] = path.size();
            path.push(mkLit(v, S.model[v] != l_True));
            flipped.push_back(false);
        }
        return true;
    }

    void pop() {
        place[(size_t)var(path.last())] = -1;
        path.pop();
        flipped.pop_back();
    }

    ResumingSolver& S;
    const int N;
    bool started = false;
    int kept = 0;               // decision levels on the trail that are assumptions of the path
    vec<Lit> path;              // the assumptions, one per input variable
    std::vector<bool> flipped;  // whether assumption i is the second value tried
    std::vector<int> place;     // per input variable, its index in the path (-1: none)
    std::vector<Var> rest;      // the inputs a model adds to the path
};

}  // namespace

// The least value, bit by bit from the top: each bit is assumed 0 when a
// model agrees with that and with the bits above, 1 otherwise.  `witness`
// is the last model found under the assumptions so far: a bit that is 0 in
// it needs no call.  The input literals are the first N assumptions of every
// call, in the order given, and stay on the trail from one call to the
// next, from one bit vector to the next for the same model, and from one
// model to the next as far as their orders agree.
struct LeastValue::Impl {
    Impl(const std::string& cnfFile, int nbInput) : N(nbInput) {
        readCnfFile(cnfFile, S);
        while (S.nVars() < N) S.newVar();
    }

    long long of(const vec<Lit>& inputs, const vec<lbool>& found, const std::vector<int>& bits) {
        int same = 0;
        while (same < inputs.size() && same < assumps.size() && same < kept && assumps[same] == inputs[same]) ++same;
        kept = same;
        inputs.copyTo(assumps);
        found.copyTo(witness);
        long long value = 0;
        for (size_t j = std::min<size_t>(bits.size(), 63); j-- > 0;) {
            int v = (bits[j] < 0 ? -bits[j] : bits[j]) - 1;
            if (v >= S.nVars()) continue;      // never mentioned: false
            Lit zero = mkLit(v, bits[j] > 0);  // the bit's literal false
            bool zeroHolds = v < witness.size() && (witness[v] == l_True) == (bits[j] < 0);
            if (!zeroHolds) {
                assumps.push(zero);
                zeroHolds = S.solveFrom(assumps, std::min(kept, assumps.size() - 1));
                kept = zeroHolds ? assumps.size() : S.levels();
                if (zeroHolds) S.model.copyTo(witness);
                assumps.pop();
            }
            assumps.push(zeroHolds ? zero : ~zero);
            if (!zeroHolds) value |= 1LL << j;
        }
        return value;
    }

    const int N;
    ResumingSolver S;
    vec<Lit> assumps;  // of the last call: the inputs, then the bits fixed
    int kept = 0;      // decision levels on the trail that are assumptions of `assumps`
    vec<lbool> witness;
};

LeastValue::LeastValue(const std::string& cnfFile, int N) : impl(new Impl(cnfFile, N)) {}
LeastValue::~LeastValue() = default;
long long LeastValue::of(const vec<Lit>& inputs, const vec<lbool>& found, const std::vector<int>& bits) {
    return impl->of(inputs, found, bits);
}

struct ProjectedModels::Impl {
    Impl(const std::string& cnfFile, int N) : search(S, N) {
        readCnfFile(cnfFile, S);
        while (S.nVars() < N) S.newVar();
    }
    Impl(const ClauseSet& clauses, int N) : search(S, N) {
        vec<Lit> lits;
        for (ClauseSet::Clause c : clauses) {
            lits.clear();
            for (int l : c) {
                while (std::abs(l) > S.nVars()) S.newVar();
                lits.push(mkLit(std::abs(l) - 1, l < 0));
            }
            S.addClause_(lits);
        }
        while (S.nVars() < N) S.newVar();
    }
    ResumingSolver S;
    ProjectedSearch search;
};

ProjectedModels::ProjectedModels(const std::string& cnfFile, int N) : impl(new Impl(cnfFile, N)) {}
ProjectedModels::ProjectedModels(const ClauseSet& clauses, int N) : impl(new Impl(clauses, N)) {}
ProjectedModels::~ProjectedModels() = default;
bool ProjectedModels::next() { return impl->search.next(); }
const vec<lbool>& ProjectedModels::model() const { return impl->S.model; }
const vec<Lit>& ProjectedModels::inputs() const { return impl->search.inputs(); }

}  // namespace Minisat
