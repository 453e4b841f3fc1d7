// The verbose report lines.  Their formats are read by scripts (the
// benchmarks parse them): keep them as they are.
#include "core/run/RunOptions.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/run/Report.h"
#include "utils/Progress.h"

namespace Minisat {

// Recording and printing are independent: a run with a report but without verbose still has its
// stages recorded, and a verbose run without a report still prints them.
void stageDone(const RunOptions& options, const char* name, int variables, size_t clauses, double seconds) {
    if (Report* r = options.report) r->stage(name, variables, clauses, seconds);
    if (options.verbose) reportStage(name, variables, clauses, seconds);
}

// The model count goes only into the printed line; the report receives just the time here.
void listingDone(const RunOptions& options, long long models, double seconds) {
    if (Report* r = options.report) r->listingTime(seconds);
    if (options.verbose) reportListing(models, seconds);
}

void reportStage(const char* name, int variables, size_t clauses, double seconds) {
    fprintf(progressStream(), "c stage %s: +%d variables, +%zu clauses, %.3f s\n", name, variables, clauses, seconds);
    fflush(progressStream());
}

void reportWrite(const std::string& file, double seconds) {
    struct stat st;
    // The size is looked up by name, so the file must be completely written before the call, or
    // bytes still buffered are not counted. A failed lookup gives 0, which reads the same as an
    // empty file.
    size_t bytes = stat(file.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
    fprintf(progressStream(), "c write %s: %zu bytes, %.3f s\n", file.c_str(), bytes, seconds);
    fflush(progressStream());
}

void reportSolverRun(int run, double seconds) {
    fprintf(progressStream(), "c solver run %d: %.3f s\n", run, seconds);
    fflush(progressStream());
}

void reportSolverCost(long long cost) {
    // The leading "c" keeps this a comment line: a cost of 12 prints "c solver: o 12", which
    // differs from the solver's own "o 12".
    fprintf(progressStream(), "c solver: o %lld\n", cost);
    fflush(progressStream());
}

void reportListing(long long models, double seconds) {
    fprintf(progressStream(), "c listing: %lld models, %.3f s\n", models, seconds);
    fflush(stdout);
}

// The flag only picks the wording; the caller has already made the check and measured its time.
void reportOptimumCheck(bool byModel, double seconds) {
    fprintf(progressStream(), "c check: %s, %.3f s\n",
            byModel ? "the solver's model extends to the result CNF" : "MiniSat found a model of the result CNF",
            seconds);
    fflush(progressStream());
}

}  // namespace Minisat
