// Grouping stage and optimisation of the lexicographic aggregators.
//
// On the sorted positions, every position gets its weight class (one class
// per distinct source weight) and the running total of the weights since the
// start of its group: a group start resets the total to the position's
// weight, otherwise the weight is added by one constant adder per position
// and class.  The first position of a group gives the group's distance; the
// last position of a group gives its total weight.  Rows of groups beyond the
// last one are left unconstrained.
//
// With a solver, group g is optimised in one weighted MaxSAT run: falsifying
// soft literal k costs 2^k, the weight bits come first and the distance bits
// above them, so the distance is minimised first and then the weight is
// maximised (leximin) or minimised (leximax).  The optimum is fixed by a unit
// clause for every soft literal it satisfies.
//
// Fresh variables are taken in this order, after those of the sorting stage:
// activedW, mapSumWeight, per (position, class) the continuation selector
// followed by the adder's carries, finalScore, finalWeight.
#include <cstdio>
#include <string>

#include "core/encoding/AgregatorLexico.h"
#include "core/run/Report.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

// Soft weights 2^k must stay within the 64-bit weights, their sum plus one
// (the top weight) included.
static constexpr int maxSoftBits = 62;

// The distinct weights in order of first occurrence, and their sources.
void AgregatorLexico::classifyWeights(const std::vector<int>& weights, LexicoEncoding& enc) {
    enc.diffWeights.clear();
    enc.mapDiffW.clear();
    for (size_t a = 0; a < weights.size(); ++a) {
        size_t c = 0;
        while (c < enc.diffWeights.size() && enc.diffWeights[c] != weights[a]) ++c;
        if (c == enc.diffWeights.size()) {
            enc.diffWeights.push_back(weights[a]);
            enc.mapDiffW.emplace_back();
        }
        enc.mapDiffW[c].push_back((int)a);
    }
}

// A(p,c) <-> the source at position p has weight class c.
void AgregatorLexico::encodeWeightClasses(const std::vector<int>& weights, ClauseSet& clauses, int& limitVar,
                                          LexicoEncoding& enc) {
    classifyWeights(weights, enc);
    int n = (int)weights.size(), K = (int)enc.diffWeights.size();
    builtMatrixFreshVar(enc.activedW, n, K, limitVar);
    std::vector<int> lits;
    for (int p = 0; p < n; ++p)
        for (int c = 0; c < K; ++c) {
            lits.assign(1, -enc.activedW[p][c]);
            for (int a : enc.mapDiffW[c]) lits.push_back(enc.selectAgent[p][a]);
            addClause(clauses, 0, lits);
            for (int a : enc.mapDiffW[c]) addClause(clauses, 0, {-enc.selectAgent[p][a], enc.activedW[p][c]});
        }
}

// W(0) is the weight at position 0.  At p >= 1, a difference E(p-1) resets
// W(p) to the weight at p; otherwise the selector S of the class (S <-> A(p,c)
// & -E(p-1)) switches on the adder W(p) = W(p-1) + weight.
void AgregatorLexico::encodeRunningWeights(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc) {
    int n = (int)enc.activedW.size(), K = (int)enc.diffWeights.size();
    builtMatrixFreshVar(enc.mapSumWeight, n, enc.nbBits, limitVar);
    const Matrix& A = enc.activedW;
    const Matrix& W = enc.mapSumWeight;
    if (n == 0) return;
    for (int c = 0; c < K; ++c) {
        Weight w = enc.diffWeights[c];
        for (int k = 0; k < enc.nbBits; ++k, w >>= 1) addClause(clauses, 0, {-A[0][c], (w & 1) ? W[0][k] : -W[0][k]});
    }
    ParallelCounter pc;
    for (int p = 1; p < n; ++p) {
        int e = enc.isDifferent[p - 1];
        for (int c = 0; c < K; ++c) {
            Weight w = enc.diffWeights[c];
            for (int k = 0; k < enc.nbBits; ++k, w >>= 1)
                addClause(clauses, 0, {-e, -A[p][c], (w & 1) ? W[p][k] : -W[p][k]});
            int sel = freshVar(limitVar);
            addClause(clauses, 0, {-A[p][c], e, sel});
            addClause(clauses, 0, {A[p][c], -sel});
            addClause(clauses, 0, {-e, -sel});
            pc.encodeSumBitVector(clauses, limitVar, W[p - 1], enc.diffWeights[c], W[p], -sel);
        }
    }
}

// F(0) = M(0); F(1) = M(1) when position 1 starts group 1; F(g) = M(p) when
// position p starts group g (position p-1 in group g-1, p in group g).
void AgregatorLexico::encodeGroupScores(ClauseSet& clauses, const LexicoEncoding& enc) {
    const Matrix &M = enc.matchingAgent, &F = enc.finalScore, &T = enc.timerSum;
    int n = (int)M.size();
    if (n == 0) return;
    for (int k = 0; k < enc.maxBit; ++k) {
        addClause(clauses, 0, {-M[0][k], F[0][k]});
        addClause(clauses, 0, {M[0][k], -F[0][k]});
        if (n > 1) {
            addClause(clauses, 0, {-T[0][1], M[1][k], -F[1][k]});
            addClause(clauses, 0, {-T[0][1], -M[1][k], F[1][k]});
        }
    }
    for (int p = 2; p < n; ++p)
        for (int g = 1; g <= p; ++g)
            for (int k = 0; k < enc.maxBit; ++k) {
                addClause(clauses, 0, {-T[p - 1][g], -T[p - 2][g - 1], M[p][k], -F[g][k]});
                addClause(clauses, 0, {-T[p - 1][g], -T[p - 2][g - 1], -M[p][k], F[g][k]});
            }
}

// The last group weighs W(n-1); group 0 weighs W(0) when position 1 starts
// group 1; group g-1 weighs W(p-1) when position p starts group g.  A single
// source forms a single group, which weighs W(0).
void AgregatorLexico::encodeGroupWeights(ClauseSet& clauses, const LexicoEncoding& enc) {
    const Matrix &W = enc.mapSumWeight, &FW = enc.finalWeight, &T = enc.timerSum;
    int n = (int)W.size();
    if (n == 1)
        for (int k = 0; k < enc.nbBits; ++k) {
            addClause(clauses, 0, {-W[0][k], FW[0][k]});
            addClause(clauses, 0, {W[0][k], -FW[0][k]});
        }
    if (n < 2) return;
    for (int k = 0; k < enc.nbBits; ++k) {
        for (int g = 0; g < n; ++g) {
            addClause(clauses, 0, {-T[n - 2][g], -W[n - 1][k], FW[g][k]});
            addClause(clauses, 0, {-T[n - 2][g], W[n - 1][k], -FW[g][k]});
        }
        addClause(clauses, 0, {-T[0][1], -W[0][k], FW[0][k]});
        addClause(clauses, 0, {-T[0][1], W[0][k], -FW[0][k]});
    }
    for (int p = 2; p < n; ++p)
        for (int g = 1; g <= p; ++g)
            for (int k = 0; k < enc.nbBits; ++k) {
                addClause(clauses, 0, {-T[p - 1][g], -T[p - 2][g - 1], W[p - 1][k], -FW[g - 1][k]});
                addClause(clauses, 0, {-T[p - 1][g], -T[p - 2][g - 1], -W[p - 1][k], FW[g - 1][k]});
            }
}

void AgregatorLexico::encodeGroups(const std::vector<int>& weights, ClauseSet& clauses, int& limitVar,
                                   LexicoEncoding& enc) {
    int n = (int)weights.size();
    for (int w : weights) {
        if (w < 1) fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! source weight %d below 1\n", w);
        enc.sumWeightAgent += w;
    }
    enc.nbBits = bitLength(enc.sumWeightAgent);
    // The compact sorting stage has classified the positions already.
    if (encoding == LexEncoding::pairwise) encodeWeightClasses(weights, clauses, limitVar, enc);
    encodeRunningWeights(clauses, limitVar, enc);
    builtMatrixFreshVar(enc.finalScore, n, enc.maxBit, limitVar);
    builtMatrixFreshVar(enc.finalWeight, n, enc.nbBits, limitVar);
    encodeGroupScores(clauses, enc);
    encodeGroupWeights(clauses, enc);
}

void AgregatorLexico::solveIntern(const OutputNames& names, const Matrix& finalScore, const Matrix& finalWeight,
                                  ClauseSet& clauses, int headerVars, Weight sumWeight, const char* solver) {
    int mw = finalWeight.empty() ? 0 : (int)finalWeight[0].size();
    int ms = finalScore.empty() ? 0 : (int)finalScore[0].size();
    if (mw + ms > maxSoftBits)
        fatal(stderr, ExitStatus::BadInput,
              "c ERROR! %d distance bits and %d weight bits need soft weights up to 2^%d; at most %d bits fit "
              "the 64-bit weights\n",
              ms, mw, mw + ms - 1, maxSoftBits);
    std::vector<Weight> weightSoftClauses;
    for (int k = 0; k < mw + ms; ++k) weightSoftClauses.push_back((Weight)1 << k);

    fprintf(progressStream(), "c run: (score, #base)\n");
    optimalGroups.clear();
    optimised = true;
    std::vector<int> softClauses;
    WcnfTrace trace;  // every iteration's problem extends the previous one
    // The last run's model can show that the result has a model: its problem
    // holds the unit clauses of every earlier group as hard clauses, and a
    // model of the cost it claims satisfies those of its own group.
    keepModelOf(headerVars);
    for (int i = 0; i < (int)finalScore.size() && sumWeight != 0; ++i) {
        softClauses.clear();
        for (int k = 0; k < mw; ++k) softClauses.push_back(lexMin ? finalWeight[i][k] : -finalWeight[i][k]);
        for (int k = 0; k < ms; ++k) softClauses.push_back(-finalScore[i][k]);
        printWcnfFormula(names.wcnf, headerVars, softClauses, weightSoftClauses, clauses, &trace);
        Weight opt = computeOptim(solver, names.base, softClauses);
        // A cost is a sum of distinct soft weights 2^k: beyond their range it
        // cannot be read bit by bit (a solver that says so is wrong).
        const Weight maxCost = ((Weight)1 << (mw + ms)) - 1;
        if (opt < 0 || opt > maxCost)
            fatal(stderr, ExitStatus::BadInput, "c ERROR! The solver reported the optimum %lld, outside 0 .. %lld\n",
                  (long long)opt, (long long)maxCost);

        // Bit k of the optimum is set exactly when soft literal k is false.
        Weight optS = 0, optW = 0;
        for (int k = 0; k < mw + ms; ++k, opt >>= 1) {
            bool falsified = (opt & 1) != 0;
            if (!falsified) addClause(clauses, 0, {softClauses[k]});
            if (k >= mw && falsified) optS |= (Weight)1 << (k - mw);
            if (k < mw && falsified != lexMin) optW |= (Weight)1 << k;
        }
        sumWeight -= optW;
        fprintf(progressStream(), "c %3d: (%5lld, %6lld)\n", i, (long long)optS, (long long)optW);
        if (optW > 0) optimalGroups.emplace_back(optS, optW);
    }
    fprintf(progressStream(), "c Encoding generated in %s\n", names.cnf.c_str());
    refuseFalseOptimum(clauses, "the optimal sorted distances" + sortedDistances(optimalGroups));
    printCnfFormula(names.cnf, headerVars, clauses);
}

void AgregatorLexico::solveExtern(const OutputNames& names, const Matrix& finalScore, const Matrix& finalWeight,
                                  const ClauseSet& clauses, int headerVars) {
    printCnfFormula(names.cnf, headerVars, clauses);
    fprintf(progressStream(), "c Here you find the necessary information to optimize the problem by our own\n");
    fprintf(progressStream(), "c Vectors you have to minimize (the score vector)\n");
    for (size_t g = 0; g < finalScore.size(); ++g) {
        fprintf(progressStream(), "c [%zu] ", g);
        showVecInt(finalScore[g]);
    }
    fprintf(progressStream(),
            "\nc Vector you have to %s in the order (left to right, give v[i] give the number of agents with the "
            "score i) \n",
            lexMin ? "maximize" : "minimize");
    for (size_t g = 0; g < finalWeight.size(); ++g) {
        fprintf(progressStream(), "c {%zu} ", g);
        showVecInt(finalWeight[g]);
    }
}

void AgregatorLexico::reportOptimum() {
    if (optimised) printOptimalVector(optimalGroups);
}

std::string AgregatorLexico::sortedDistances(const std::vector<std::pair<int64_t, int64_t>>& groups) {
    std::string text;
    for (const auto& [distance, weight] : groups) {
        text += " " + std::to_string(distance);
        if (weight > 1) text += "*" + std::to_string(weight);
    }
    if (groups.empty()) text += " (no source)";
    return text;
}

void AgregatorLexico::printOptimalVector(const std::vector<std::pair<int64_t, int64_t>>& groups) const {
    fprintf(progressStream(), "c The optimal sorted distances:%s\n", sortedDistances(groups).c_str());
    if (Report* r = report()) r->optimumVector(groups);
}

void AgregatorLexico::showVecInt(const std::vector<int>& v) {
    for (int x : v) fprintf(progressStream(), "%d ", x);
    fprintf(progressStream(), "0\n");
}

}  // namespace Minisat
