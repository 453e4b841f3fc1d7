// The information mode ("input -info"): reads an instance and prints its
// sizes, then every source with its weight and the variable weights, on
// standard output.  Nothing is merged and no file is written.
#ifndef vantrel_core_InfoReport_h
#define vantrel_core_InfoReport_h

namespace Minisat {

// Prints the report of the instance in file `cnfName` (plain or gzipped) and
// ends the process with status Success (FileError when standard output could
// not take it all).  An unreadable or malformed instance is fatal.
[[noreturn]] void printInfo(const char* cnfName);

}  // namespace Minisat

#endif
