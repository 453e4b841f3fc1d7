// Revision and update against their definitions: on random bases K and new
// information φ over at most four atoms (random weights, weight-0 atoms, an
// auxiliary defined from the atoms, inconsistent K or φ, ties), the models
// of each operator's result CNF projected on the atoms are the model set
// that the operator's definition gives on the model sets of K and φ,
// computed here by trying every interpretation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/encoding/BeliefChange.h"
#include "tests/Sat.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

using Cnf = std::vector<std::vector<int>>;
using Models = std::set<unsigned>;  // interpretations of the atoms, bit i-1 atom i

bool holds(int lit, unsigned a) {
    const bool v = (a >> (std::abs(lit) - 1)) & 1;
    return lit > 0 ? v : !v;
}

// The models over the atoms of a CNF over `variables` ≥ atoms variables.
Models modelsOf(const Cnf& cnf, int atoms, int variables) {
    Models out;
    for (unsigned a = 0; a < (1u << variables); a++)
        if (std::all_of(cnf.begin(), cnf.end(), [&](const std::vector<int>& c) {
                return std::any_of(c.begin(), c.end(), [&](int l) { return holds(l, a); });
            }))
            out.insert(a & ((1u << atoms) - 1));
    return out;
}

// The operators by their definitions, on model sets.
struct Twin {
    Models K, phi;
    unsigned weighted = 0;    // the atoms of weight > 0
    std::vector<int> weight;  // [i-1]: atom i

    unsigned diff(unsigned a, unsigned b) const { return (a ^ b) & weighted; }
    int dist(unsigned a, unsigned b) const {
        int d = 0;
        for (size_t i = 0; i < weight.size(); i++)
            if ((diff(a, b) >> i) & 1) d += weight[i];
        return d;
    }
    static bool subset(unsigned a, unsigned b) { return (a & ~b) == 0; }
    static std::set<unsigned> minimal(const std::set<unsigned>& sets) {
        std::set<unsigned> out;
        for (unsigned s : sets)
            if (std::none_of(sets.begin(), sets.end(), [&](unsigned t) { return t != s && subset(t, s); }))
                out.insert(s);
        return out;
    }
    Models meet() const {
        Models out;
        for (unsigned w : phi)
            if (K.count(w)) out.insert(w);
        return out;
    }
    std::set<unsigned> minimalDifferences() const {
        std::set<unsigned> all;
        for (unsigned w : phi)
            for (unsigned m : K) all.insert(diff(w, m));
        return minimal(all);
    }
    Models satoh() const {
        const auto least = minimalDifferences();
        Models out;
        for (unsigned w : phi)
            for (unsigned m : K)
                if (least.count(diff(w, m))) out.insert(w);
        return out;
    }
    Models weber() const {
        unsigned omega = 0;
        for (unsigned d : minimalDifferences()) omega |= d;
        Models out;
        for (unsigned w : phi)
            for (unsigned m : K)
                if (subset(diff(w, m), omega)) out.insert(w);
        return out;
    }
    Models winslett() const {
        Models out;
        for (unsigned m : K) {
            std::set<unsigned> all;
            for (unsigned w : phi) all.insert(diff(w, m));
            const auto least = minimal(all);
            for (unsigned w : phi)
                if (least.count(diff(w, m))) out.insert(w);
        }
        return out;
    }
    Models forbus() const {
        Models out;
        for (unsigned m : K) {
            int best = INT32_MAX;
            for (unsigned w : phi) best = std::min(best, dist(w, m));
            for (unsigned w : phi)
                if (dist(w, m) == best) out.insert(w);
        }
        return out;
    }
    Models of(const std::string& op) const {
        const bool update = op == "forbus" || op == "winslett";
        if (phi.empty()) return {};
        if (K.empty()) return update ? Models{} : phi;
        if (op == "fullmeet") return meet().empty() ? phi : meet();
        if (op == "borgida") return meet().empty() ? winslett() : meet();
        if (op == "satoh") return satoh();
        if (op == "weber") return weber();
        if (op == "winslett") return winslett();
        return forbus();
    }
};

// The result's models projected on the atoms, each interpretation of the
// atoms checked by MiniSat.
Models resultModels(const ChangeOutcome& out, int atoms) {
    test::Sat sat;
    sat.add(out.clauses);
    Models models;
    for (unsigned a = 0; a < (1u << atoms); a++) {
        std::vector<int> fix;
        for (int i = 1; i <= atoms; i++) fix.push_back((a >> (i - 1)) & 1 ? i : -i);
        if (sat.solve(fix)) models.insert(a);
    }
    return models;
}

ClauseSet asClauses(const Cnf& cnf) {
    ClauseSet out;
    for (const auto& c : cnf) out.add(0, c);
    return out;
}

Cnf randomCnf(std::mt19937& rng, int variables, int most) {
    Cnf cnf((size_t)(rng() % (most + 1)));
    for (auto& c : cnf) {
        const int len = 1 + (int)(rng() % 3);
        for (int j = 0; j < len; j++) c.push_back((int)(rng() % variables + 1) * (rng() % 2 ? 1 : -1));
    }
    return cnf;
}

const char* const changeNames[] = {"fullmeet", "satoh", "weber", "borgida", "forbus", "winslett"};

const ChangeOperator& named(const std::string& name) {
    const ChangeOperator* op = findChangeOperator(ChangeKind::Revision, name);
    if (!op) op = findChangeOperator(ChangeKind::Update, name);
    EXPECT_NE(op, nullptr) << name;
    return *op;
}

TEST(BeliefChange, RandomBasesGiveTheModelsOfEachDefinition) {
    std::mt19937 rng(11);
    int inconsistentBases = 0, inconsistentInformation = 0, emptyMeets = 0;
    for (int round = 0; round < 400; round++) {
        const int atoms = 1 + (int)(rng() % 4);
        // Now and then an auxiliary t ↔ (l1 ∧ l2), defined in both K and φ
        // (as the profile reader's definitions stand), used by the clauses.
        const bool aux = atoms >= 2 && rng() % 4 == 0;
        const int variables = atoms + (aux ? 1 : 0);
        Cnf K = randomCnf(rng, variables, 2 + atoms), phi = randomCnf(rng, variables, 1 + atoms);
        if (aux) {
            const int t = variables, l1 = (int)(rng() % atoms + 1) * (rng() % 2 ? 1 : -1);
            int l2 = (int)(rng() % atoms + 1);
            if (l2 == std::abs(l1)) l2 = l2 % atoms + 1;
            const Cnf def = {{-t, l1}, {-t, l2}, {t, -l1, -l2}};
            K.insert(K.end(), def.begin(), def.end());
            phi.insert(phi.end(), def.begin(), def.end());
        }
        std::vector<int> weightVariable((size_t)variables + 1, 0);
        Twin twin;
        for (int i = 1; i <= atoms; i++) {
            weightVariable[(size_t)i] = (int)(rng() % 4);  // 0: the atom never counts
            twin.weight.push_back(weightVariable[(size_t)i]);
            if (weightVariable[(size_t)i] > 0) twin.weighted |= 1u << (i - 1);
        }
        twin.K = modelsOf(K, atoms, variables);
        twin.phi = modelsOf(phi, atoms, variables);
        inconsistentBases += twin.K.empty();
        inconsistentInformation += twin.phi.empty();
        emptyMeets += !twin.K.empty() && !twin.phi.empty() && twin.meet().empty();

        const ClauseSet base = asClauses(K), information = asClauses(phi);
        ChangeInput in;
        in.base = &base;
        in.information = &information;
        in.weightVariable = &weightVariable;
        in.atoms = atoms;
        in.variables = variables;
        for (const char* name : changeNames) {
            const ChangeOutcome out = changeBase(named(name), in);
            EXPECT_EQ(resultModels(out, atoms), twin.of(name)) << name << ", round " << round;
            EXPECT_EQ(out.baseConsistent, !twin.K.empty()) << name << ", round " << round;
            EXPECT_EQ(out.informationConsistent, !twin.phi.empty()) << name << ", round " << round;
            const bool searched = !twin.K.empty() && !twin.phi.empty();
            if (searched && std::string(name) == "satoh") {
                EXPECT_EQ(out.minimalDifferences, (long long)twin.minimalDifferences().size()) << round;
            }
            if (searched && std::string(name) == "forbus") {
                EXPECT_EQ(out.baseModels, (long long)twin.K.size()) << round;
            }
            for (const auto& c : out.clauses)
                for (int l : c) ASSERT_LE(std::abs(l), out.variables) << name << ", round " << round;
        }
    }
    // The draw reaches the special cases.
    EXPECT_GT(inconsistentBases, 10);
    EXPECT_GT(inconsistentInformation, 10);
    EXPECT_GT(emptyMeets, 30);
}

TEST(BeliefChange, TheTableNamesEveryOperatorOnceByKind) {
    EXPECT_EQ(changeOperatorNames(ChangeKind::Revision, "|"), "dalal|fullmeet|satoh|weber|borgida");
    EXPECT_EQ(changeOperatorNames(ChangeKind::Update, nullptr), "forbus or winslett");
    EXPECT_EQ(changeOperatorNames(ChangeKind::Revision, nullptr), "dalal, fullmeet, satoh, weber or borgida");
    EXPECT_TRUE(findChangeOperator(ChangeKind::Revision, "dalal")->mergesAsSum);
    EXPECT_EQ(findChangeOperator(ChangeKind::Update, "satoh"), nullptr);
    EXPECT_EQ(findChangeOperator(ChangeKind::Revision, "forbus"), nullptr);
}

// K = a ∧ b, φ = ¬a ∨ ¬b: the minimal differences {a} and {b}, two of
// them; and the two models of φ ∨ ... nearest to K's one model.
TEST(BeliefChange, AnEnumerationPastItsLimitEndsWithItsLineAndStatus) {
    const ClauseSet base = asClauses({{1}, {2}}), information = asClauses({{-1, -2}});
    const std::vector<int> weightVariable = {0, 1, 1};
    ChangeInput in;
    in.base = &base;
    in.information = &information;
    in.weightVariable = &weightVariable;
    in.atoms = 2;
    in.variables = 2;
    in.limit = 2;
    EXPECT_EQ(changeBase(named("satoh"), in).minimalDifferences, 2);
    in.limit = 1;
    EXPECT_EXIT(changeBase(named("satoh"), in), testing::ExitedWithCode(3),
                "c More than 1 minimal differences to enumerate");
    EXPECT_EXIT(changeBase(named("winslett"), in), testing::ExitedWithCode(3),
                "c More than 1 minimal differences to enumerate");
    // Two models of the base (b free) pass a limit of one.
    const ClauseSet twoModels = asClauses({{1}});
    in.base = &twoModels;
    EXPECT_EXIT(changeBase(named("forbus"), in), testing::ExitedWithCode(3),
                "c More than 1 models of the base to enumerate");
}

}  // namespace
