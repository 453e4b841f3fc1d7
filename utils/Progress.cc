/*
 * Keeps the two streams for progress and warnings, which a ProgressScope redirects for as long as
 * it lives.
 */
#include "utils/Progress.h"

#include <stdio.h>
#include <sys/types.h>

namespace Minisat {

static FILE* progress = nullptr;  // null: standard output
static FILE* warnings = nullptr;  // null: standard error

// A stream that takes every byte and keeps none.
static FILE* discarding() {
    // Made on first use, then shared and left open.
    static FILE* sink = [] {
        cookie_io_functions_t io = {};
        io.write = [](void*, const char*, size_t size) -> ssize_t { return (ssize_t)size; };
        return fopencookie(nullptr, "w", io);
    }();
    return sink;
}

FILE* progressStream() { return progress != nullptr ? progress : stdout; }
FILE* warningStream() { return warnings != nullptr ? warnings : stderr; }

// Null here means discard, unlike null in the statics. Nested scopes must end in reverse order,
// since each restores what it found.
ProgressScope::ProgressScope(FILE* p, FILE* w) : savedProgress(progress), savedWarnings(warnings) {
    progress = p != nullptr ? p : discarding();
    warnings = w != nullptr ? w : discarding();
}

ProgressScope::~ProgressScope() {
    progress = savedProgress;
    warnings = savedWarnings;
}

}  // namespace Minisat
