// The postulate mode of revision and update: "-postulates -revise OP" checks
// R1-R6, "-postulates -update OP" U1-U8 (core/merging/ChangePostulates.h),
// each change made by the program's own operator in the process.
//
// One line per postulate, as for the postulates of merging:
//   "R2 holds on 200 profiles (premise met on 57)"   a profile is a base K
//                                        with an information φ;
//   "R6 fails"                           then the smallest counterexample
//                                        found: each base with its
//                                        information in the profile format
//                                        (φ the constraint, K the one
//                                        source), after "# profile LABEL"
//                                        and followed by "# revised base:
//                                        ..." ("# updated base: ..."), each
//                                        formula after "# formula LABEL",
//                                        and one line "# R6: ..." saying
//                                        what breaks.
// Status 0 whatever the verdicts; 3 when a change failed.
#ifndef vantrel_cli_ChangePostulateCheck_h
#define vantrel_cli_ChangePostulateCheck_h

#include "cli/CommandLine.h"

namespace Minisat {

// `p.change` is the operator.
[[noreturn]] void checkChangePostulates(const PostulateParameters& p);

}  // namespace Minisat

#endif
