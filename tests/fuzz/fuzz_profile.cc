// Fuzz target: the profile reader, parse_PROFILE over any bytes.
//
// Any bytes must end either in an instance or in a ProfileError placed on
// the text (line and column from 1, the line within the text); never in a
// crash, undefined behaviour or a hang.  An instance read must keep the
// reader's invariants (atoms named 1..N, auxiliaries above N of weight 0,
// every source with a formula), and over a few atoms each entry's clauses
// must have, projected on the atoms, exactly the models of its formulas as
// `evaluate` finds them, the integrity constraint with one extension each.
#include <minisat/core/Solver.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/reading/Profile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

struct Read {
    std::vector<ClauseSet> src;
    std::vector<int> wSrc, wVar;
    InstanceNotes notes;
};

void checkShape(const Read& r) {
    const int N = r.notes.atoms;
    const int all = r.wVar.empty() ? 0 : (int)r.wVar.size() - 1;
    check(N >= 0 && N <= all, "the atoms are among the variables");
    check((int)r.notes.names.size() == N, "every atom has its name");
    for (int v = 1; v <= N; ++v) check(r.notes.names[(size_t)v - 1].first == v, "names in variable order");
    for (int v = N + 1; v <= all; ++v) check(r.wVar[(size_t)v] == 0, "auxiliaries weigh 0");
    check(r.src.size() == r.wSrc.size() && r.src.size() == r.notes.formulas.size(), "one entry per block");
    for (size_t k = 1; k < r.src.size(); ++k) {
        check(r.wSrc[k] >= 1, "source weights are at least 1");
        check(!r.notes.formulas[k].empty(), "every source has a formula");
    }
    check(r.notes.sourceNames.empty() || r.notes.sourceNames.size() + 1 == r.src.size(), "one name per source");
    for (const ClauseSet& db : r.src)
        for (ClauseSet::Clause cl : db)
            for (int l : cl) check(l != 0 && std::abs(l) <= all, "every literal is a variable of the instance");
}

Lit literal(int l) { return mkLit(std::abs(l) - 1, l < 0); }

// Entry k over every assignment of its atoms: satisfiable exactly when its
// formulas hold; in entry 0, then with one value of the auxiliaries only.
void checkModels(const Read& r) {
    const int N = r.notes.atoms;
    const int all = r.wVar.empty() ? 0 : (int)r.wVar.size() - 1;
    for (size_t k = 0; k < r.src.size(); ++k) {
        Solver S;
        while (S.nVars() < all + (1 << N)) S.newVar();
        vec<Lit> c;
        for (ClauseSet::Clause cl : r.src[k]) {
            c.clear();
            for (int l : cl) c.push(literal(l));
            S.addClause(c);
        }
        for (unsigned m = 0; m < (1u << N); ++m) {
            vec<Lit> atoms;
            for (int v = 1; v <= N; ++v) atoms.push(literal((m >> (v - 1)) & 1 ? v : -v));
            bool holds = true;
            for (const WrittenFormula& w : r.notes.formulas[k])
                holds = holds && evaluate(w.formula, [m](int v) { return ((m >> (v - 1)) & 1) != 0; });
            check(S.solve(atoms) == holds, "an entry's models over the atoms are those of its formulas");
            if (k > 0 || !holds || all == N) continue;
            // The found extension excluded under a selector of its own.
            Lit selector = mkLit(all + (int)m);
            c.clear();
            c.push(~selector);
            for (int v = N + 1; v <= all; ++v) c.push(S.model[v - 1] == l_True ? ~mkLit(v - 1) : mkLit(v - 1));
            S.addClause(c);
            atoms.push(selector);
            check(!S.solve(atoms), "the constraint fixes every auxiliary");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    throwOnFatal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Read r;
    try {
        parse_PROFILE(text, r.src, r.wSrc, r.wVar, r.notes);
    } catch (const ProfileError& e) {
        const long lines = 1 + std::count(text.begin(), text.end(), '\n');
        check(e.line >= 1 && e.line <= lines && e.column >= 1, "an error is placed within the text");
        return 0;
    }
    checkShape(r);
    if (r.notes.atoms <= 6 && (int)r.wVar.size() - r.notes.atoms <= 64) checkModels(r);
    return 0;
}
