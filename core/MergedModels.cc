// Enumeration of the merged base without blocking clauses.  The models are
// visited in the order of a depth-first search over x1..xN: the current path
// is a vector of assumptions, one per input variable from x1 on.  After a
// model, the search goes back to the deepest assumption not yet flipped,
// flips it and asks the solver for a model under the path up to there; the
// solver completes the other input variables, which are pushed as new
// assumptions.  A refused path is left at once, and further: the solver's
// final conflict names the assumptions that cannot hold together, and every
// flip below the deepest of them keeps them all, so those flips are skipped.
// No clause is added, so a solver call costs the same after a million models
// as after the first; each model costs one successful call, plus the refused
// calls of the branches found empty.  With N = 0 the path is empty: a
// satisfiable CNF has exactly one (empty) model.
#include "core/MergedModels.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/Dimacs.h"
#include "core/Report.h"
#include "minisat/core/Solver.h"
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
        if (conflict.size() == 0) ok = false;
        backtrack(0);
        return false;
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
    ProjectedSearch(ResumingSolver& solver, int nbInput) : S(solver), N(nbInput) {}

    // The next model (left in S.model), false when there is none.
    bool next() {
        if (!started) {
            started = true;
            return S.okay() && solveAndExtend();
        }
        for (;;) {
            while (path.size() > 0 && flipped.back()) {
                path.pop();
                flipped.pop_back();
            }
            if (path.size() == 0) return false;
            path.last() = ~path.last();
            flipped.back() = true;
            if (solveAndExtend()) return true;
            // Keep the path up to the deepest assumption of the conflict.
            int deepest = -1;
            for (int i = 0; i < S.conflict.size(); ++i) deepest = std::max(deepest, var(S.conflict[i]));
            while (path.size() > deepest + 1) {
                path.pop();
                flipped.pop_back();
            }
        }
    }

   private:
    bool solveAndExtend() {
        // Levels 1..min(kept, flipped position) hold unchanged assumptions.
        int keep = std::min(kept, path.size() - 1);
        if (!S.solveFrom(path, keep < 0 ? 0 : keep)) {
            kept = 0;
            return false;
        }
        kept = path.size();
        for (int v = path.size(); v < N; ++v) {
            path.push(mkLit(v, S.model[v] != l_True));
            flipped.push_back(false);
        }
        return true;
    }

    ResumingSolver& S;
    const int N;
    bool started = false;
    int kept = 0;               // decision levels of the last model that are assumptions
    vec<Lit> path;              // assumption i is on variable i
    std::vector<bool> flipped;  // whether assumption i is the second value tried
};

// The value of a distance bit vector in the model.  A bit is a literal (an
// encoder may hand a negated selector over as the bit itself); a variable the
// CNF never mentions is false.
long long bitValue(const Solver& S, const std::vector<int>& bits) {
    long long value = 0;
    for (size_t j = 0; j < bits.size() && j < 63; ++j) {
        int v = (bits[j] < 0 ? -bits[j] : bits[j]) - 1;
        bool holds = v < S.nVars() && S.model[v] == l_True;
        if (holds != (bits[j] < 0)) value |= 1LL << j;
    }
    return value;
}

// In a max-merged result the bound only caps every weighted distance: the
// copy of a source other than the farthest may sit farther from the model
// than the source's nearest model, so its bits overstate the distance.  The
// least value is found on a second solver over the same CNF: the model's
// input literals are assumed, and the bit vector is lowered from its most
// significant bit down, each bit kept at 0 when the rest still has a model.
class LeastDistances {
   public:
    LeastDistances(const std::string& cnfFile, int nbInput) : N(nbInput) {
        gzFile f = openInput(cnfFile.c_str());
        GzInput in(f);
        readCnf(in, S);
        gzclose(f);
        while (S.nVars() < N) S.newVar();
    }

    long long of(const Solver& found, const std::vector<int>& bits) {
        vec<Lit> assumps;
        for (int v = 0; v < N; ++v) assumps.push(mkLit(v, found.model[v] != l_True));
        long long value = 0;
        for (size_t j = std::min<size_t>(bits.size(), 63); j-- > 0;) {
            int v = (bits[j] < 0 ? -bits[j] : bits[j]) - 1;
            if (v >= S.nVars()) continue;      // never mentioned: false
            Lit zero = mkLit(v, bits[j] > 0);  // the bit's literal false
            assumps.push(zero);
            if (!S.solve(assumps)) {
                assumps.last() = ~zero;
                value |= 1LL << j;
            }
        }
        return value;
    }

   private:
    int N;
    Solver S;
};

// "c distances d1 .. dn, AGG A" for the distances d of a model.
std::string distanceLine(const std::vector<long long>& d, const ModelNotes& notes) {
    std::string line = "c distances";
    for (long long dk : d) line += " " + std::to_string(dk);
    auto weight = [&](size_t k) { return k < notes.sourceWeights.size() ? (long long)notes.sourceWeights[k] : 1LL; };
    if (notes.aggregation == "sum" || notes.aggregation == "max" || notes.aggregation == "psum") {
        long long value = 0;
        for (size_t k = 0; k < d.size(); ++k) {
            long long term = weight(k);
            for (int p = 0; p < (notes.aggregation == "psum" ? notes.power : 1); ++p) term *= d[k];
            value = notes.aggregation == "max" ? std::max(value, term) : value + term;
        }
        line += ", " + notes.aggregation + " " + std::to_string(value);
    } else if (notes.aggregation == "leximin" || notes.aggregation == "leximax") {
        std::vector<std::pair<long long, long long>> runs;  // value, multiplicity
        for (size_t k = 0; k < d.size(); ++k) runs.emplace_back(d[k], weight(k));
        if (notes.aggregation == "leximin")
            std::sort(runs.begin(), runs.end());
        else
            std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        line += ", " + notes.aggregation;
        for (size_t i = 0; i < runs.size();) {
            long long m = 0;
            size_t j = i;
            for (; j < runs.size() && runs[j].first == runs[i].first; ++j) m += runs[j].second;
            line += " " + std::to_string(runs[i].first);
            if (m > 1) line += "*" + std::to_string(m);
            i = j;
        }
    }
    return line + "\n";
}

// " over variables 1..N, M x 2^k = T over the D declared variables".
std::string declaredCount(long long count, bool more, int N, int D) {
    int k = D - N;
    std::string s = " over variables 1.." + std::to_string(N) + ", " + (more ? "at least " : "") +
                    std::to_string(count) + " x 2^" + std::to_string(k);
    if (k < 63 && (count == 0 || count <= (INT64_MAX >> k))) s += " = " + std::to_string(count << k);
    return s + " over the " + std::to_string(D) + " declared variables";
}

}  // namespace

long long printMergedModels(const std::string& cnfFile, int N, int limit, const ModelNotes& notes) {
    gzFile f = openInput(cnfFile.c_str());
    ResumingSolver S;
    {
        GzInput in(f);
        readCnf(in, S);
    }
    gzclose(f);
    while (S.nVars() < N) S.newVar();

    const bool named = !notes.names.empty();
    // Over no input variable every distance is 0: no distance line.
    const bool distances = !notes.aggregation.empty() && N > 0;
    std::unique_ptr<LeastDistances> least;
    if (distances && notes.aggregation == "max") least.reset(new LeastDistances(cnfFile, N));
    std::vector<long long> d;
    Report* report = Report::current();
    std::vector<int> literals;
    std::vector<std::string> nameList;
    if (report != nullptr) report->startModels();
    ProjectedSearch search(S, N);
    long long count = 0;
    // The text of each input literal, " v" and " -v", and of its name,
    // formatted once for all models.
    std::vector<std::string> literalText(2 * (size_t)N), nameText(named ? 2 * (size_t)N : 0);
    for (int v = 1; v <= N; ++v) {
        literalText[2 * (size_t)v - 2] = " " + std::to_string(v);
        literalText[2 * (size_t)v - 1] = " -" + std::to_string(v);
        if (named) {
            const std::string& name = (size_t)v < notes.names.size() ? notes.names[(size_t)v] : "";
            nameText[2 * (size_t)v - 2] = " " + (name.empty() ? std::to_string(v) : name);
            nameText[2 * (size_t)v - 1] = " -" + (name.empty() ? std::to_string(v) : name);
        }
    }
    std::string line;
    bool more = search.next();
    while (more && (limit == 0 || count < limit)) {
        ++count;
        line = "v";
        for (int v = 0; v < N; ++v) line += literalText[2 * (size_t)v + (S.model[v] == l_True ? 0 : 1)];
        line += " 0\n";
        if (named) {
            line += "c names:";
            for (int v = 0; v < N; ++v) line += nameText[2 * (size_t)v + (S.model[v] == l_True ? 0 : 1)];
            line += "\n";
        }
        if (distances) {
            d.clear();
            for (const std::vector<int>& bits : notes.distanceBits)
                d.push_back(least ? least->of(S, bits) : bitValue(S, bits));
            line += distanceLine(d, notes);
        }
        fputs(line.c_str(), stdout);
        if (report != nullptr) {
            literals.clear();
            nameList.clear();
            for (int v = 1; v <= N; ++v) {
                bool holds = S.model[v - 1] == l_True;
                literals.push_back(holds ? v : -v);
                const std::string& name = named && (size_t)v < notes.names.size() ? notes.names[(size_t)v] : "";
                nameList.push_back((holds ? "" : "-") + (name.empty() ? std::to_string(v) : name));
            }
            // Over no input variable every distance is 0.
            if (!distances && !notes.aggregation.empty()) d.assign(notes.distanceBits.size(), 0);
            report->model(literals, named ? &nameList : nullptr, d, notes);
        }
        more = search.next();
    }
    if (report != nullptr) report->modelCount(count, !more, N, notes.declaredVariables);
    printf("c Number of merged models: %s%lld", more ? "at least " : "", count);
    if (notes.declaredVariables > N) fputs(declaredCount(count, more, N, notes.declaredVariables).c_str(), stdout);
    printf("\n");
    fflush(stdout);
    return count;
}

}  // namespace Minisat
