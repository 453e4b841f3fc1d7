// The merged base as the projection on the atoms 1..A of a result CNF, asked
// whether a condition over the atoms implies it: does every interpretation
// of 1..A that satisfies the condition extend to a model of the CNF?  That
// is a question with two quantifiers (for every interpretation, some values
// of the auxiliary variables), answered without listing the interpretations
// by a loop between two solvers: one proposes an interpretation of the
// condition that no known extension covers yet, the other extends it to a
// model of the CNF or shows that it has none (then the answer is no, with
// it).  A model found covers every interpretation that satisfies the
// clauses its auxiliary values leave open, so one model rules out a whole
// region of interpretations; what the models cover is kept from one
// question to the next.
#ifndef vantrel_core_ProjectedBase_h
#define vantrel_core_ProjectedBase_h

#include <memory>
#include <string>
#include <vector>

#include "core/answering/SourceDistances.h"

namespace Minisat {

class ProjectedBase {
   public:
    // Reads `cnfFile` (a file that cannot be opened ends the process with
    // status 1, a malformed one with status 3); `atoms` is A.
    ProjectedBase(const std::string& cnfFile, int atoms);
    ~ProjectedBase();
    ProjectedBase(const ProjectedBase&) = delete;
    ProjectedBase& operator=(const ProjectedBase&) = delete;

    int atoms() const;
    // The clauses of the CNF, as its file gives them.
    const std::vector<std::vector<int>>& clauses() const;
    // The variables the CNF mentions (at least A).
    int variables() const;

    // Whether every interpretation of 1..A that satisfies the literals of
    // `term` (over 1..A) extends to a model of the CNF; when not, `counter`
    // (if given) gets one that does not.
    bool covers(const std::vector<int>& term, Interpretation* counter = nullptr);
    // The same for a condition in clauses: literals over 1..A are the atoms,
    // any variable above A is the condition's own (existential, renumbered
    // here), so a condition may be another CNF over the same atoms.
    bool covers(const std::vector<std::vector<int>>& condition, Interpretation* counter = nullptr);

    // The models found so far, each covering a region of interpretations:
    // past `limit` models a question ends the process (status 3) with a
    // line that says so.
    long long extensions() const;
    void setExtensionLimit(long long limit);

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The clauses of a DIMACS CNF file (comment and header lines skipped); a file
// that cannot be opened ends the process with status 1, a malformed one 3.
std::vector<std::vector<int>> readCnfClauses(const std::string& cnfFile);

}  // namespace Minisat

#endif
