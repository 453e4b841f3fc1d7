// The instance as the questions about interpretations see it (the distance
// table, -explain, -entails, -consistent): the atoms 1..A they range over,
// the names of atoms and sources when the input gives them, the source
// weights and the run's operator.  Every text of an atom, a literal, an
// interpretation or a source column is made here, so that all questions
// speak alike: a name where there is one, the number otherwise.
#ifndef vantrel_core_QuestionScope_h
#define vantrel_core_QuestionScope_h

#include <string>
#include <string_view>
#include <vector>

#include "core/answering/SourceDistances.h"
#include "core/encoding/Operators.h"
#include "core/reading/Dimacs.h"
#include "utils/ClauseSet.h"

namespace Minisat {

struct RemovedEntry;

struct QuestionScope {
    int atoms = 0;  // A: interpretations range over 1..A
    // N: the atoms, then the auxiliaries A+1..N, which the atoms fix in every
    // model of the constraint (a profile's): the constraint has as many
    // models over 1..N as over 1..A.
    int variables = 0;
    std::vector<std::string> atomNames;     // [v]: name of atom v, "" unnamed; empty: no names at all
    std::vector<std::string> sourceNames;   // [k-1]: name of source k, "" unnamed
    std::vector<int> sourceWeights;         // [k-1]: weight of source k
    const Operator* op = nullptr;           // the run's operator
    OperatorSettings settings;              // its options
    const ClauseSet* constraint = nullptr;  // the integrity constraint's clauses
    // A profile's integrity constraint as written (null for DIMACS input):
    // its clauses define auxiliaries above A, its formulas say what it means.
    const std::vector<WrittenFormula>* constraintFormulas = nullptr;
    // Removed-set merging: its strategy (the distances are the counts of
    // falsified items); null for the other operators.
    const RemovedEntry* removed = nullptr;
    // The instance's clauses ([0] the constraint, [k] source k) and a
    // profile's formula lines ([k] source k's; null for DIMACS input).
    const std::vector<ClauseSet>* sourceClauses = nullptr;
    const std::vector<std::vector<WrittenFormula>>* formulas = nullptr;

    int sources() const { return (int)sourceWeights.size(); }
    bool named() const { return !atomNames.empty(); }
    // The aggregate's name: the operator's, or the removed-set strategy's.
    const char* aggregateName() const;
    // Atom v by its name, or its number.
    std::string atom(int v) const;
    // Literal l as "name" or "-name" (numbers when unnamed).
    std::string literal(int l) const;
    // The true atoms of `i` as a set: "{pool, tennis}", "{}" when none.
    std::string trueAtoms(const Interpretation& i) const;
    // Source k (from 1) by its name, or its number.
    std::string source(int k) const;
    // The atom that `word` denotes: the atom named so, or numbered so
    // (1..A).  0 when none; -1 when it could be more than one (a name that
    // several atoms share, a name that is another atom's number), with
    // `why` saying which ("the name of variables 2 and 3").
    int atomOf(std::string_view word, std::string& why) const;
};

}  // namespace Minisat

#endif
