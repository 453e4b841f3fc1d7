#include "core/encoding/BeliefChange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/solving/MaxSatEngine.h"
#include "core/solving/MinimalSets.h"
#include "minisat/core/Solver.h"
#include "utils/Cardinality.h"
#include "utils/Fatal.h"

namespace Minisat {

const std::vector<ChangeOperator>& changeOperators() {
    static const std::vector<ChangeOperator> table = {
        {"dalal", ChangeKind::Revision, true},    {"fullmeet", ChangeKind::Revision, false},
        {"satoh", ChangeKind::Revision, false},   {"weber", ChangeKind::Revision, false},
        {"borgida", ChangeKind::Revision, false}, {"forbus", ChangeKind::Update, false},
        {"winslett", ChangeKind::Update, false},
    };
    return table;
}

const ChangeOperator* findChangeOperator(ChangeKind kind, const std::string& name) {
    for (const auto& op : changeOperators())
        if (op.kind == kind && name == op.name) return &op;
    return nullptr;
}

std::string changeOperatorNames(ChangeKind kind, const char* separator) {
    std::vector<std::string> names;
    for (const auto& op : changeOperators())
        if (op.kind == kind) names.push_back(op.name);
    std::string out;
    for (size_t i = 0; i < names.size(); i++) {
        if (i > 0) out += separator ? separator : (i + 1 == names.size() ? " or " : ", ");
        out += names[i];
    }
    return out;
}

namespace {

// The result under construction: φ on x = 1..V, K's copy on y = V+1..2V,
// auxiliaries (selectors, counters) from 2V+1 on.
struct Change {
    const ChangeInput& in;
    int V;
    ClauseSet result;
    int nextVar;
    // The atoms that count in a difference: weight > 0.
    std::vector<int> weighted;

    explicit Change(const ChangeInput& input) : in(input), V(input.variables), nextVar(2 * input.variables + 1) {
        for (int i = 1; i <= in.atoms; i++)
            if ((*in.weightVariable)[(size_t)i] > 0) weighted.push_back(i);
    }

    int y(int lit) const { return lit > 0 ? lit + V : lit - V; }
    int fresh() { return freshVar(nextVar); }

    static void copy(const ClauseSet& from, ClauseSet& to, int shift) {
        std::vector<int> c;
        for (const auto& cl : from) {
            c.clear();
            for (int l : cl) c.push_back(l > 0 ? l + shift : l - shift);
            to.add(0, c);
        }
    }
    // φ(x) ∧ K(y) into `to`.
    void both(ClauseSet& to) const {
        copy(*in.information, to, 0);
        copy(*in.base, to, V);
    }
    // selector → x_i = y_i (selector 0: always).
    static void equal(ClauseSet& to, int selector, int xi, int yi) {
        to.add(selector ? -selector : 0, {-xi, yi});
        to.add(selector ? -selector : 0, {xi, -yi});
    }
    // K ∧ φ: the copy of K tied to x on every atom.
    void conjunction(ClauseSet& to) const {
        both(to);
        for (int i = 1; i <= in.atoms; i++) equal(to, 0, i, y(i));
    }
    // A model-less result.
    void nothing() {
        result = ClauseSet();
        result.add(0, std::vector<int>{});
        nextVar = V + 1;
    }
    void informationOnly() {
        result = ClauseSet();
        copy(*in.information, result, 0);
        nextVar = V + 1;
    }
    void counted(long long& count, const char* what) const {
        if (++count > in.limit) enumerationLimitPassed(in.limit, what);
    }
};

bool satisfiable(const ClauseSet& cnf, int variables) {
    Solver s;
    while (s.nVars() < variables) s.newVar();
    vec<Lit> ps;
    for (const auto& c : cnf) {
        ps.clear();
        for (int l : c) ps.push(mkLit(std::abs(l) - 1, l < 0));
        if (!s.addClause_(ps)) return false;
    }
    return s.solve();
}

// The models of K projected on the atoms 1..atoms, one by one, each as
// its values ([i]: atom i, [0] unused).
class BaseModels {
   public:
    BaseModels(const ClauseSet& base, int variables, int atomCount) : atoms(atomCount) {
        while (s.nVars() < variables) s.newVar();
        vec<Lit> ps;
        for (const auto& c : base) {
            ps.clear();
            for (int l : c) ps.push(mkLit(std::abs(l) - 1, l < 0));
            if (!s.addClause_(ps)) done = true;
        }
    }
    bool next(std::vector<bool>& model) {
        if (done || !s.solve()) return done = true, false;
        model.assign((size_t)atoms + 1, false);
        vec<Lit> block;
        for (int i = 1; i <= atoms; i++) {
            model[(size_t)i] = s.model[i - 1] == l_True;
            block.push(mkLit(i - 1, model[(size_t)i]));
        }
        if (block.size() == 0 || !s.addClause_(block)) done = true;
        return true;
    }

   private:
    Solver s;
    int atoms;
    bool done = false;
};

// The literal "x_i differs from the model's value".
int differs(const std::vector<bool>& model, int i) { return model[(size_t)i] ? -i : i; }

// Satoh and Weber: the minimal differences between a model of φ and one
// of K, over φ(x) ∧ K(y) ∧ (d_i ↔ x_i ⊕ y_i).
std::vector<std::vector<int>> minimalDifferences(Change& ch, ChangeOutcome& out) {
    ClauseSet search;
    ch.both(search);
    const int dBase = 2 * ch.V;
    std::vector<int> indicators;
    for (size_t k = 0; k < ch.weighted.size(); k++) {
        const int i = ch.weighted[k], yi = ch.y(i), d = dBase + (int)k + 1;
        indicators.push_back(d);
        search.add(0, {-d, i, yi});
        search.add(0, {-d, -i, -yi});
        search.add(0, {d, -i, yi});
        search.add(0, {d, i, -yi});
    }
    MinimalSets sets(search, dBase + (int)ch.weighted.size(), indicators);
    std::vector<std::vector<int>> found;
    std::vector<int> set;
    out.minimalDifferences = 0;
    while (sets.next(set)) {
        ch.counted(out.minimalDifferences, "minimal differences");
        found.push_back(set);
        std::vector<int> atoms;
        for (int k : set) atoms.push_back(ch.weighted[(size_t)k]);
        out.differences.push_back(atoms);
    }
    return found;
}

// satoh: s_1 ∨ … ∨ s_m, and s_j ties x to y outside D_j: then the
// difference lies within D_j, and as D_j is minimal it is D_j.
void satoh(Change& ch, ChangeOutcome& out) {
    const auto sets = minimalDifferences(ch, out);
    ch.both(ch.result);
    std::vector<int> any;
    for (const auto& set : sets) {
        const int s = ch.fresh();
        any.push_back(s);
        std::vector<bool> in(ch.weighted.size(), false);
        for (int k : set) in[(size_t)k] = true;
        for (size_t k = 0; k < ch.weighted.size(); k++)
            if (!in[k]) Change::equal(ch.result, s, ch.weighted[k], ch.y(ch.weighted[k]));
    }
    ch.result.add(0, any);
}

// weber: x tied to y on the weighted atoms outside the union Ω.
void weber(Change& ch, ChangeOutcome& out) {
    const auto sets = minimalDifferences(ch, out);
    std::vector<bool> omega(ch.weighted.size(), false);
    for (const auto& set : sets)
        for (int k : set) omega[(size_t)k] = true;
    ch.both(ch.result);
    for (size_t k = 0; k < ch.weighted.size(); k++)
        if (!omega[k]) Change::equal(ch.result, 0, ch.weighted[k], ch.y(ch.weighted[k]));
}

// winslett: for each model M of K (one per values on the weighted atoms,
// the only ones a difference sees), the minimal differences of φ's models
// with M; s_{M,j} ties x to M outside D_j.
void winslett(Change& ch, ChangeOutcome& out) {
    ch.nextVar = ch.V + 1;  // no copy of K
    Change::copy(*ch.in.information, ch.result, 0);
    BaseModels models(*ch.in.base, ch.V, ch.in.atoms);
    std::set<std::vector<bool>> seen;
    std::vector<bool> model;
    std::vector<int> any, set;
    out.baseModels = 0;
    out.minimalDifferences = 0;
    while (models.next(model)) {
        ch.counted(out.baseModels, "models of the base");
        std::vector<bool> key;
        for (int i : ch.weighted) key.push_back(model[(size_t)i]);
        if (!seen.insert(key).second) continue;
        out.models.push_back(model);
        std::vector<int> indicators;
        for (int i : ch.weighted) indicators.push_back(differs(model, i));
        MinimalSets sets(*ch.in.information, ch.V, indicators);
        while (sets.next(set)) {
            ch.counted(out.minimalDifferences, "minimal differences");
            const int s = ch.fresh();
            any.push_back(s);
            std::vector<bool> in(ch.weighted.size(), false);
            for (int k : set) in[(size_t)k] = true;
            for (size_t k = 0; k < ch.weighted.size(); k++)
                if (!in[k]) ch.result.add(-s, {-differs(model, ch.weighted[k])});
        }
    }
    ch.result.add(0, any);
}

// value(bits) ≤ bound under `selector`, for bits least significant first:
// for each bit i that the bound has 0, bit i false or some higher bit that
// the bound has 1 false.  (At the highest bit where the two differ, the
// value has 1 and the bound 0 exactly when the value exceeds the bound.)
void atMost(ClauseSet& cls, int selector, const std::vector<int>& bits, Weight bound) {
    for (size_t i = 0; i < bits.size(); i++) {
        if (i < 63 && ((bound >> i) & 1)) continue;
        std::vector<int> c{-bits[i]};
        for (size_t j = i + 1; j < bits.size() && j < 63; j++)
            if ((bound >> j) & 1) c.push_back(-bits[j]);
        cls.add(-selector, c);
    }
}

// forbus: for each model M of K, d_M the least distance from M to φ's
// models (the engine, φ's literals agreeing with M as soft ones); s_M
// bounds the weighted count of x's differences with M by d_M.
void forbus(Change& ch, ChangeOutcome& out) {
    ch.nextVar = ch.V + 1;  // no copy of K
    Change::copy(*ch.in.information, ch.result, 0);
    BaseModels models(*ch.in.base, ch.V, ch.in.atoms);
    std::set<std::vector<bool>> seen;
    std::vector<bool> model;
    std::vector<int> any;
    std::vector<Weight> weights;
    for (int i : ch.weighted) weights.push_back((*ch.in.weightVariable)[(size_t)i]);
    out.baseModels = 0;
    while (models.next(model)) {
        ch.counted(out.baseModels, "models of the base");
        std::vector<bool> key;
        for (int i : ch.weighted) key.push_back(model[(size_t)i]);
        if (!seen.insert(key).second) continue;
        std::vector<int> agree, differ;
        for (int i : ch.weighted) {
            agree.push_back(-differs(model, i));
            differ.push_back(differs(model, i));
        }
        MaxSatEngine engine;
        for (int v = 1; v <= ch.V; v++) engine.newVar();
        for (const auto& c : *ch.in.information) engine.addClause(std::vector<int>(c.begin(), c.end()));
        const MaxSatEngine::Outcome best = engine.minimise(agree, weights);
        if (best.status != MaxSatEngine::Status::Optimum)
            fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! No least distance from a model of the base\n");
        out.models.push_back(model);
        out.leastDistances.push_back(best.cost);
        const int s = ch.fresh();
        any.push_back(s);
        if (differ.empty()) continue;
        std::vector<int> bits;
        ParallelCounter().encodeWeightedParallelCounter(differ, weights, ch.result, ch.nextVar, 0, bits);
        atMost(ch.result, s, bits, best.cost);
    }
    ch.result.add(0, any);
}

}  // namespace

ChangeOutcome changeBase(const ChangeOperator& op, const ChangeInput& in) {
    if (op.mergesAsSum)
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %s revision is computed by merging\n", op.name);
    ChangeOutcome out;
    Change ch(in);
    out.baseConsistent = satisfiable(*in.base, in.variables);
    out.informationConsistent = satisfiable(*in.information, in.variables);
    const std::string name = op.name;
    if (!out.informationConsistent) {
        ch.nothing();
    } else if (!out.baseConsistent) {
        if (op.kind == ChangeKind::Revision)
            ch.informationOnly();
        else
            ch.nothing();
    } else if (name == "fullmeet" || name == "borgida") {
        ClauseSet both;
        ch.conjunction(both);
        out.bothConsistent = satisfiable(both, 2 * in.variables);
        if (out.bothConsistent)
            ch.result = std::move(both);
        else if (name == "fullmeet")
            ch.informationOnly();
        else
            winslett(ch, out);
    } else if (name == "satoh") {
        satoh(ch, out);
    } else if (name == "weber") {
        weber(ch, out);
    } else if (name == "winslett") {
        winslett(ch, out);
    } else if (name == "forbus") {
        forbus(ch, out);
    } else {
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! No change by %s\n", op.name);
    }
    out.clauses = std::move(ch.result);
    out.variables = std::max(ch.nextVar - 1, in.variables);
    return out;
}

}  // namespace Minisat
