// The two input formats of an instance, and the one call that reads either:
// the extended DIMACS format (core/reading/Dimacs.h) and profiles (core/reading/Profile.h).
// An input is a profile when its name ends in ".profile" or ".profile.gz",
// unless the command line says otherwise ("-format dimacs|profile").
#ifndef vantrel_core_InstanceInput_h
#define vantrel_core_InstanceInput_h

#include <vector>

#include "core/reading/Dimacs.h"
#include "utils/ClauseSet.h"

namespace Minisat {

enum class InputFormat { Dimacs, Profile };

// `word` ("dimacs" or "profile", checked by the command line) when given,
// else the format the name of `path` says.
InputFormat inputFormatOf(const char* path, const char* word);

// Reads `path` (plain or gzipped) in `format` into the containers of
// parse_SOURCES, filled from empty, and `notes`.  A file that cannot be
// opened or read ends the process with status 1; a malformed profile with
// status 3 and one line "PATH:LINE:COLUMN: MESSAGE" on standard error.
void readInstance(const char* path, InputFormat format, std::vector<ClauseSet>& src, std::vector<int>& wSrc,
                  std::vector<int>& wVar, InstanceNotes& notes);

}  // namespace Minisat

#endif
