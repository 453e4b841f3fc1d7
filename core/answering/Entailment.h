// Questions to the merged base in the formula syntax of the profiles, over
// the input's atom names or numbers: -entails "F" (does every merged model
// satisfy F? if not, one that falsifies it) and -consistent "F" (does some
// merged model satisfy F? if so, one).  Each is one satisfiability call on
// the result CNF with the definitional clauses of F, or of !F, added: the
// merged base is never listed.
#ifndef vantrel_core_Entailment_h
#define vantrel_core_Entailment_h

#include <string>

#include "core/answering/QuestionScope.h"
#include "core/answering/ResultModels.h"
#include "core/reading/Formula.h"

namespace Minisat {

// The formula `text` of option `option` ("-entails", "-consistent") over the
// atoms of `scope`: their names, or numbers 1..A.  A syntax error or an
// unknown atom is a usage error that names the option and the column.
Formula questionFormula(const char* option, const std::string& text, const QuestionScope& scope);

struct FormulaAnswer {
    bool known = false;  // an optimised result was asked
    bool holds = false;
    bool hasModel = false;  // `model` shows the answer
    Interpretation model;   // a merged model: the counter-model, or the witness
};

// Entailment: holds when no merged model satisfies !f; else `model` is one.
FormulaAnswer entailedBy(const Formula& f, ResultModels& result);
// Consistency: holds when some merged model satisfies f, `model` then.
FormulaAnswer consistentWith(const Formula& f, ResultModels& result);

// One line: "c Entails F: yes, every merged model satisfies it", "c Entails
// F: no, this merged model falsifies it: LITERALS", "c Consistent F: yes,
// this merged model satisfies it: LITERALS", "c Consistent F: no merged
// model satisfies it"; without an optimised result, that it needs -path.
// `question` is "Entails" or "Consistent"; `kind` the word before "model"
// ("revised" and "updated" after a change).
void printFormulaAnswer(const char* question, const std::string& text, const FormulaAnswer& answer,
                        const QuestionScope& scope, const std::string& kind = "merged");

}  // namespace Minisat

#endif
