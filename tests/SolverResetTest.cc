// The split solver's reset: after `clearSolver(szCl)` the solver holds exactly
// its first szCl problem clauses (same order, still watched), no learnt
// clause, no assignment, and is usable even after a top-level contradiction.
// The clauses are the pigeonhole formula PHP(5, 4), each with its own
// selector, as the split mode gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/split/Solver.h"

using namespace Minisat;

namespace {

// Reads the solver's clause lists and allocator.
class Probe : public SplitSolver {
   public:
    std::vector<int> clauseCodes(int i) const {
        const Clause& c = ca[clauses[i]];
        std::vector<int> codes;
        for (int j = 0; j < c.size(); j++) codes.push_back(toInt(c[j]));
        std::sort(codes.begin(), codes.end());  // propagation reorders the watched literals
        return codes;
    }
    bool arenaCompact() const { return ca.wasted() <= ca.size() * garbage_frac; }
};

struct Loaded {
    Probe S;
    std::vector<Lit> sel;                 // selector of clause i
    std::vector<std::vector<Lit>> input;  // clause i without its selector
    std::vector<std::vector<int>> codes;  // clause i as the solver stored it
};

void load(Loaded& f) {
    const int holes = 4, pigeons = 5;
    for (int v = 0; v < holes * pigeons; v++) f.S.newVar();
    auto x = [&](int p, int h) { return mkLit(p * holes + h); };
    for (int p = 0; p < pigeons; p++) {
        f.input.emplace_back();
        for (int h = 0; h < holes; h++) f.input.back().push_back(x(p, h));
    }
    for (int h = 0; h < holes; h++)
        for (int p = 0; p < pigeons; p++)
            for (int q = p + 1; q < pigeons; q++) f.input.push_back({~x(p, h), ~x(q, h)});
    for (const std::vector<Lit>& cl : f.input) {
        f.sel.push_back(mkLit(f.S.newVar()));
        vec<Lit> ps;
        for (Lit l : cl) ps.push(l);
        ps.push(~f.sel.back());
        ASSERT_TRUE(f.S.addClause_(ps));
    }
    for (int i = 0; i < f.S.nClauses(); i++) f.codes.push_back(f.S.clauseCodes(i));
}

// A literal vector written in place: Lits{a, b}.
struct Lits {
    vec<Lit> v;
    Lits(std::initializer_list<Lit> l) {
        for (Lit x : l) v.push(x);
    }
    operator const vec<Lit>&() const { return v; }
};

// Input clauses intact and watched: each one, switched on, refutes the
// negation of its literals; with all switched on the formula fails; with
// everything off it holds.
void expectInputClausesOnly(Loaded& f) {
    ASSERT_EQ(f.S.nClauses(), (int)f.input.size());
    EXPECT_EQ(f.S.nLearnts(), 0);
    EXPECT_EQ(f.S.nAssigns(), 0);
    EXPECT_TRUE(f.S.okay());
    for (int i = 0; i < f.S.nClauses(); i++) EXPECT_EQ(f.S.clauseCodes(i), f.codes[i]) << "clause " << i;
    for (size_t i = 0; i < f.input.size(); i++) {
        Lits as{f.sel[i]};
        for (Lit l : f.input[i]) as.v.push(~l);
        EXPECT_FALSE(f.S.solve(as)) << "clause " << i << " is no longer watched";
    }
    vec<Lit> all;
    for (Lit s : f.sel) all.push(s);
    EXPECT_FALSE(f.S.solve(all));
    EXPECT_TRUE(f.S.solve());
}

TEST(ClearSolver, TakesBackFactsLearntAndAddedClauses) {
    Loaded f;
    load(f);
    const int n = f.S.nClauses();
    vec<Lit> all;
    for (Lit s : f.sel) all.push(s);
    ASSERT_FALSE(f.S.solve(all));
    ASSERT_GT(f.S.nLearnts(), 0);

    // Added clauses: a unit (a fact) and a binary that forbids two clauses together.
    Lits unit{~f.sel[0]}, pair{~f.sel[1], ~f.sel[2]};
    f.S.addClause_(unit.v);
    f.S.addClause_(pair.v);
    ASSERT_EQ(f.S.value(f.sel[3]), l_Undef);
    f.S.uncheckedEnqueue(f.sel[3]);
    ASSERT_FALSE(f.S.solve(Lits{f.sel[0]}));
    ASSERT_FALSE(f.S.solve(Lits{f.sel[1], f.sel[2]}));
    ASSERT_EQ(f.S.nClauses(), n + 1);

    f.S.clearSolver(n);
    expectInputClausesOnly(f);
    EXPECT_TRUE(f.S.solve(Lits{f.sel[0], ~f.sel[3]}));
    EXPECT_TRUE(f.S.solve(Lits{f.sel[1], f.sel[2]}));
}

TEST(ClearSolver, ArgumentBeyondTheClauseCountKeepsEveryProblemClause) {
    Loaded f;
    load(f);
    const int n = f.S.nClauses();
    vec<Lit> all;
    for (Lit s : f.sel) all.push(s);
    ASSERT_FALSE(f.S.solve(all));
    ASSERT_GT(f.S.nLearnts(), 0);
    Lits extra{~f.sel[4], ~f.sel[5]};
    f.S.addClause_(extra.v);
    ASSERT_EQ(f.S.value(f.sel[6]), l_Undef);
    f.S.uncheckedEnqueue(f.sel[6]);

    f.S.clearSolver(n + 10);
    EXPECT_EQ(f.S.nClauses(), n + 1);
    EXPECT_EQ(f.S.nLearnts(), 0);
    EXPECT_EQ(f.S.nAssigns(), 0);
    EXPECT_FALSE(f.S.solve(Lits{f.sel[4], f.sel[5]}));
    EXPECT_TRUE(f.S.solve(Lits{~f.sel[6]}));
}

TEST(ClearSolver, RepairsATopLevelContradiction) {
    Loaded f;
    load(f);
    const int n = f.S.nClauses();
    Lits a{f.sel[0]}, b{~f.sel[0]};
    f.S.addClause_(a.v);
    f.S.addClause_(b.v);
    ASSERT_FALSE(f.S.okay());
    ASSERT_FALSE(f.S.solve());

    f.S.clearSolver(n);
    expectInputClausesOnly(f);
}

// Many phases, each adding clauses, facts and learnt clauses: the freed
// clauses are compacted away and the input clauses survive every relocation.
TEST(ClearSolver, ManyPhasesKeepTheArenaCompactAndTheClausesIntact) {
    Loaded f;
    load(f);
    const int n = f.S.nClauses();
    const int m = (int)f.sel.size();
    for (int phase = 0; phase < 60; phase++) {
        for (int j = 0; j < 15; j++) {
            Lits cl{~f.sel[(phase + j) % m], ~f.sel[(phase * 7 + 3 * j + 1) % m], ~f.sel[(phase * 3 + 5 * j + 2) % m]};
            f.S.addClause_(cl.v);
        }
        if (f.S.value(f.sel[phase % m]) == l_Undef) f.S.uncheckedEnqueue(f.sel[phase % m]);
        vec<Lit> all;
        for (int i = 0; i < m; i += 1 + phase % 3) all.push(f.sel[i]);
        f.S.solve(all);
        f.S.clearSolver(n);
        ASSERT_TRUE(f.S.arenaCompact()) << "phase " << phase;
    }
    expectInputClausesOnly(f);
}

}  // namespace
