// Reader of profiles: a merging instance written as formulas over named
// atoms, one item per line ('#' starts a comment, blank lines are ignored):
//
//   atoms pool tennis parking     the atoms numbered 1, 2, 3 in this order
//   weight parking 2              the weight of an atom (default 1, >= 0)
//   constraint                    the integrity constraint: the formulas
//     !(pool & tennis & parking)  that follow, conjoined (none: true)
//   source alice 2                a source, name and weight (>= 1) optional
//     pool & tennis               its formulas, conjoined (at least one)
//
// Every line that does not start with a keyword is one formula (syntax in
// core/reading/Formula.h) of the last `constraint` or `source` block.  Atoms met
// first in formulas are numbered after the declared ones, in the order of
// appearance.  A weight may name an atom that a later formula brings.
//
// The result is the instance the DIMACS reader gives (core/reading/Dimacs.h): entry
// 0 of the source set the integrity constraint, entry k source k, the
// source weights, the variable weights, and the notes.  The atoms are the
// variables 1..N.  A formula that is a clause set as written
// (`asClauses`) gives its clauses; any other gets auxiliary variables
// N+1, N+2, ... (constraint first, then the sources in order), each defined
// by an equivalence over the atoms (`encodeFormula`).  The auxiliaries
// weigh 0, and the integrity constraint also holds the definitions of the
// sources' auxiliaries, so that in every model of the constraint each
// auxiliary is fixed by the atoms: the merged models over 1..N and their
// count are those of the formulas, whatever reads the instance.
#ifndef vantrel_core_Profile_h
#define vantrel_core_Profile_h

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/Dimacs.h"
#include "utils/ClauseSet.h"

namespace Minisat {

// A profile that cannot be read: where, and why ("expected ..., found ..."
// or what is wrong with the item).
class ProfileError : public std::runtime_error {
   public:
    ProfileError(int l, int c, const std::string& message) : std::runtime_error(message), line(l), column(c) {}
    int line;
    int column;
};

// Reads the profile `text` into the containers of parse_SOURCES (filled
// from empty) and `notes`: the atoms' names, `atoms` = N, the source names
// (when any source is named) and the formulas as written, each with where
// its clauses start in its entry (the items of -within).  Throws
// ProfileError.
void parse_PROFILE(std::string_view text, std::vector<ClauseSet>& src, std::vector<int>& wSrc, std::vector<int>& wVar,
                   InstanceNotes& notes);

}  // namespace Minisat

#endif
