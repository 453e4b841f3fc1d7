#include "utils/Fatal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Minisat {

static bool throwing = false;
static ExitHook exitHook = nullptr;

void throwOnFatal(bool enable) { throwing = enable; }

void setExitHook(ExitHook hook) { exitHook = hook; }

void runExitHook(int status, const char* message) {
    ExitHook hook = exitHook;
    exitHook = nullptr;  // a failure inside the hook does not call it again
    if (hook != nullptr) hook(status, message);
}

void fatal(FILE* stream, ExitStatus status, const char* fmt, ...) {
    fflush(stdout);
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    int size = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string message(size > 0 ? (size_t)size : 0, '\0');
    if (size > 0) vsnprintf(&message[0], message.size() + 1, fmt, again);
    va_end(again);
    fputs(message.c_str(), stream);
    fflush(stream);
    if (throwing) throw FatalExit{static_cast<int>(status)};
    while (!message.empty() && message.back() == '\n') message.pop_back();
    runExitHook(static_cast<int>(status), message.c_str());
    exit(static_cast<int>(status));
}

void exitSuccess() {
    if (fflush(stdout) != 0 || ferror(stdout))
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write the standard output: %s\n", strerror(errno));
    runExitHook(static_cast<int>(ExitStatus::Success), "");
    exit(static_cast<int>(ExitStatus::Success));
}

}  // namespace Minisat
