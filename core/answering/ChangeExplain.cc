/*
 * Explains why one interpretation is or is not in the result of a change operator, and writes that
 * verdict out. explainChange first settles the cases that need no comparison of differences, then
 * passes the rest to the Explainer method for the operator. Those methods set the interpretation
 * against the base models, minimal differences or least distances already held in the
 * ChangeOutcome, and put remaining questions to a SAT solver. Differences count only atoms with a
 * positive weight. The resulting ChangeExplanation carries the sentence and the facts behind it,
 * and printChangeVerdict sends the sentence to the progress stream and, if given, the report.
 */
#include "core/answering/ChangeExplain.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "core/run/Report.h"
#include "core/solving/MinimalSets.h"
#include "minisat/core/Solver.h"
#include "utils/Progress.h"

namespace Minisat {

namespace {

// One CNF in a MiniSat solver, asked under assumptions (DIMACS literals).
class Check {
   public:
    // Creates the variables up front so that value() can be asked about an atom that occurs in no
    // clause.
    Check(const ClauseSet& cnf, int variables) {
        while (s.nVars() < variables) s.newVar();
        for (const auto& c : cnf) add(std::vector<int>(c.begin(), c.end()));
    }
    // A clause added here stays for later calls, unlike the assumptions of solve(), which hold for
    // one call.
    void add(const std::vector<int>& clause) {
        vec<Lit> ps;
        for (int l : clause) ps.push(lit(l));
        s.addClause_(ps);
    }
    bool solve(const std::vector<int>& assumptions) {
        vec<Lit> as;
        for (int l : assumptions) as.push(lit(l));
        return s.solve(as);
    }
    // Meaningful only after a solve() that returned true, and only until the next one.
    bool value(int v) const { return s.model[v - 1] == l_True; }

   private:
    Lit lit(int l) {
        while (std::abs(l) > s.nVars()) s.newVar();
        return mkLit(std::abs(l) - 1, l < 0);
    }
    Solver s;
};

// Holds references to its inputs, so it must not outlive them. Index bases differ: `i` is 0-based,
// while the model vectors and the weights are indexed by atom number with entry 0 unused.
struct Explainer {
    const ChangeInput& in;
    const ChangeOutcome& out;
    const Interpretation& i;  // [v-1]: atom v
    const QuestionScope& scope;
    std::vector<int> weighted;

    Explainer(const ChangeInput& input, const ChangeOutcome& outcome, const Interpretation& interpretation,
              const QuestionScope& s)
        : in(input), out(outcome), i(interpretation), scope(s) {
        // Filled in increasing atom order, so the sets difference() builds from it are sorted too.
        for (int a = 1; a <= in.atoms; a++)
            if ((*in.weightVariable)[(size_t)a] > 0) weighted.push_back(a);
    }

    bool value(int a) const { return i[(size_t)a - 1]; }
    // The literal of atom a as i has it.
    int agree(int a) const { return value(a) ? a : -a; }
    // Fixes the atoms 1..A only; further variables of a CNF remain free for the solver to choose.
    std::vector<int> fixed() const {
        std::vector<int> lits;
        for (int a = 1; a <= in.atoms; a++) lits.push_back(agree(a));
        return lits;
    }
    // A set of atoms as text: "{a, b}".
    std::string atoms(const std::vector<int>& set) const {
        Interpretation shown((size_t)in.atoms, false);
        for (int a : set) shown[(size_t)a - 1] = true;
        return scope.trueAtoms(shown);
    }
    std::string model(const std::vector<bool>& m) const {
        std::vector<int> set;
        for (int a = 1; a <= in.atoms; a++)
            if (m[(size_t)a]) set.push_back(a);
        return atoms(set);
    }
    static std::vector<int> trueOf(const std::vector<bool>& m) {
        std::vector<int> set;
        for (size_t a = 1; a < m.size(); a++)
            if (m[a]) set.push_back((int)a);
        return set;
    }
    // A verdict with the facts it names.
    static ChangeExplanation with(ChangeExplanation v, const std::vector<int>& difference,
                                  const std::vector<int>& minimal, const std::vector<bool>* baseModel) {
        // `v` is taken by value, so its verdict and reason carry over. A null `baseModel` leaves
        // hasBaseModel as it was, for verdicts that rest on no particular model.
        v.difference = difference;
        v.hasDifference = true;
        v.minimal = minimal;
        if (baseModel != nullptr) {
            v.baseModel = trueOf(*baseModel);
            v.hasBaseModel = true;
        }
        return v;
    }
    std::vector<int> difference(const std::vector<bool>& m) const {
        std::vector<int> d;
        for (int a : weighted)
            if (m[(size_t)a] != value(a)) d.push_back(a);
        return d;
    }
    // Copies the atoms' values out of the solver, whose model the next call overwrites.
    std::vector<bool> modelOf(const Check& c) const {
        std::vector<bool> m((size_t)in.atoms + 1, false);
        for (int a = 1; a <= in.atoms; a++) m[(size_t)a] = c.value(a);
        return m;
    }

    ChangeExplanation in_(const std::string& why) const {
        ChangeExplanation v;
        v.inResult = true;
        v.reason = "in the result: " + why;
        return v;
    }
    ChangeExplanation out_(const std::string& why) const {
        ChangeExplanation v;
        v.reason = "not in the result: " + why;
        return v;
    }

    // Enumerates the least differences between `i` and the base models and looks for one that is
    // also among the minimal differences of the whole change. One hit puts `i` in the result.
    ChangeExplanation satoh() const {
        // The ⊆-least differences of i with the base's models.
        std::vector<int> indicators;
        // Each indicator is true exactly when the base model differs from `i` at that atom: if `i`
        // has atom 3 true, the indicator is -3. The set of true indicators is then the difference
        // itself.
        for (int a : weighted) indicators.push_back(value(a) ? -a : a);
        MinimalSets least(*in.base, in.variables, indicators);
        const std::set<std::vector<int>> minimal(out.differences.begin(), out.differences.end());
        std::vector<int> set, first;
        long long count = 0;
        while (least.next(set)) {
            // Counted before the test, so the difference that just reaches the limit is still
            // examined.
            if (++count > in.limit) enumerationLimitPassed(in.limit, "minimal differences");
            std::vector<int> d;
            // The solver's sets hold positions in `indicators`, which runs parallel to `weighted`,
            // so they are translated back to atoms. The lookup compares whole vectors, so the
            // order of the atoms matters.
            for (int k : set) d.push_back(weighted[(size_t)k]);
            if (minimal.count(d)) {
                std::vector<bool> m((size_t)in.atoms + 1, false);
                for (int a = 1; a <= in.atoms; a++) m[(size_t)a] = least.value(a);
                return with(in_("its difference " + atoms(d) + " with the base model " + model(m) + " is minimal"), d,
                            d, &m);
            }
            // The first difference is kept as the example for a negative verdict.
            if (count == 1) first = d;
        }
        // Every difference contains a minimal one, smaller here.
        for (const auto& d : out.differences)
            if (std::includes(first.begin(), first.end(), d.begin(), d.end())) {
                // The wording depends on the count, because with several least differences only
                // one is shown. With a first difference {1, 2} and a minimal one {2}, the sentence
                // says that {1, 2} contains {2}.
                if (count == 1)
                    return with(out_("its least difference with a base model, " + atoms(first) +
                                     ", contains the minimal difference " + atoms(d)),
                                first, d, nullptr);
                return with(out_("each of its least differences with a base model contains a smaller minimal one: " +
                                 atoms(first) + " contains " + atoms(d)),
                            first, d, nullptr);
            }
        return out_("its differences with the base models are not minimal");
    }

    // Membership needs one base model that agrees with `i` on the weighted atoms outside Ω. Fixing
    // just those atoms and leaving the others open makes this a single solver call. With
    // differences {1} and {2} over weighted atoms 1, 2, 3, only atom 3 is fixed.
    ChangeExplanation weber() const {
        std::set<int> omega;
        for (const auto& d : out.differences) omega.insert(d.begin(), d.end());
        const std::string union_ =
            "Ω = " + atoms(std::vector<int>(omega.begin(), omega.end())) + ", the union of the minimal differences";
        Check base(*in.base, in.variables);
        std::vector<int> same;
        for (int a : weighted)
            if (!omega.count(a)) same.push_back(agree(a));
        const std::vector<int> all(omega.begin(), omega.end());
        if (base.solve(same)) {
            const std::vector<bool> m = modelOf(base);
            return with(in_("it differs from the base model " + model(m) + " only on atoms of " + union_),
                        difference(m), all, &m);
        }
        // No single difference explains this verdict, so with() is not used: it would set
        // hasDifference.
        ChangeExplanation v = out_("it differs from every base model on an atom outside " + union_);
        v.minimal = all;
        return v;
    }

    // Tests `i` against the base models one by one; being minimally different from one of them is
    // enough. Only when that fails for all of them is the verdict negative.
    ChangeExplanation winslett() const {
        std::string example;
        ChangeExplanation facts;
        for (const auto& m : out.models) {
            const std::vector<int> d = difference(m);
            // A model of φ whose difference with m is a proper subset of d.
            Check information(*in.information, in.variables);
            // The atoms outside d must match m, and the clause from `smaller` demands a match on
            // at least one atom of d. If m is empty and d is {1, 2}, the clause is -1 or -2, and
            // an information model {1} shows the smaller difference {1}.
            std::vector<int> same, smaller;
            for (int a : weighted) {
                const int lit = m[(size_t)a] ? a : -a;
                if (std::find(d.begin(), d.end(), a) == d.end())
                    same.push_back(lit);
                else
                    smaller.push_back(lit);
            }
            // The clause is permanent and belongs to this m, hence a new solver in each round. If
            // d is empty, so is the clause: nothing can satisfy it, and `i` is rightly reported as
            // minimal.
            information.add(smaller);
            if (!information.solve(same))
                return with(in_("its difference " + atoms(d) + " with the base model " + model(m) +
                                " is minimal among those of the new information's models"),
                            d, {}, &m);
            // Only the first base model that fails supplies the example and the facts.
            if (example.empty()) {
                // Its difference with m, not with i.
                const std::vector<bool> v = modelOf(information);
                std::vector<int> inside;
                for (int a : d)
                    if (v[(size_t)a] != m[(size_t)a]) inside.push_back(a);
                example = " (with " + model(m) + ": " + atoms(inside) + " inside " + atoms(d) + ")";
                facts = with(facts, d, inside, &m);
            }
        }
        // Only the text is taken from out_(); assigning its whole result would discard the
        // collected facts.
        facts.reason =
            out_("with each base model, a model of the new information has a smaller difference" + example).reason;
        return facts;
    }

    // Compares the weighted distance from `i` to each base model with that model's own least
    // distance, which stands at the same index in leastDistances. One equality is enough.
    // Differing on atoms of weight 2 and 1 gives 3, which must equal the least distance.
    ChangeExplanation forbus() const {
        std::string example;
        ChangeExplanation facts;
        for (size_t k = 0; k < out.models.size(); k++) {
            int64_t d = 0;
            const std::vector<int> diff = difference(out.models[k]);
            for (int a : diff) d += (*in.weightVariable)[(size_t)a];
            // `example` is empty only in the first round, so the facts describe either the
            // matching model or, on failure, the same first model that the sentence cites.
            if (d == out.leastDistances[k] || example.empty()) {
                facts = with(ChangeExplanation(), diff, {}, &out.models[k]);
                facts.distance = d;
                facts.leastDistance = out.leastDistances[k];
            }
            if (d == out.leastDistances[k]) {
                facts.inResult = true;
                facts.reason = in_("its distance " + std::to_string(d) + " to the base model " + model(out.models[k]) +
                                   " is the least distance from that model to the new information")
                                   .reason;
                return facts;
            }
            if (example.empty())
                example = " (to " + model(out.models[k]) + ": " + std::to_string(d) + " against " +
                          std::to_string(out.leastDistances[k]) + ")";
        }
        facts.reason =
            out_("its distance to each base model passes that model's least distance to the new information" + example)
                .reason;
        return facts;
    }

    // K ∧ φ consistent (fullmeet, borgida): the models of both.
    ChangeExplanation meet() const {
        // explainChange has already established that `i` is a model of the new information, so
        // only the base is left to ask.
        Check base(*in.base, in.variables);
        if (base.solve(fixed())) return in_("a model of the base and of the new information, which are consistent");
        return out_("not a model of the base, which is consistent with the new information");
    }
};

}  // namespace

// The order of the tests matters, since each reason presupposes what the earlier ones ruled out.
ChangeExplanation explainChange(const ChangeOperator& op, const ChangeInput& in, const ChangeOutcome& out,
                                const Interpretation& i, const QuestionScope& scope) {
    const Explainer e(in, out, i, scope);
    const std::string name = op.name;
    Check information(*in.information, in.variables);
    // Must come first: the operator methods take it for granted that `i` satisfies the new
    // information, and weber(), for one, does not check it again.
    if (!information.solve(e.fixed())) return e.out_("not a model of the new information");
    // Without a base model there is nothing to measure a difference from, so the kind of operator
    // alone decides.
    if (!out.baseConsistent) {
        if (op.kind == ChangeKind::Revision)
            return e.in_("the base has no model, and revising it keeps every model of the new information");
        return e.out_("the base has no model, and updating it gives none");
    }
    // Has to precede the fullmeet answer below, which states that the base contradicts the new
    // information.
    if ((name == "fullmeet" || name == "borgida") && out.bothConsistent) return e.meet();
    if (name == "fullmeet")
        return e.in_("the base contradicts the new information, and every model of the new information is kept");
    if (name == "satoh") return e.satoh();
    if (name == "weber") return e.weber();
    if (name == "forbus") return e.forbus();
    // Reached by the names not handled above, including borgida when base and new information are
    // inconsistent together.
    ChangeExplanation v = e.winslett();
    if (name == "borgida") {
        // The first ": " ends the prefix written by in_() or out_(), so the inserted clause lands
        // between "in the result: " and the actual reason, whatever colons follow later.
        const size_t colon = v.reason.find(": ");
        v.reason.insert(colon + 2, "the base contradicts the new information, so Winslett's update decides: ");
    }
    return v;
}

void printChangeVerdict(const ChangeOperator& op, const std::string& text, const Interpretation& i,
                        const ChangeExplanation& v, const QuestionScope& scope, Report* report) {
    fprintf(progressStream(), "c Explain %s\n", scope.trueAtoms(i).c_str());
    fprintf(progressStream(), "c   %s: %s\n", op.name, v.reason.c_str());
    fflush(progressStream());
    // The report is optional; the progress stream gets the verdict either way.
    if (report == nullptr) return;
    nlohmann::json literals = nlohmann::json::array();
    // Turns 0-based truth values into signed atom numbers: true, false becomes 1, -2.
    for (size_t a = 0; a < i.size(); a++) literals.push_back(i[a] ? (int)a + 1 : -((int)a + 1));
    report->answer("explain",
                   {{"atoms", text}, {"literals", literals}, {"in_result", v.inResult}, {"verdict", v.reason}});
}

}  // namespace Minisat
