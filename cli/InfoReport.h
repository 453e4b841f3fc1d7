// The information mode ("input -info"): reads an instance and prints its
// sizes, then every source with its weight and the variable weights, on
// standard output.  Nothing is merged and no file is written.
#ifndef vantrel_cli_InfoReport_h
#define vantrel_cli_InfoReport_h

#include "core/reading/InstanceInput.h"

namespace Minisat {

// Prints the report of the instance in file `cnfName` (plain or gzipped, in
// `format`) and ends the process with status Success (FileError when
// standard output could not take it all).  An unreadable or malformed
// instance is fatal.  A profile is shown as the instance it compiles to,
// with one more line: its number of atoms.
[[noreturn]] void printInfo(const char* cnfName, InputFormat format);

}  // namespace Minisat

#endif
