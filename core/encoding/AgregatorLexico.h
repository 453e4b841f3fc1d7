// The lexicographic aggregators, leximin and leximax.
//
// Sources are placed on n positions by a permutation, the distance of the
// source at position p is copied into row p, and the rows are forced into
// sorted order (increasing for leximin, decreasing for leximax).  Positions
// with equal neighbours form groups; for every group g the encoding exposes
// its distance (`finalScore`[g]) and the total weight of its sources
// (`finalWeight`[g]).  Comparing two sorted distance vectors is comparing the
// sequences score 0, weight 0, score 1, weight 1, ...: a smaller score wins,
// and on equal scores more weight wins for leximin, less for leximax.  With a
// solver the groups are optimised one by one from the left, each optimum being
// fixed by unit clauses; without one, the unoptimised CNF is written and the
// literals to optimise are printed.
//
// Two encodings of the sorting stage give the same rows, groups and
// optimisation.  The pairwise one (the default) places the sources by a
// permutation matrix with pairwise exactly-one constraints and numbers the
// groups with pairwise at-most-one rows: its clauses grow with n^3.  The
// compact one (`-lex-encoding compact`) sorts the distance bit vectors by a
// network of compare-exchange elements that carry each source's weight class
// along, and ties every group counter row to the previous one: its clauses
// grow with n^2 (AgregatorLexicoNetwork.cc).
//
// Encoders only append to the clause set and take fresh variables from the
// shared counter, which always holds the next free index.  The order in which
// variables are taken and clauses emitted is visible in the output files.
#ifndef vantrel_core_AgregatorLexico_h
#define vantrel_core_AgregatorLexico_h

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/encoding/Agregator.h"
#include "utils/Cardinality.h"
#include "utils/ClauseSet.h"

namespace Minisat {

using Matrix = std::vector<std::vector<int>>;

// The encoding of the sorting stage (see above).
enum class LexEncoding { pairwise, compact };

// The literals of one lexicographic encoding.  Notation of the comments:
// s(p,a) = selectAgent[p][a], M(p,k) = matchingAgent[p][k], E(p) =
// isDifferent[p], T(r,c) = timerSum[r][c], A(p,c) = activedW[p][c], W(p,k) =
// mapSumWeight[p][k], F(g,k) = finalScore[g][k], FW(g,k) = finalWeight[g][k].
struct LexicoEncoding {
    // Sorting stage.
    int maxBit = 0;                // width of the distances
    Matrix selectAgent;            // n x n: source a sits at position p (pairwise encoding only)
    Matrix matchingAgent;          // n x maxBit: the distance at position p
    std::vector<int> isDifferent;  // n-1: positions p and p+1 differ
    Matrix timerSum;               // row r (r+2 wide): position r+1 is in group c
    // Grouping stage.
    std::vector<int> diffWeights;            // distinct weights, first occurrence first
    std::vector<std::vector<int>> mapDiffW;  // sources of each weight class, ascending
    Weight sumWeightAgent = 0;               // total source weight
    int nbBits = 0;                          // binary digits of sumWeightAgent
    Matrix activedW;                         // n x K: the source at p has weight class c
    Matrix mapSumWeight;                     // n x nbBits: weight from the start of p's group to p
    Matrix finalScore;                       // n x maxBit: distance of group g
    Matrix finalWeight;                      // n x nbBits: total weight of group g
};

class AgregatorLexico : public Agregator {
   public:
    AgregatorLexico(const RunOptions& options, int nbInputVariables, bool _lexMin,
                    LexEncoding _encoding = LexEncoding::pairwise)
        : Agregator(options, nbInputVariables), lexMin(_lexMin), encoding(_encoding) {}

    void agregate(std::vector<std::vector<int>>& setBitVec, std::vector<int>& weights, ClauseSet& clauses,
                  const char* solver, const char* outputBase, int& limitVar, bool compile) override;

    // The two encoding stages of `agregate`, in this order.  Pre: the
    // weights are at least 1, one per bit vector.  The compact sorting stage
    // also fills the weight classes and `activedW`, which the pairwise one
    // leaves to the grouping stage.
    void encodeSorting(const std::vector<std::vector<int>>& setBitVec, const std::vector<int>& weights,
                       ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeGroups(const std::vector<int>& weights, ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    // The encoding of the sorting stage.
    LexEncoding sortingEncoding() const { return encoding; }

    // Appends nbL rows of nbC fresh variables each to m, row-major.
    static void builtMatrixFreshVar(Matrix& m, int nbL, int nbC, int& lVar);
    // The clause of all `lits`, then (-lits[i], -lits[j]) for i < j.
    static void exactlyOne(const std::vector<int>& lits, ClauseSet& hardClauses);
    // exactlyOne on every row, then on every column.
    static void notHitTower(const Matrix& matrix, ClauseSet& hardClauses);
    // If source a sits at position p, row p of matchingAgent equals its
    // distance (zero above a shorter distance).
    static void matchingWithAgent(const std::vector<std::vector<int>>& sumSource, const Matrix& matchingAgent,
                                  const Matrix& selectAgent, ClauseSet& hCls, int maxBit);
    // Forces value(bv1) >= value(bv2) on the low maxBit bits (maxBit >= 1).
    // Takes maxBit - 1 fresh variables (1 when maxBit = 1): G_t for the top
    // bit t, then G_{t-1} down to G_1; G_i holds exactly when bv1 is greater
    // than bv2 on bits t..i.
    static void bitVectorGreaterEqual(const std::vector<int>& bv1, const std::vector<int>& bv2, int maxBit,
                                      int& limitVar, ClauseSet& setOfHardClauses);

    // The compare-exchange elements of Batcher's merge exchange sort (Knuth,
    // TAOCP 5.2.2, algorithm M) on n wires, in the order they apply: pairs
    // (i, j), i < j, after which wire i holds the smaller value.
    static std::vector<std::pair<int, int>> sortingNetwork(int n);
    // A literal that holds exactly when value(x) > value(y) (same widths, at
    // least 1): the carry chain g_k <-> maj(x_k, -y_k, g_{k-1}), 3 + 6 (w-1)
    // clauses and w fresh variables.
    static int greaterThan(const std::vector<int>& x, const std::vector<int>& y, int& limitVar, ClauseSet& clauses);
    // A literal equal to (c ? b : a): a itself when a = b, else a fresh
    // variable and six clauses.
    static int choose(int c, int a, int b, int& limitVar, ClauseSet& clauses);

    // Optimises the groups one by one with `solver`, then writes the result
    // CNF.  `headerVars` is the variable count of the files' headers.
    void solveIntern(const OutputNames& names, const Matrix& finalScore, const Matrix& finalWeight, ClauseSet& clauses,
                     int headerVars, Weight sumWeight, const char* solver);
    // Writes the result CNF unoptimised and prints the vectors to optimise.
    void solveExtern(const OutputNames& names, const Matrix& finalScore, const Matrix& finalWeight,
                     const ClauseSet& clauses, int headerVars);
    // The optimum found with a solver, the sorted distance vector with the
    // source weights as multiplicities, as its groups (distance d, weight m):
    //   "c The optimal sorted distances: d1 d2*m2 ..."  (d*m when m > 1;
    //   " (no source)" for none), also recorded in the JSON report.
    void reportOptimum() override;
    void printOptimalVector(const std::vector<std::pair<int64_t, int64_t>>& groups) const;
    // The groups as that line shows them after its colon: " d1 d2*m2 ...".
    static std::string sortedDistances(const std::vector<std::pair<int64_t, int64_t>>& groups);
    // Prints every element as "%d ", then "0\n".
    static void showVecInt(const std::vector<int>& v);

   private:
    void writeWithoutDistance(const OutputNames& names, const std::vector<int>& weights, const ClauseSet& clauses,
                              int headerVars, const char* solver);
    void encodeDifferences(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeGroupCounter(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeSortingPairwise(const std::vector<std::vector<int>>& setBitVec, ClauseSet& clauses, int& limitVar,
                               LexicoEncoding& enc);
    void encodeSortingCompact(const std::vector<std::vector<int>>& setBitVec, const std::vector<int>& weights,
                              ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeGroupCounterCompact(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    static void classifyWeights(const std::vector<int>& weights, LexicoEncoding& enc);
    void encodeWeightClasses(const std::vector<int>& weights, ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeRunningWeights(ClauseSet& clauses, int& limitVar, LexicoEncoding& enc);
    void encodeGroupScores(ClauseSet& clauses, const LexicoEncoding& enc);
    void encodeGroupWeights(ClauseSet& clauses, const LexicoEncoding& enc);

    bool lexMin;             // true: leximin, false: leximax
    LexEncoding encoding;    // of the sorting stage
    bool optimised = false;  // optimalGroups holds the optimum of the last agregate
    std::vector<std::pair<int64_t, int64_t>> optimalGroups;
};

}  // namespace Minisat

#endif
