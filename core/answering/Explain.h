// Why (not) this interpretation? (-explain "ATOMS"): the interpretation whose
// true atoms are listed, all others false; whether it satisfies the
// integrity constraint and which clauses it falsifies, its distance to each
// source, its aggregate, the optimum (the aggregate of one merged model) and
// the verdict: merged (it extends to a model of the result CNF), or not,
// with how far its aggregate is from the optimum.
#ifndef vantrel_core_Explain_h
#define vantrel_core_Explain_h

#include <cstdint>
#include <string>
#include <vector>

#include "core/answering/Aggregate.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/ResultModels.h"
#include "core/answering/SourceDistances.h"

namespace Minisat {

// The interpretation whose true atoms are listed in `text` (names or
// numbers, separated by blanks or commas).  A word that is no atom of
// `scope` is a usage error naming it (status 64).
Interpretation interpretationOf(const std::string& text, const QuestionScope& scope);

struct Explanation {
    std::string text;  // the atoms as given
    Interpretation interpretation;
    bool satisfiesConstraint = false;
    // What of the constraint it falsifies: clauses of a DIMACS input (their
    // positions from 1 and literals), formulas of a profile (their lines and
    // texts).
    struct Violation {
        size_t clause = 0;
        std::vector<int> literals;
        int line = 0;
        std::string formula;
    };
    std::vector<Violation> violated;
    bool sourceWithoutModel = false;  // no distance exists
    std::vector<int64_t> distances;
    Aggregate aggregate;
    bool optimised = false;   // an optimised result: the optimum and the verdict are known
    bool hasOptimum = false;  // the result has a model
    Aggregate optimum;
    bool merged = false;
    // Removed-set merging (scope.removed): the items the interpretation
    // falsifies, F; whether F is a removed set (known for a model of the
    // constraint), else a model of the constraint that falsifies a proper
    // subset of F.  `distances` are then the counts of F in each source.
    struct Item {
        int source = 0, item = 0;   // from 1
        std::vector<int> literals;  // a DIMACS clause
        int line = 0;               // a profile's formula: its line and text
        std::string formula;
    };
    bool removedTerms = false;
    std::vector<Item> falsified;
    bool removedSet = false;
    bool hasSmaller = false;
    Interpretation smaller;
};

// `result` null: no optimised result.
Explanation explain(const std::string& text, const Interpretation& i, const QuestionScope& scope,
                    SourceDistances& distances, ResultModels* result);

// The aggregate in the terms of quota and owa (scope.op), as the explain
// line prints it: quota, the sources at distance 0 (from 1), their weight,
// the quota and whether it is met; owa, the distances repeated by the
// sources' weights and sorted decreasing, and the weight of each place.
struct OperatorTerms {
    bool quota = false, owa = false;
    std::vector<int> satisfiedSources;
    int64_t satisfiedWeight = 0, quotaValue = 0;
    bool quotaMet = false;
    std::vector<int64_t> sortedDistances;
    std::vector<long long> placeWeights;
};
OperatorTerms operatorTerms(const Explanation& e, const QuestionScope& scope);

// Prints the explanation as comment lines on standard output.
void printExplanation(const Explanation& e, const QuestionScope& scope);

}  // namespace Minisat

#endif
