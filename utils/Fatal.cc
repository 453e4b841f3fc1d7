/*
 * Ends the process, or throws in its place, for failures and for success alike, with one
 * process-wide mode choosing between the two. A failure in fatal is formatted first, printed where
 * the mode allows, then either thrown as a FatalExit or passed to the exit hook before exit. The
 * mode, the hook and its context are plain statics without locking, so they must be set before the
 * calls that depend on them.
 */
#include "utils/Fatal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Minisat {

static FatalMode mode = FatalMode::Exit;
static ExitHook exitHook = nullptr;
static void* exitHookContext = nullptr;

void throwOnFatal(bool enable) { mode = enable ? FatalMode::PrintAndThrow : FatalMode::Exit; }
void setFatalMode(FatalMode m) { mode = m; }
FatalMode fatalMode() { return mode; }

void setExitHook(ExitHook hook, void* context) {
    exitHook = hook;
    exitHookContext = context;
}

void runExitHook(int status, const char* message) {
    ExitHook hook = exitHook;
    exitHook = nullptr;  // a failure inside the hook does not call it again
    if (hook != nullptr) hook(exitHookContext, status, message);
}

void fatal(FILE* stream, ExitStatus status, const char* fmt, ...) {
    if (mode != FatalMode::Throw) fflush(stdout);
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring vsnprintf below consumes args, so the one that writes the text needs its own
    // copy.
    va_copy(again, args);
    int size = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    // A negative size, a formatting error, leaves the message empty. Otherwise vsnprintf writes
    // its terminator onto the string's own closing null: 5 characters need a limit of 6.
    std::string message(size > 0 ? (size_t)size : 0, '\0');
    if (size > 0) vsnprintf(&message[0], message.size() + 1, fmt, again);
    va_end(again);
    if (mode != FatalMode::Throw) {
        fputs(message.c_str(), stream);
        fflush(stream);
    }
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (mode != FatalMode::Exit) throw FatalExit{static_cast<int>(status), message};
    runExitHook(static_cast<int>(status), message.c_str());
    exit(static_cast<int>(status));
}

void exitSuccess() {
    if (mode == FatalMode::Throw) throw FatalExit{static_cast<int>(ExitStatus::Success), ""};
    // The flush reports a failure on bytes still buffered, ferror one left by an earlier write. As
    // fatal does not return, the hook is told of success only after both checks pass.
    if (fflush(stdout) != 0 || ferror(stdout))
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write the standard output: %s\n", strerror(errno));
    runExitHook(static_cast<int>(ExitStatus::Success), "");
    exit(static_cast<int>(ExitStatus::Success));
}

void usageFailure(const char* fmt, ...) {
    fflush(stdout);
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Longer text is cut to 1023 characters plus the terminator.
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (fatalMode() == FatalMode::Throw) {
        // The library: the message goes into the exception, nothing is printed.
        std::string message = line;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        throw FatalExit{static_cast<int>(ExitStatus::Usage), message};
    }
    fputs(line, stderr);
    fputs("c see vantrel --help\n", stderr);
    fflush(stderr);
    // Trimmed only after printing, so the terminal gets the newline and the hook does not.
    size_t len = strlen(line);
    while (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
    runExitHook(static_cast<int>(ExitStatus::Usage), line);
    exit(static_cast<int>(ExitStatus::Usage));
}

void usageError(const char* fmt, const char* what) {
    // Formats are the program's own, each with one %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    usageFailure(fmt, what);
#pragma GCC diagnostic pop
}

}  // namespace Minisat
