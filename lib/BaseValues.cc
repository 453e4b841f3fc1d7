// A merged base as a value: its formula, and whether two bases, or a base
// and a formula, have the same models over the atoms.  Each direction of
// an equivalence is one implication: "the base implies F" a satisfiability
// call on the result CNF with !F, "F implies the base" (F a formula, or
// another result CNF whose auxiliaries it keeps as its own) the loop of
// ProjectedBase.
#include "core/answering/BaseFormula.h"
#include "core/answering/Entailment.h"
#include "lib/CallGuard.h"
#include "lib/RunQuestions.h"
#include "vantrel/vantrel.h"

namespace vantrel {

static RunQuestions& merged(const std::shared_ptr<RunQuestions>& q, const char* what) {
    if (q == nullptr)
        throw UsageError(std::string("c ") + what + ": this result keeps nothing to answer questions with");
    if (q->projected() == nullptr)
        throw UsageError(std::string("c ") + what + ": no merged base, the problem only was written");
    return *q;
}

std::string Result::formula(long long limit) const {
    if (limit < 1) throw UsageError("c The formula's limit of terms must be at least 1, not " + std::to_string(limit));
    std::string text;
    guardedCall(nullptr, nullptr, [&] {
        RunQuestions& q = merged(questions, "formula");
        const Minisat::BaseFormula f = Minisat::baseFormula(*q.projected(), limit);
        if (!f.complete)
            throw UsageError("c The merged base needs more than " + std::to_string(limit) +
                             " terms as a formula (formula(limit=K) raises it)");
        text = Minisat::formulaText(f.terms, q.scope());
    });
    return text;
}

// The clauses of a set as vectors of literals.
static std::vector<std::vector<int>> clausesOf(const Minisat::ClauseSet& set) {
    std::vector<std::vector<int>> clauses;
    for (Minisat::ClauseSet::Clause c : set) clauses.emplace_back(c.begin(), c.end());
    return clauses;
}

bool equivalent(const Result& a, const Result& b) {
    bool same = false;
    guardedCall(nullptr, nullptr, [&] {
        RunQuestions& qa = merged(a.questions, "equivalent");
        RunQuestions& qb = merged(b.questions, "equivalent");
        const Minisat::QuestionScope &sa = qa.scope(), &sb = qb.scope();
        if (sa.atoms != sb.atoms)
            throw UsageError("c equivalent: the two merged bases range over " + std::to_string(sa.atoms) + " and " +
                             std::to_string(sb.atoms) + " atoms");
        for (int v = 1; v <= sa.atoms; ++v)
            if (sa.atom(v) != sb.atom(v))
                throw UsageError("c equivalent: atom " + std::to_string(v) + " is " + sa.atom(v) +
                                 " in one merged base, " + sb.atom(v) + " in the other");
        same = qb.projected()->covers(qa.projected()->clauses()) && qa.projected()->covers(qb.projected()->clauses());
    });
    return same;
}

bool equivalent(const Result& a, const std::string& formula) {
    bool same = false;
    guardedCall(nullptr, nullptr, [&] {
        RunQuestions& q = merged(a.questions, "equivalent");
        const Minisat::Formula f = Minisat::questionFormula("equivalent", formula, q.scope());
        if (!Minisat::entailedBy(f, *q.result()).holds) return;
        Minisat::ClauseSet clauses;
        int nextVar = q.scope().atoms + 1;
        Minisat::encodeFormula(f, clauses, nextVar);
        same = q.projected()->covers(clausesOf(clauses));
    });
    return same;
}

}  // namespace vantrel
