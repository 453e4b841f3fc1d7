// The random profiles of the postulate checker and their text.  Atoms are
// 1..N (N <= 6), named a, b, c, ... in the text; clauses have one to three
// literals on distinct atoms.
//
// The text is the profile format, one formula per line:
//   atoms a b c
//   constraint
//     a | !b
//   source s1
//     !a
// a clause written as a disjunction ("false" for the empty clause), a source
// with a weight other than 1 as "source sK W", an empty source or constraint
// as "true".  A constraint drawn by its models (ProfileGenerator::cnfOf) is
// written as a short formula of the same models instead of its clauses.
#ifndef vantrel_core_PostulateProfiles_h
#define vantrel_core_PostulateProfiles_h

#include <random>
#include <string>
#include <vector>

#include "core/merging/InProcessMerge.h"

namespace Minisat {

class ProfileGenerator {
   public:
    // `consistentSources`: every source has a model (model-based merging
    // refuses one without); otherwise a source's clauses may contradict each
    // other, but none is empty.
    ProfileGenerator(int N, unsigned seed, bool consistentSources);

    // A constraint with a model: 0 to 3 clauses.
    SmallCnf constraint();
    // 0 to 2 clauses, with or without model.
    SmallCnf anyCnf();
    // One source: 1 to 3 clauses.
    SmallCnf source();
    // `count` sources.
    std::vector<SmallCnf> sources(int count);
    // An integer in lo .. hi.
    int pick(int lo, int hi);
    // A random interpretation.
    unsigned interpretation();
    // The same models written otherwise: clauses reordered, their literals
    // reordered, one clause written twice, one clause C split into C | x and
    // C | !x on an atom x outside it.
    SmallCnf rewrite(const SmallCnf& cnf);
    // The sources reordered, each rewritten.
    std::vector<SmallCnf> rewrite(const std::vector<SmallCnf>& sources);
    // The clauses excluding each interpretation outside `models`.
    SmallCnf cnfOf(ModelSet models) const;

   private:
    SmallClause clause();

    int N;
    bool consistent;
    std::mt19937 rng;
};

// The text of `p` (see the top of this file), every line ending in '\n';
// with `byModels` the constraint as modelsFormula gives it.
std::string profileText(const SmallProfile& p, int N, bool byModels = false);
// A formula line (or lines, conjoined) with the models `models` over atoms
// 1..N: "true", "false", or the shorter (in literals) of a disjunction of
// prime implicants, "(a & !b) | c", and a conjunction of clauses, one per
// line; each line indented by two blanks.
std::string modelsFormula(ModelSet models, int N);
// The clauses as formula lines, each indented by two blanks.
std::string formulaLines(const SmallCnf& cnf, int N);
// An interpretation as the set of its true atoms: "{a, c}", "{}".
std::string interpretationText(unsigned i, int N);
// A set of interpretations, in increasing order, separated by blanks;
// "none" for the empty set.
std::string modelSetText(ModelSet set, int N);
// Clauses plus literals: the size by which counterexamples are compared.
size_t sizeOf(const SmallCnf& cnf);
size_t sizeOf(const SmallProfile& p);

}  // namespace Minisat

#endif
