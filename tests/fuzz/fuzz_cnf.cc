// Fuzz target: the plain CNF reader of the split mode, parse_DIMACS into the
// split mode's solver, followed by the first steps of the split mode on what
// was read: every clause goes to the solver with a selector of its own, a
// satisfiable part is extracted, and the solver reset must bring back exactly
// the input clauses.
//
// Any bytes must end either in a formula or in a fatal condition (thrown
// here as FatalExit) of status 3.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/reading/Dimacs.h"
#include "core/split/Solver.h"
#include "core/split/Split.h"
#include "tests/fuzz/FuzzCheck.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

// The reader creates the solver's variables on demand, up to the largest one
// used; beyond this bound the harness stops (an input of a few bytes must not
// ask for a billion variables).
constexpr int maxFuzzVars = 1 << 12;
struct TooManyVariables {};

// What parse_DIMACS needs of a solver, forwarded to the real one.
struct BoundedSolver {
    SplitSolver& S;
    int nVars() const { return S.nVars(); }
    Var newVar() {
        if (S.nVars() >= maxFuzzVars) throw TooManyVariables{};
        return S.newVar();
    }
};

// Counts the variables of a listing read back.
struct VarCount {
    int n = 0;
    int nVars() const { return n; }
    Var newVar() { return n++; }
};

// DIMACS text of the clauses read.
std::string listing(const vec<vec<Lit>>& cnf, int nVars) {
    std::string out = "p cnf " + std::to_string(nVars) + " " + std::to_string(cnf.size()) + "\n";
    for (int i = 0; i < cnf.size(); ++i) {
        for (int j = 0; j < cnf[i].size(); ++j)
            out += std::to_string(sign(cnf[i][j]) ? -(var(cnf[i][j]) + 1) : var(cnf[i][j]) + 1) + " ";
        out += "0\n";
    }
    return out;
}

template <class Solver>
bool read(const std::string& text, Solver& S, vec<vec<Lit>>& cnf) {
    try {
        StringInput in(text);
        parse_DIMACS(in, S, cnf);
        return true;
    } catch (const FatalExit& e) {
        check(e.status == 3, "a malformed formula ends with status 3");
    } catch (const TooManyVariables&) {
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    throwOnFatal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SplitSolver S;
    BoundedSolver bounded{S};
    vec<vec<Lit>> cnf;
    if (!read(text, bounded, cnf)) return 0;
    for (int i = 0; i < cnf.size(); ++i) {
        check(cnf[i].size() > 0, "empty clauses are dropped");
        for (int j = 0; j < cnf[i].size(); ++j) check(var(cnf[i][j]) < S.nVars(), "every variable exists");
    }

    // The listing reads back to the same clauses.
    VarCount again;
    vec<vec<Lit>> cnfAgain;
    check(read(listing(cnf, S.nVars()), again, cnfAgain), "the listing of a formula reads back");
    check(cnfAgain.size() == cnf.size() && again.n == S.nVars(), "same formula read back");
    for (int i = 0; i < cnf.size(); ++i) {
        check(cnfAgain[i].size() == cnf[i].size(), "same clause read back");
        for (int j = 0; j < cnf[i].size(); ++j) check(cnfAgain[i][j] == cnf[i][j], "same literal read back");
    }

    // Clause i switched on by selector limitVar + i, as the split mode does.
    const int limitVar = S.nVars();
    vec<Lit> selectors;
    for (int i = 0; i < cnf.size(); ++i) {
        Var s = S.newVar();
        cnf[i].push(~mkLit(s));
        S.addClause_(cnf[i]);
        selectors.push(mkLit(s));
    }
    const int szCl = S.nClauses();
    check(S.okay(), "selected clauses never fail at the top level");

    srandom(0);
    vec<Lit> satPart;
    check(extractSatPart(selectors, satPart, S, limitVar), "without facts a satisfiable part exists");
    check(S.solve(satPart), "the part extracted is satisfiable");
    // Forbid the part found, learn, then reset: the solver is back to the
    // input clauses, so the part is satisfiable again.
    vec<Lit> block;
    for (int i = 0; i < satPart.size(); ++i) block.push(~satPart[i]);
    S.addClause(block);
    S.solve(satPart);
    S.clearSolver(szCl);
    check(S.nClauses() == szCl && S.nLearnts() == 0 && S.okay(), "the reset keeps the input clauses only");
    check(S.solve(satPart), "the part is satisfiable again after the reset");
    return 0;
}
