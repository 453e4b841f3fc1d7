// Revision and update of one base K by new information φ: the operator
// table of -revise and -update, and the encoding of each operator's result
// as a CNF over the variables of φ and auxiliaries, which the listing and
// the questions read as they read a merged base.
//
// The difference of two interpretations is the set of atoms of weight > 0
// on which they differ (an atom of weight 0 never counts), their distance
// the total weight of their difference.  The result, by operator:
//   revision  dalal     the models of φ at the least distance from the models of K
//             fullmeet  K ∧ φ when consistent, else φ
//             satoh     the models ω of φ whose difference with some model of K is
//                       ⊆-minimal among all differences of a model of φ and one of K
//             weber     Ω the union of those minimal differences: the models of φ
//                       that differ from some model of K only on atoms of Ω
//             borgida   K ∧ φ when consistent, else the Winslett update of K by φ
//   update    forbus    for each model M of K, the models of φ at the least
//                       distance from M; the union over M
//             winslett  for each model M of K, the models of φ whose difference
//                       with M is ⊆-minimal among those of φ's models; the union
// An inconsistent K revised gives φ, updated gives nothing; an
// inconsistent φ gives nothing.
//
// Dalal is revision as the merging of one source (-d hamming -a sum); the
// others are computed here without a MaxSAT solver: the ⊆-minimal
// differences by MinimalSets (core/solving/MinimalSets.h), the models of K
// projected on the atoms by an incremental SAT solver, Forbus's least
// distance from each model by the program's engine.  No operator
// enumerates the interpretations of all atoms.
#ifndef vantrel_core_encoding_BeliefChange_h
#define vantrel_core_encoding_BeliefChange_h

#include <cstdint>
#include <string>
#include <vector>

#include "utils/ClauseSet.h"

namespace Minisat {

enum class ChangeKind { Revision, Update };

struct ChangeOperator {
    const char* name;  // the word after -revise or -update
    ChangeKind kind;
    // Revision as one-source merging: the run merges with -d hamming -a sum
    // instead of calling changeBase.
    bool mergesAsSum;
};

// Every revision operator, then every update operator, in the order the
// help and the messages list them.
const std::vector<ChangeOperator>& changeOperators();
// The operator of `kind` called `name`, or null.
const ChangeOperator* findChangeOperator(ChangeKind kind, const std::string& name);
// The names of the operators of `kind`, between them `separator` ("|"), or
// ", " with " or " before the last when `separator` is null.
std::string changeOperatorNames(ChangeKind kind, const char* separator);

struct ChangeInput {
    const ClauseSet* base = nullptr;         // K, over 1..variables
    const ClauseSet* information = nullptr;  // φ, over 1..variables
    // [v]: the weight of variable v, v = 1..variables ([0] unused).
    const std::vector<int>* weightVariable = nullptr;
    // The atoms 1..atoms: interpretations and differences range over them.
    // The variables atoms+1..variables are auxiliaries that the atoms fix in
    // every model of K and of φ (a profile's definitions).
    int atoms = 0;
    int variables = 0;
    // The most minimal differences, or models of K, enumerated before the
    // change stops through enumerationLimitPassed (status 3).
    long long limit = 100000;
};

struct ChangeOutcome {
    // The result: its models projected on the atoms 1..atoms are the
    // changed base.  Over variables 1..variables, φ's numbering kept on
    // 1..input variables (a copy of K and selectors above them).
    ClauseSet clauses;
    int variables = 0;
    bool baseConsistent = false;         // K has a model
    bool informationConsistent = false;  // φ has a model
    bool bothConsistent = false;         // K ∧ φ has a model (fullmeet, borgida)
    // What was enumerated, for the verbose line and the report: -1 when the
    // operator enumerated none of it.
    long long minimalDifferences = -1;
    long long baseModels = -1;
    // What the explanation of an interpretation reads.  satoh, weber: the
    // minimal differences, each its atoms increasing.  forbus, winslett
    // (borgida when K ∧ φ has no model): one model of K per distinct values
    // on the weighted atoms ([i]: atom i, [0] unused), and for forbus the
    // least distance from each to φ's models.
    std::vector<std::vector<int>> differences;
    std::vector<std::vector<bool>> models;
    std::vector<int64_t> leastDistances;
};

// The change of `in.base` by `in.information` under `op` (not dalal: its
// run merges).  Failures go through fatal.
ChangeOutcome changeBase(const ChangeOperator& op, const ChangeInput& in);

}  // namespace Minisat

#endif
