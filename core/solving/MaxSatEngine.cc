#include "core/solving/MaxSatEngine.h"

#include <algorithm>
#include <cadical.hpp>
#include <cassert>
#include <map>

#include "core/solving/Totalizer.h"

namespace Minisat {

// The conflicts a stratum's search may take before every literal joins it:
// on the bits of distance counters (weights 1, 2, 4, ...) a heavy stratum
// can ask for a model that is as hard to find as the optimum itself, while
// all literals together give cores, and lower bounds, at once.
static const int stratumConflicts = 10000;

struct MaxSatEngine::Stopper : CaDiCaL::Terminator {
    MaxSatEngine* engine = nullptr;
    bool terminate() override { return engine->stop && engine->stop(); }
};

MaxSatEngine::MaxSatEngine() : sat(new CaDiCaL::Solver), stopper(new Stopper) {
    sat->set("quiet", 1);
    stopper->engine = this;
    sat->connect_terminator(stopper.get());
}

MaxSatEngine::~MaxSatEngine() { sat->disconnect_terminator(); }

int MaxSatEngine::newVar() { return ++nbVars; }

void MaxSatEngine::addClause(const std::vector<int>& clause) {
    for (int lit : clause) {
        nbVars = std::max(nbVars, std::abs(lit));
        sat->add(lit);
    }
    sat->add(0);
}

// 10: a model, 20: none under the assumptions, 0: stopped.
int MaxSatEngine::solveUnder(const std::vector<int>& assumptions) {
    if (stop && stop()) return 0;
    if (nbVars > 0) sat->reserve(nbVars);
    for (int a : assumptions) sat->assume(a);
    return sat->solve();
}

void MaxSatEngine::keepModel() {
    model.assign(nbVars + 1, 0);
    for (int v = 1; v <= nbVars; ++v) model[v] = sat->val(v) > 0;
    // The next searches start from the best model's values.
    for (int v = 1; v <= nbVars; ++v) sat->phase(model[v] ? v : -v);
}

namespace {

// A literal the search assumes true, with the weight it still carries.  A
// literal that a totalizer gave says "fewer than `bound` of its inputs are
// true"; the next bound is asked when it takes part in a core.
struct Assumed {
    Weight weight = 0;
    int totalizer = -1;
    int bound = 0;
};

}  // namespace

MaxSatEngine::Outcome MaxSatEngine::minimise(const std::vector<int>& lits, const std::vector<Weight>& weights) {
    assert(lits.size() == weights.size());
    Outcome out;
    auto costOfSolver = [&]() {
        Weight c = 0;
        for (size_t i = 0; i < lits.size(); ++i)
            if (weights[i] > 0 && sat->val(lits[i]) < 0) c += weights[i];
        return c;
    };

    // Equal literals add up; a literal beside its negation leaves the lighter
    // weight to pay whatever the model.
    std::map<int, Assumed> assumed;
    for (size_t i = 0; i < lits.size(); ++i) {
        nbVars = std::max(nbVars, std::abs(lits[i]));
        if (weights[i] > 0) assumed[lits[i]].weight += weights[i];
    }
    for (auto it = assumed.begin(); it != assumed.end() && it->first < 0; ++it) {
        auto pos = assumed.find(-it->first);
        if (pos == assumed.end()) continue;
        const Weight both = std::min(it->second.weight, pos->second.weight);
        out.lowerBound += both;
        it->second.weight -= both;
        pos->second.weight -= both;
    }
    for (auto it = assumed.begin(); it != assumed.end();) it = it->second.weight == 0 ? assumed.erase(it) : ++it;

    int r = solveUnder({});
    if (r == 0) return out;
    if (r == 20) {
        out.status = Status::Unsatisfiable;
        return out;
    }
    keepModel();
    out.hasModel = true;
    out.cost = costOfSolver();
    if (onCost) onCost(out.cost);
    if (out.lowerBound > 0 && onLowerBound) onLowerBound(out.lowerBound);

    std::vector<std::unique_ptr<Totalizer>> totalizers;
    auto fresh = [this]() { return newVar(); };
    auto add = [this](const std::vector<int>& c) { addClause(c); };

    Weight level = 0;
    for (const auto& a : assumed) level = std::max(level, a.second.weight);
    std::vector<int> assumptions, core;
    while (out.cost > out.lowerBound) {
        if (out.lowerBound >= externalUpper) return out;
        // Hardening: leaving a literal false costs at least lowerBound plus
        // its weight, more than the best model's cost (or another solver's).
        const Weight gap = std::min(out.cost, externalUpper) - out.lowerBound;
        for (auto it = assumed.begin(); it != assumed.end();) {
            if (it->second.weight > gap) {
                addClause({it->first});
                it = assumed.erase(it);
            } else {
                ++it;
            }
        }
        assumptions.clear();
        for (const auto& a : assumed)
            if (a.second.weight >= level) assumptions.push_back(a.first);

        // A stratum that leaves lighter literals out is searched within a
        // budget: past it, every literal joins at once.
        bool partial = false;
        for (const auto& a : assumed) partial = partial || a.second.weight < level;
        if (partial) sat->limit("conflicts", stratumConflicts);
        r = solveUnder(assumptions);
        if (r == 0 && partial && !(stop && stop())) {
            level = 1;
            continue;
        }
        if (r == 0) return out;
        if (r == 10) {
            const Weight c = costOfSolver();
            if (c < out.cost) {
                keepModel();
                out.cost = c;
                if (onCost) onCost(c);
            }
            Weight lower = 0;
            for (const auto& a : assumed)
                if (a.second.weight < level) lower = std::max(lower, a.second.weight);
            if (lower == 0) {
                // Every literal still carrying a weight holds: the model costs
                // exactly the lower bound.
                assert(out.cost == out.lowerBound);
                out.lowerBound = out.cost;
                break;
            }
            level = lower;
            continue;
        }

        core.clear();
        for (int a : assumptions)
            if (sat->failed(a)) core.push_back(a);
        assert(!core.empty());
        // A smaller core where another call finds one.
        for (int round = 0; round < 3 && core.size() > 1; ++round) {
            if (solveUnder(core) != 20) break;
            std::vector<int> smaller;
            for (int a : core)
                if (sat->failed(a)) smaller.push_back(a);
            if (smaller.size() >= core.size()) break;
            core.swap(smaller);
        }

        Weight least = assumed[core[0]].weight;
        for (int a : core) least = std::min(least, assumed[a].weight);
        out.lowerBound += least;
        if (onLowerBound) onLowerBound(out.lowerBound);

        std::vector<int> falsified;
        for (int a : core) {
            const Assumed was = assumed[a];
            falsified.push_back(-a);
            if (was.weight == least)
                assumed.erase(a);
            else
                assumed[a].weight -= least;
            // One more of a totalizer's inputs may be true, at the core's weight.
            if (was.totalizer >= 0 && was.bound < totalizers[was.totalizer]->size()) {
                const int next = -totalizers[was.totalizer]->atLeast(was.bound + 1, fresh, add);
                Assumed& n = assumed[next];
                n.weight += least;
                n.totalizer = was.totalizer;
                n.bound = was.bound + 1;
            }
        }
        if (core.size() == 1) {
            addClause({-core[0]});
        } else {
            totalizers.emplace_back(new Totalizer(falsified));
            const int lit = -totalizers.back()->atLeast(2, fresh, add);
            Assumed& n = assumed[lit];
            n.weight += least;
            n.totalizer = (int)totalizers.size() - 1;
            n.bound = 2;
        }
    }
    out.status = Status::Optimum;
    return out;
}

void MaxSatEngine::load(const Wcnf& w, std::vector<int>& lits, std::vector<Weight>& weights) {
    nbVars = std::max(nbVars, w.nbVar);
    for (size_t i = 0; i < w.clauses.size(); ++i) {
        const std::vector<int>& c = w.clauses[i];
        if (w.hard(i)) {
            addClause(c);
            continue;
        }
        if (w.weights[i] <= 0) continue;
        if (c.size() == 1) {
            lits.push_back(c[0]);
        } else {
            // A literal that implies the clause stands for it (an empty
            // clause: a literal that is false).
            const int a = newVar();
            std::vector<int> implied(c);
            implied.push_back(-a);
            addClause(implied);
            lits.push_back(a);
        }
        weights.push_back(w.weights[i]);
    }
}

MaxSatEngine::Outcome MaxSatEngine::solve(const Wcnf& w) {
    std::vector<int> lits;
    std::vector<Weight> weights;
    load(w, lits, weights);
    return minimise(lits, weights);
}

}  // namespace Minisat
