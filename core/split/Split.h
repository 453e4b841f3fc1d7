// The split mode: builds a merging instance out of one (normally
// unsatisfiable) CNF formula.  Every input clause goes into one solver with a
// selector literal of its own; a random satisfiable part becomes the
// integrity constraint, unsatisfiable cores of the rest become the bases,
// which are then completed with random clauses and written in the instance
// format.  One random stream (`srandom(seed)`, `random()`) drives every
// choice, so two runs on the same input and seed give the same instance; the
// seed is 0 unless the command line names another.
#ifndef vantrel_core_Split_h
#define vantrel_core_Split_h

#include "core/split/Solver.h"
#include "minisat/mtl/Vec.h"
#include "utils/Writer.h"

namespace Minisat {

// Removes random entries (the last entry is copied over the drawn one) until
// `v` holds at most `sz` entries.
void randomlyReduceVec(vec<Lit>& v, int sz);

// The largest, smallest and average (integer division) number of clauses of
// the bases; all 0 when there is no base.
void printInfoDB(const vec<vec<Lit>>& dataBaseSelector);

// One clause as a DIMACS line: "%s%d " per literal, then "0\n".
void showVecLit(Writer& out, const vec<Lit>& v);

}  // namespace Minisat

// `satPart` becomes a subset of `selectors` that the solver satisfies together
// with its top-level facts: while solving under `satPart` fails, one literal
// drawn from the failed set leaves it (the last entry fills its place).
// Entry i of `selectors` must be the positive literal of variable
// `limitVar` + i.  Returns false, with `satPart` empty, when the top-level
// facts cannot hold at all (a failed set is then empty and nothing is drawn).
bool extractSatPart(const Minisat::vec<Minisat::Lit>& selectors, Minisat::vec<Minisat::Lit>& satPart,
                    Minisat::SplitSolver& S, int limitVar);

// The whole mode: reads `cnfName`, writes the instance to `outputFile`
// (standard output for "/dev/stdout") and ends the process: status 0, or 1
// when a file cannot be opened or written, 3 on malformed input.
// Pre-conditions (checked by the caller): pMu >= 0, pDb >= 0, k >= 1,
// 0 <= r <= 100.  `seed` seeds the random stream.
[[noreturn]] void splitFormula(const char* cnfName, const char* outputFile, int pMu, int pDb, int k, int r,
                               unsigned seed = 0);

#endif
