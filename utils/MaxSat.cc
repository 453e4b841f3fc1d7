/*
 * Reads a weighted clause problem from text and finds its least cost by a depth-first search over
 * the soft clauses. The constructor turns non-empty soft clauses of positive weight into single
 * literals, so the search only has to assume literals true or false in one incremental solver. A
 * solver call yields either no model, which closes the branch, or a model whose real cost may
 * improve the best cost shared by the whole recursion.
 */
#include "utils/MaxSat.h"

#include <minisat/core/Solver.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace Minisat {

bool readWcnf(std::istream& in, Wcnf& w, std::string& error) {
    // Comment lines out, the rest as one stream of words.
    std::string body;
    for (std::string line; std::getline(in, line);) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == 'c') continue;
        // The newline keeps the last word of one line apart from the first of the next; a clause
        // may therefore span lines.
        body += line + "\n";
    }
    std::istringstream f(body);
    std::string p, format;
    if (!(f >> p >> format >> w.nbVar >> w.nbClauses >> w.top) || p != "p" || format != "wcnf" || w.nbVar < 0 ||
        w.nbClauses < 0 || w.top < 1) {
        error = "the header is not \"p wcnf nbvar nbclauses top\"";
        return false;
    }
    w.weights.clear();
    w.clauses.clear();
    for (long long c = 0; c < w.nbClauses; ++c) {
        Weight weight = 0;
        if (!(f >> weight) || weight < 0) {
            error = "clause " + std::to_string(c + 1) + " does not open with a weight";
            return false;
        }
        std::vector<int> clause;
        long long l = 0;
        while (f >> l && l != 0) {
            // Checked before the narrowing to int below, which therefore cannot lose bits.
            if (std::llabs(l) > w.nbVar) {
                error = "literal " + std::to_string(l) + " beyond the announced variables";
                return false;
            }
            clause.push_back((int)l);
        }
        // The loop stops on the closing 0 or on a failed read; only the stream state tells them
        // apart.
        if (!f) {
            error = "clause " + std::to_string(c + 1) + " does not end with 0";
            return false;
        }
        w.weights.push_back(weight);
        w.clauses.push_back(clause);
    }
    std::string rest;
    if (f >> rest) {
        error = "\"" + rest + "\" after the announced clauses";
        return false;
    }
    return true;
}

namespace {

// File variables count from 1, solver variables from 0: 3 becomes variable 2, and -3 its negation.
Lit lit(int l) { return mkLit(std::abs(l) - 1, l < 0); }

// Soft clauses become literals: a unit is its literal, a longer clause C gets
// a fresh r with the hard clause C or r and the soft literal -r, and an empty
// clause costs its weight in every model.
class BranchAndBound {
   public:
    BranchAndBound(const Wcnf& w, const std::function<void(Weight)>& onImproved, std::vector<bool>* model)
        : nbVar(w.nbVar), improved(onImproved), bestModel(model) {
        while (S.nVars() < w.nbVar) S.newVar();
        std::vector<std::pair<Weight, Lit>> softs;
        for (size_t i = 0; i < w.clauses.size(); ++i) {
            vec<Lit> c;
            for (int l : w.clauses[i]) c.push(lit(l));
            if (w.hard(i)) {
                // A contradiction found here, an empty hard clause included, stays recorded in the
                // solver: the first solve then fails and the optimum is -1.
                S.addClause(c);
            } else if (w.weights[i] == 0) {
                continue;
            } else if (c.size() == 0) {
                fixed += w.weights[i];
            } else if (c.size() == 1) {
                softs.push_back({w.weights[i], c[0]});
            } else {
                // Taken after the nbVar variables of the file, so it never shifts their numbers
                // and stays out of the reported model.
                Lit r = mkLit(S.newVar());
                c.push(r);
                S.addClause(c);
                softs.push_back({w.weights[i], ~r});
            }
        }
        // Heavy literals come first so that assuming one false raises the cost early and prunes
        // more. Equal weights keep their file order, which makes the search order repeatable.
        std::stable_sort(
            softs.begin(), softs.end(),
            [](const std::pair<Weight, Lit>& a, const std::pair<Weight, Lit>& b) { return a.first > b.first; });
        for (const auto& s : softs) {
            weight.push_back(s.first);
            soft.push_back(s.second);
        }
    }

    Weight optimum() {
        vec<Lit> assumptions;
        search(0, assumptions, fixed);
        return best;
    }

   private:
    // Assumptions fix the first i soft literals, at cost `cost`.
    void search(size_t i, vec<Lit>& assumptions, Weight cost) {
        // The cost counts the fixed part and the literals assumed false so far, a lower bound for
        // this branch; a tie cannot improve on the best.
        if (best >= 0 && cost >= best) return;
        if (!S.solve(assumptions)) return;
        // The model may falsify literals not yet assumed, so its real cost is summed anew. It is
        // read in full before the recursion, whose solver calls overwrite it.
        Weight c = fixed;
        for (size_t j = 0; j < soft.size(); ++j)
            if (S.modelValue(soft[j]) != l_True) c += weight[j];
        if (best < 0 || c < best) {
            best = c;
            if (improved) improved(c);
            if (bestModel != nullptr) {
                bestModel->clear();
                for (int v = 0; v < nbVar; ++v) bestModel->push_back(S.modelValue(v) == l_True);
            }
        }
        if (c == cost || i == soft.size()) return;  // nothing better below
        // Try the literal true at no cost, then false at its weight. With softs x1 of weight 5 and
        // -x1 of weight 3, a first model with x1 true costs 3; the branch assuming x1 false starts
        // at 5 and is cut at once.
        assumptions.push(soft[i]);
        search(i + 1, assumptions, cost);
        assumptions.last() = ~soft[i];
        search(i + 1, assumptions, cost + weight[i]);
        assumptions.pop();
    }

    Solver S;
    std::vector<Lit> soft;
    std::vector<Weight> weight;
    Weight fixed = 0;
    // Negative until a first model is found; real costs are never negative.
    Weight best = -1;
    int nbVar;
    std::function<void(Weight)> improved;
    std::vector<bool>* bestModel;
};

}  // namespace

Weight exactOptimum(const Wcnf& w, const std::function<void(Weight)>& improved, std::vector<bool>* model) {
    if (model != nullptr) model->clear();
    return BranchAndBound(w, improved, model).optimum();
}

}  // namespace Minisat
