// The verbose report lines.  Their formats are read by scripts (the
// benchmarks parse them): keep them as they are.
#include "core/RunOptions.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/Report.h"

namespace Minisat {

// A current report receives the stage even when verbose is off; the two outputs are independent.
void stageDone(const RunOptions& options, const char* name, int variables, size_t clauses, double seconds) {
    if (Report* r = Report::current()) r->stage(name, variables, clauses, seconds);
    if (options.verbose) reportStage(name, variables, clauses, seconds);
}

void listingDone(const RunOptions& options, long long models, double seconds) {
    // The report gets only the time here; the model count goes to the printed line alone.
    if (Report* r = Report::current()) r->listingTime(seconds);
    if (options.verbose) reportListing(models, seconds);
}

void reportStage(const char* name, int variables, size_t clauses, double seconds) {
    printf("c stage %s: +%d variables, +%zu clauses, %.3f s\n", name, variables, clauses, seconds);
    // Flushed at once, so a script reading through a pipe sees the stage when it ends, not when
    // the buffer fills.
    fflush(stdout);
}

void reportWrite(const std::string& file, double seconds) {
    struct stat st;
    // The size is taken from the file system, so data still in a writer's buffer is not counted:
    // close or flush the file first. If stat fails, 0 bytes are printed and the run goes on.
    size_t bytes = stat(file.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
    printf("c write %s: %zu bytes, %.3f s\n", file.c_str(), bytes, seconds);
    fflush(stdout);
}

void reportSolverRun(int run, double seconds) {
    printf("c solver run %d: %.3f s\n", run, seconds);
    fflush(stdout);
}

void reportSolverCost(long long cost) {
    printf("c solver: o %lld\n", cost);
    fflush(stdout);
}

void reportListing(long long models, double seconds) {
    printf("c listing: %lld models, %.3f s\n", models, seconds);
    fflush(stdout);
}

}  // namespace Minisat
