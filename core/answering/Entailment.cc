// Reading the formula against the instance's names, the satisfiability call
// and the answer line.
#include "core/answering/Entailment.h"

#include <cstdio>

#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

namespace {

// The question's words are the atoms the scope says.
class Resolver : public AtomResolver {
   public:
    explicit Resolver(const QuestionScope& s) : scope(s) {}
    int atomOf(std::string_view word, std::string& why) const override { return scope.atomOf(word, why); }

   private:
    // Held by reference, so the scope has to outlive the resolver; questionFormula builds one as a
    // temporary that lasts just for the parseFormula call.
    const QuestionScope& scope;
};

}  // namespace

Formula questionFormula(const char* option, const std::string& text, const QuestionScope& scope) {
    AtomNames names;
    // Atom v has its name at index v, so index 0 is passed over, and the second bound covers a
    // name list shorter than the atom count. An atom with an empty name gets no entry in the
    // table.
    for (int v = 1; v <= scope.atoms && (size_t)v < scope.atomNames.size(); ++v)
        if (!scope.atomNames[(size_t)v].empty()) names.set(v, scope.atomNames[(size_t)v]);
    FormulaSyntax syntax;
    // A question may not introduce atoms: a word the scope does not know has to end in an error,
    // not in a fresh variable that the merged base says nothing about.
    syntax.newAtoms = false;
    syntax.maxNumber = scope.atoms;
    try {
        return parseFormula(text, names, syntax, Resolver(scope));
    } catch (const FormulaError& e) {
        // A formula on one line is located by column alone ("column 7"); once the error lies on a
        // later line the form is LINE:COLUMN, such as "2:7".
        const std::string where =
            e.line > 1 ? std::to_string(e.line) + ":" + std::to_string(e.column) : "column " + std::to_string(e.column);
        usageFailure("c The formula of %s, %s: %s\n", option, where.c_str(), e.what());
    }
}

// A merged model that satisfies `f`, into `model`.
static bool mergedModelOf(const Formula& f, ResultModels& result, Interpretation& model) {
    ClauseSet clauses;
    // Numbering starts at the result's first free variable, so the variables that define
    // subformulas cannot collide with those of the result CNF.
    int nextVar = result.nextVariable();
    encodeFormula(f, clauses, nextVar);
    return result.find(clauses, model);
}

FormulaAnswer entailedBy(const Formula& f, ResultModels& result) {
    FormulaAnswer a;
    a.known = true;
    // Entailment by refutation: the search is for a counter-model. When the merged base is empty
    // none is found, so every formula is entailed, while consistentWith answers no for every
    // formula.
    a.hasModel = mergedModelOf(negation(f), result, a.model);
    a.holds = !a.hasModel;
    return a;
}

FormulaAnswer consistentWith(const Formula& f, ResultModels& result) {
    FormulaAnswer a;
    a.known = true;
    a.hasModel = mergedModelOf(f, result, a.model);
    a.holds = a.hasModel;
    return a;
}

void printFormulaAnswer(const char* question, const std::string& text, const FormulaAnswer& answer,
                        const QuestionScope& scope, const std::string& kind) {
    std::string formula = text;
    // The formula may span several lines, but the answer has to stay on one "c " line, so line
    // breaks and tabs become spaces.
    for (char& c : formula)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // Only the first letter tells the two questions apart, so a new question word starting with E
    // would be reported as an entailment.
    const bool entails = question[0] == 'E';
    std::string line = std::string("c ") + question + " " + formula + ": ";
    if (!answer.known)
        line += std::string("unknown, no merged base without -path");
    else if (entails)
        line +=
            answer.holds ? "yes, every " + kind + " model satisfies it" : "no, this " + kind + " model falsifies it:";
    else
        line += answer.holds ? "yes, this " + kind + " model satisfies it:" : "no, no " + kind + " model satisfies it";
    if (answer.hasModel && answer.model.empty()) line += " (no atom)";
    if (answer.hasModel)
        for (size_t v = 0; v < answer.model.size(); ++v)
            line += " " + scope.literal(answer.model[v] ? (int)v + 1 : -(int)v - 1);
    fprintf(progressStream(), "%s\n", line.c_str());
    fflush(progressStream());
}

}  // namespace Minisat
