// Random profiles and their truth tables (see RandomProfile.h).
#include "tests/RandomProfile.h"

#include <sstream>

namespace test {

namespace {

// Random formulas over `atoms`, at most `depth` connectives deep.
class FormulaMaker {
   public:
    FormulaMaker(std::mt19937& r, std::vector<std::string> names) : rng(r), atoms(std::move(names)) {}

    // The text and the truth function of a formula are built from the same draws, so a change to
    // one needs the matching change to the other. At depth 0 only kinds 0 and 1 can be drawn,
    // which ends the recursion.
    TestFormula make(int depth) {
        int kind = pick(depth == 0 ? 2 : 8);
        if (kind == 0) {
            std::string a = atoms[(size_t)pick((int)atoms.size())];
            // The name is captured by value because the function outlives this call. `at` throws
            // for an atom missing from the map, so an interpretation must cover each atom of the
            // formula.
            return {a, [a](const std::map<std::string, bool>& v) { return v.at(a); }};
        }
        if (kind == 1) {
            // Drawn even when an atom is returned below; moving or dropping a draw shifts what
            // later draws yield for the same seed.
            bool value = pick(6) == 0;
            if (pick(4) != 0) {  // constants are rarer than atoms
                std::string a = atoms[(size_t)pick((int)atoms.size())];
                return {a, [a](const std::map<std::string, bool>& v) { return v.at(a); }};
            }
            return {value ? "true" : "false", [value](const std::map<std::string, bool>&) { return value; }};
        }
        if (kind == 2) {
            TestFormula f = make(depth - 1);
            const char* neg[] = {"!", "~", "not "};
            // Copied into the new function, which thereby owns its operand after `f` is gone.
            auto t = f.truth;
            return {std::string(neg[pick(3)]) + f.text, [t](const std::map<std::string, bool>& v) { return !t(v); }};
        }
        TestFormula l = make(depth - 1), r = make(depth - 1);
        auto lt = l.truth, rt = r.truth;
        const char* sep = pick(5) == 0 ? "\n    " : " ";  // inside parentheses: the formula goes on
        // Kinds 3 to 7 give 3, 0, 1, 2, 3, so `<->` comes up twice as often as each other
        // connective; kind 6, for example, gives 2, an implication.
        switch (kind % 4) {
            case 0:
                return {"(" + l.text + (pick(2) ? " & " : " and ") + r.text + ")",
                        [lt, rt](const std::map<std::string, bool>& v) { return lt(v) && rt(v); }};
            case 1:
                return {"(" + l.text + sep + (pick(2) ? "| " : "or ") + r.text + ")",
                        [lt, rt](const std::map<std::string, bool>& v) { return lt(v) || rt(v); }};
            case 2:
                return {"(" + l.text + " -> " + r.text + ")",
                        [lt, rt](const std::map<std::string, bool>& v) { return !lt(v) || rt(v); }};
            default:
                return {"(" + l.text + " <-> " + r.text + ")",
                        [lt, rt](const std::map<std::string, bool>& v) { return lt(v) == rt(v); }};
        }
    }

   private:
    // Uniform over 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Shared with randomProfile, so both advance one stream; the generator must outlive this
    // object.
    std::mt19937& rng;
    std::vector<std::string> atoms;
};

}  // namespace

TestProfile randomProfile(std::mt19937& rng, const ProfileShape& shape) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const std::vector<std::string> names = {"p", "q", "r.1", "s'"};
    TestProfile p;
    p.atoms.assign(names.begin(), names.begin() + 1 + pick(4));
    FormulaMaker maker(rng, p.atoms);
    // Tries up to 16 interpretations, bit i standing for atom i: with three atoms, m = 5 makes p
    // and r.1 true and q false. An empty list is satisfiable.
    auto satisfiable = [&](const std::vector<TestFormula>& fs) {
        for (unsigned m = 0; m < (1u << p.atoms.size()); ++m) {
            std::map<std::string, bool> v;
            for (size_t i = 0; i < p.atoms.size(); ++i) v[p.atoms[i]] = (m >> i) & 1;
            bool all = true;
            for (const TestFormula& f : fs) all = all && f.truth(v);
            if (all) return true;
        }
        return false;
    };
    bool entryIsConstraint = true;
    // Draws until `count` formulas have been kept. The loop can end whatever was kept before,
    // since the constant true may be drawn and never spoils a model.
    auto formulas = [&](int count) {
        std::vector<TestFormula> fs;
        while ((int)fs.size() < count) {
            fs.push_back(maker.make(pick(4)));
            const std::vector<TestFormula> last{fs.back()};
            // The flag is captured by reference: while it is true the whole list needs a common
            // model, whatever the shape says.
            if (!satisfiable(shape.jointlyConsistentSources || entryIsConstraint ? fs : last)) fs.pop_back();
        }
        return fs;
    };
    std::ostringstream text;
    // Weights need the atoms line: without it an atom no formula names is
    // unknown.
    const bool declared = pick(2);
    if (declared) {
        text << "atoms";
        for (const std::string& a : p.atoms) text << " " << a;
        text << "   # fixes the numbering\n";
    }
    for (const std::string& a : p.atoms)
        if (declared && pick(3) == 0) {
            // From 0 to 3, so an atom may weigh nothing, and the default 1 may be written out.
            p.atomWeights[a] = pick(4);
            text << "weight " << a << " " << p.atomWeights[a] << "\n";
        }
    // Entry 0 is pushed even when it is empty, which keeps source k at index k.
    p.entries.push_back(pick(3) ? formulas(1 + pick(2)) : std::vector<TestFormula>());
    const int n = 1 + pick(3);
    entryIsConstraint = false;
    for (int k = 1; k <= n; ++k) {
        p.entries.push_back(formulas(1 + pick(shape.maxFormulas)));
        p.sourceWeights.push_back(1 + pick(3));
    }
    // The constraint stands first or last.
    bool constraintFirst = pick(2);
    // A weight of 1 is left out half the time, so source 2 with weight 1 may open as "source",
    // "source s2", "source 1" or "source s2 1".
    auto block = [&](size_t k) {
        if (k == 0) {
            text << "constraint\n";
        } else {
            text << "source";
            if (pick(2)) text << " s" << k;
            if (p.sourceWeights[k - 1] != 1 || pick(2)) text << " " << p.sourceWeights[k - 1];
            text << "\n";
        }
        for (const TestFormula& f : p.entries[k]) text << "  " << f.text << "\n";
    };
    if (constraintFirst && !p.entries[0].empty()) block(0);
    for (size_t k = 1; k < p.entries.size(); ++k) block(k);
    if (!constraintFirst && !p.entries[0].empty()) block(0);
    p.text = text.str();
    return p;
}

std::map<std::string, int> variablesOf(const Minisat::InstanceNotes& notes) {
    std::map<std::string, int> var;
    for (const auto& [v, name] : notes.names) var[name] = v;
    return var;
}

// An empty list holds under each interpretation. With m = 2, variable 2 is true and the others are
// false.
bool entryHolds(const std::vector<TestFormula>& fs, const std::map<std::string, int>& var, unsigned m) {
    std::map<std::string, bool> v;
    for (const auto& [name, index] : var) v[name] = (m >> (index - 1)) & 1;
    for (const TestFormula& f : fs)
        if (!f.truth(v)) return false;
    return true;
}

// Needs the variables numbered 1 to N without gaps. For p & q with p = 1 and q = 2, the non-models
// 0, 1 and 2 give the clauses {1, 2}, {-1, 2} and {1, -2}; an empty list gives none.
Clauses truthTableClauses(const std::vector<TestFormula>& fs, const std::map<std::string, int>& var) {
    const int N = (int)var.size();
    Clauses cls;
    for (unsigned m = 0; m < (1u << N); ++m)
        if (!entryHolds(fs, var, m)) {
            cls.emplace_back();
            for (int v = 1; v <= N; ++v) cls.back().push_back((m >> (v - 1)) & 1 ? -v : v);
        }
    return cls;
}

// Entry 0 must exist, or the size wraps around; source k lands at index k - 1.
Items formulaItems(const TestProfile& p, const std::map<std::string, int>& var) {
    Items items(p.entries.size() - 1);
    for (size_t k = 1; k < p.entries.size(); ++k)
        for (const TestFormula& f : p.entries[k]) items[k - 1].push_back(truthTableClauses({f}, var));
    return items;
}

Instance oracleInstance(const TestProfile& p, const std::map<std::string, int>& var) {
    Instance inst;
    inst.N = (int)var.size();
    inst.integrity = truthTableClauses(p.entries[0], var);
    for (size_t k = 1; k < p.entries.size(); ++k) inst.sources.push_back(truthTableClauses(p.entries[k], var));
    inst.sourceWeights = p.sourceWeights;
    inst.variableWeights.assign((size_t)inst.N, 1);
    // Overrides the default 1 set just before. `at` throws if a weighted atom has no variable,
    // which the atoms line written along with the weights prevents.
    for (const auto& [name, w] : p.atomWeights) inst.variableWeights[(size_t)var.at(name) - 1] = w;
    return inst;
}

}  // namespace test
