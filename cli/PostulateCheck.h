// The postulate mode: the rationality postulates of merging (IC0-IC8 of
// Konieczny and Pino Pérez, Maj and Arb) tried on random small profiles,
// each merged by the program's own encoding in the process (InProcessMerge).
//
// One line per postulate, in the order IC0 .. IC8, Maj, Arb:
//   "IC6 holds on 200 profiles"          no violation among the profiles,
//   "IC6 holds on 200 profiles (premise met on 57)"  for a postulate with a
//                                        premise: on how many it applied;
//   "IC6 fails"                          then the smallest counterexample
//                                        found (clauses plus literals): each
//                                        profile involved, in the profile
//                                        format, after a line "# profile
//                                        LABEL" and followed by "# merged
//                                        base: ...", each formula after
//                                        "# formula LABEL", and one line
//                                        "# IC6: ..." saying what breaks.
// Status 0 whatever the verdicts; 3 when a merging run failed.
#ifndef vantrel_cli_PostulateCheck_h
#define vantrel_cli_PostulateCheck_h

#include "cli/CommandLine.h"

namespace Minisat {

[[noreturn]] void checkPostulates(const PostulateParameters& p);

}  // namespace Minisat

#endif
