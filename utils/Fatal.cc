#include "utils/Fatal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace Minisat {

static bool throwing = false;

void throwOnFatal(bool enable) { throwing = enable; }

void fatal(FILE* stream, ExitStatus status, const char* fmt, ...) {
    fflush(stdout);
    va_list args;
    va_start(args, fmt);
    vfprintf(stream, fmt, args);
    va_end(args);
    fflush(stream);
    if (throwing) throw FatalExit{static_cast<int>(status)};
    exit(static_cast<int>(status));
}

void exitSuccess() {
    if (fflush(stdout) != 0 || ferror(stdout))
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write the standard output: %s\n", strerror(errno));
    exit(static_cast<int>(ExitStatus::Success));
}

}  // namespace Minisat
