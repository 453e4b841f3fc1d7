// The two solvers of a projected implication.  `extend` holds the CNF and
// extends an interpretation of the atoms under assumptions.  `propose`
// ranges over the atoms (its variables 1..A), with the regions the models
// found so far cover excluded: a model (x, y) of the CNF leaves open the
// clauses that y satisfies nowhere, restricted to their atom literals, and
// every interpretation of the atoms that satisfies those open clauses
// extends with y; `propose` keeps "some open clause of each model found is
// falsified" (one auxiliary per open clause, shared between the models
// whose open clauses coincide, true only when all the clause's literals are
// false).  A condition goes into `propose` under an activation literal of
// its own, fixed false after its question: the excluded regions hold for
// every later question, the condition for its own only.
#include "core/answering/ProjectedBase.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/reading/Dimacs.h"
#include "minisat/core/Solver.h"
#include "utils/Fatal.h"
#include "utils/ParseUtils.h"

namespace Minisat {

template <class B>
static void readClauses(B& in, std::vector<std::vector<int>>& clauses) {
    for (;;) {
        skipSpaces(in);
        const int c = *in;
        if (c == EOF) return;
        if (c == 'c' || c == 'p') {
            skipRestOfLine(in);
            continue;
        }
        std::vector<int> clause;
        for (int l; (l = parseInteger(in)) != 0;) {
            if (l < -maxDimacsVar || l > maxDimacsVar)
                fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Variable out of range: %d\n", l);
            clause.push_back(l);
        }
        clauses.push_back(std::move(clause));
    }
}

std::vector<std::vector<int>> readCnfClauses(const std::string& cnfFile) {
    std::vector<std::vector<int>> clauses;
    gzFile f = openInput(cnfFile.c_str());
    {
        GzInput in(f);
        readClauses(in, clauses);
    }
    gzclose(f);
    return clauses;
}

static Lit litOf(Solver& S, int l) {
    const int v = std::abs(l) - 1;
    while (v >= S.nVars()) S.newVar();
    return mkLit(v, l < 0);
}

struct ProjectedBase::Impl {
    int atoms = 0, variables = 0;
    std::vector<std::vector<int>> clauses;
    Solver extend, propose;
    // The auxiliary of `propose` that stands for "this open clause is false".
    std::map<std::vector<int>, Lit> falsified;
    long long extensions = 0, limit = 1000000;

    Lit openClauseFalse(const std::vector<int>& open) {
        auto it = falsified.find(open);
        if (it != falsified.end()) return it->second;
        const Lit d = mkLit(propose.newVar());
        for (int l : open) propose.addClause(~d, ~litOf(propose, l));
        falsified.emplace(open, d);
        return d;
    }

    // Excludes from `propose` every interpretation that extends with the
    // auxiliary values of `extend`'s model.
    void exclude() {
        if (++extensions > limit)
            fatal(stderr, ExitStatus::BadInput,
                  "c The merged base needs more than %lld models of the result CNF to cover its interpretations\n",
                  limit);
        std::vector<std::vector<int>> open;
        for (const std::vector<int>& c : clauses) {
            std::vector<int> atomsOf;
            bool satisfied = false;
            for (int l : c) {
                const int v = std::abs(l);
                if (v <= atoms) {
                    atomsOf.push_back(l);
                    continue;
                }
                if ((extend.model[v - 1] == l_True) == (l > 0)) {
                    satisfied = true;
                    break;
                }
            }
            if (satisfied) continue;
            std::sort(atomsOf.begin(), atomsOf.end());
            atomsOf.erase(std::unique(atomsOf.begin(), atomsOf.end()), atomsOf.end());
            open.push_back(std::move(atomsOf));
        }
        std::sort(open.begin(), open.end());
        open.erase(std::unique(open.begin(), open.end()), open.end());
        vec<Lit> some;
        for (const std::vector<int>& c : open) some.push(openClauseFalse(c));
        propose.addClause_(some);  // none open: every interpretation extends, `propose` has no model left
    }

    // Proposes under `assumps` until `propose` has no model (true) or one
    // does not extend (false, into `counter`).
    bool loop(const vec<Lit>& assumps, Interpretation* counter) {
        vec<Lit> x;
        while (propose.solve(assumps)) {
            x.clear();
            for (int v = 0; v < atoms; ++v) x.push(mkLit(v, propose.model[v] != l_True));
            if (!extend.solve(x)) {
                if (counter != nullptr) {
                    counter->assign((size_t)atoms, false);
                    for (int v = 0; v < atoms; ++v) (*counter)[(size_t)v] = !sign(x[v]);
                }
                return false;
            }
            exclude();
        }
        return true;
    }
};

ProjectedBase::ProjectedBase(const std::string& cnfFile, int atoms) : impl(new Impl) {
    Impl& m = *impl;
    m.atoms = atoms;
    m.clauses = readCnfClauses(cnfFile);
    m.variables = atoms;
    for (const std::vector<int>& c : m.clauses)
        for (int l : c) m.variables = std::max(m.variables, std::abs(l));
    vec<Lit> lits;
    for (const std::vector<int>& c : m.clauses) {
        lits.clear();
        for (int l : c) lits.push(litOf(m.extend, l));
        m.extend.addClause_(lits);
    }
    if (atoms > 0) {
        litOf(m.extend, atoms);
        litOf(m.propose, atoms);
    }
}

ProjectedBase::~ProjectedBase() = default;

int ProjectedBase::atoms() const { return impl->atoms; }
const std::vector<std::vector<int>>& ProjectedBase::clauses() const { return impl->clauses; }
int ProjectedBase::variables() const { return impl->variables; }
long long ProjectedBase::extensions() const { return impl->extensions; }
void ProjectedBase::setExtensionLimit(long long limit) { impl->limit = limit; }

bool ProjectedBase::covers(const std::vector<int>& term, Interpretation* counter) {
    vec<Lit> assumps;
    for (int l : term) assumps.push(litOf(impl->propose, l));
    return impl->loop(assumps, counter);
}

bool ProjectedBase::covers(const std::vector<std::vector<int>>& condition, Interpretation* counter) {
    Impl& m = *impl;
    std::map<int, int> own;  // the condition's variable above A -> its variable in `propose`
    auto lit = [&](int l) {
        const int v = std::abs(l);
        if (v <= m.atoms) return litOf(m.propose, l);
        auto it = own.find(v);
        if (it == own.end()) it = own.emplace(v, m.propose.newVar()).first;
        return mkLit(it->second, l < 0);
    };
    const Lit active = mkLit(m.propose.newVar());
    vec<Lit> lits;
    for (const std::vector<int>& c : condition) {
        lits.clear();
        lits.push(~active);
        for (int l : c) lits.push(lit(l));
        m.propose.addClause_(lits);
    }
    vec<Lit> assumps;
    assumps.push(active);
    const bool covered = m.loop(assumps, counter);
    m.propose.addClause(~active);
    return covered;
}

}  // namespace Minisat
