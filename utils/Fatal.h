// One way out for fatal conditions: flush what standard output holds, print
// one message on the given stream and end the process with the given status
// (or throw it, in the modes of harnesses and of the library).  And one way
// out for success, which checks that standard output took all.
#ifndef vantrel_utils_Fatal_h
#define vantrel_utils_Fatal_h

#include <cstdio>
#include <string>

namespace Minisat {

// The exit statuses of every mode.
enum class ExitStatus : int {
    Success = 0,            // success in any mode; also the usage text
    FileError = 1,          // a file, or standard output, cannot be opened or written
    SolverOrInterrupt = 2,  // interrupted during merging, or the solver run failed
    BadInput = 3,           // malformed or inconsistent input, no optimum from the solver, memory exhausted
    Usage = 64,             // a command line out of place (EX_USAGE of sysexits.h)
};

// A function called once, just before the process ends through fatal,
// usageFailure or exitSuccess, with the context it was set with, the exit
// status and the message line (without its '\n'; "" on success): the JSON
// report of the command line's run is written there.  Not called when the
// fatal conditions throw (throwOnFatal).  A null hook sets none.
using ExitHook = void (*)(void* context, int status, const char* message);
void setExitHook(ExitHook hook, void* context);
// Calls the hook, if one is set and has not run yet, and clears it.
void runExitHook(int status, const char* message);

[[noreturn]] void fatal(FILE* stream, ExitStatus status, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// A command line out of place: the line `fmt` and the hint "c see vantrel
// --help" on standard error, the exit hook, then status Usage.  In the
// library (FatalMode::Throw) nothing is printed: the line goes into the
// exception.  usageError takes a format with one %s, given `what`.
[[noreturn]] void usageError(const char* fmt, const char* what);
[[noreturn]] void usageFailure(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Ends a successful run with status Success, or with FileError when what was
// printed did not all reach standard output: a report redirected to a full
// disk does not end as a success.
[[noreturn]] void exitSuccess();

// What a fatal condition does.  The program ends the process (Exit); fuzz
// harnesses run many inputs in one process and get FatalExit thrown after
// the message is printed (PrintAndThrow, set by throwOnFatal); the library
// gets FatalExit thrown without anything printed or flushed, the message in
// the exception (Throw).  The exit hook runs only with Exit; with Throw,
// exitSuccess throws FatalExit of status Success.
enum class FatalMode { Exit, PrintAndThrow, Throw };
struct FatalExit {
    int status;
    std::string message;  // the message line, without its '\n'
};
void throwOnFatal(bool enable);
void setFatalMode(FatalMode mode);
FatalMode fatalMode();

}  // namespace Minisat

#endif
