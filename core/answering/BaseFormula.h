// The merged base as a formula of the profile syntax over the atoms 1..A: a
// disjunction of prime implicants that covers the merged models, short
// enough to print.  Each merged model not yet covered (one satisfiability
// call on the result CNF with the terms found so far excluded) is widened
// into a prime implicant by dropping its literals one after the other
// while the rest still implies the merged base (ProjectedBase); the terms
// that the others cover are then left out (satisfiability calls over the
// atoms alone).  The interpretations of the atoms are never listed: the
// calls grow with the terms of the formula.  "false" for an empty merged
// base, "true" when every interpretation is merged.
#ifndef vantrel_core_BaseFormula_h
#define vantrel_core_BaseFormula_h

#include <string>
#include <vector>

#include "core/answering/ProjectedBase.h"
#include "core/answering/QuestionScope.h"

namespace Minisat {

class Report;

struct BaseFormula {
    static constexpr long long defaultTermLimit = 4096;

    bool known = false;     // an optimised result was asked
    bool complete = false;  // the terms cover the merged base (false: the limit stopped them)
    long long limit = defaultTermLimit;
    // Each term its literals over 1..A in variable order; sorted by length,
    // then by their literals.
    std::vector<std::vector<int>> terms;
};

// At most `termLimit` terms: one more needed leaves `complete` false.
BaseFormula baseFormula(ProjectedBase& base, long long termLimit = BaseFormula::defaultTermLimit);

// The terms as text: "false", "true", "a", "!a & b", "(a & !b) | c"; an atom
// by its name where it has one, else its number.
std::string formulaText(const std::vector<std::vector<int>>& terms, const QuestionScope& scope);

// One line: "c Merged base as a formula: TEXT"; past the limit, that it
// needs more than K terms; without an optimised result, that it needs -path.
void printBaseFormula(const BaseFormula& formula, const QuestionScope& scope);

// Field "formula" of the report: {"text", "terms", "complete"}.
void reportBaseFormula(Report& report, const BaseFormula& formula, const QuestionScope& scope);

}  // namespace Minisat

#endif
