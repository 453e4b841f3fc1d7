#include "utils/Fatal.h"

#include <cstdarg>
#include <cstdlib>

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

}  // namespace Minisat
