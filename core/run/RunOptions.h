// The settings of a merging run that serve the person at the terminal rather
// than the encoding: listing the merged models, marking the input variables
// in the result CNF for projected model counters, reporting sizes and times,
// and a time limit per solver run.  Their defaults change nothing: a run
// without them writes the same files and prints the same lines.
//
// The settings travel explicitly: the entry point fills one RunOptions and
// gives it to the aggregator it makes and to the merging operator.  The JSON
// report of the run travels with them: the run owns it, the stages record
// into it.
#ifndef vantrel_core_RunOptions_h
#define vantrel_core_RunOptions_h

#include <chrono>
#include <cstddef>
#include <string>

namespace Minisat {

class Report;

struct RunOptions {
    int models = -1;       // -1: no listing; 0: every merged model; K > 0: at most K
    bool show = false;     // the result CNF opens with "c t pmc" and "c p show 1 .. N 0"
    bool verbose = false;  // size and time of every stage, file and solver run
    int timeout = 0;       // seconds allowed to each solver run; 0: no limit
    // The program's own MaxSAT engine solves each problem in the process,
    // in place of the external solver (the solver's name is then "builtin").
    bool engine = false;
    // The most minimal sets (or models of a base) that an operator which
    // keeps the ⊆-minimal ones enumerates before the run stops, status 3.
    long long enumerationLimit = 100000;
    // The run's JSON report, owned by the run; null when none was asked for.
    Report* report = nullptr;
};

// Wall-clock time since construction.
class Stopwatch {
   public:
    Stopwatch() : start(std::chrono::steady_clock::now()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

   private:
    std::chrono::steady_clock::time_point start;
};

// The end of a stage: recorded in the JSON report when there is one, and
// printed by reportStage with -verbose 1.
void stageDone(const RunOptions& options, const char* name, int variables, size_t clauses, double seconds);

// The end of the listing of `models` merged models: its time recorded in
// the JSON report when there is one, and printed by reportListing with
// -verbose 1.
void listingDone(const RunOptions& options, long long models, double seconds);

// The verbose report lines.  Each is flushed at once, so that a long run
// shows its progress through a pipe.
//   "c stage NAME: +V variables, +C clauses, T s"
void reportStage(const char* name, int variables, size_t clauses, double seconds);
//   "c write FILE: B bytes, T s", B the size of the file on disk
void reportWrite(const std::string& file, double seconds);
//   "c solver run I: T s"
void reportSolverRun(int run, double seconds);
//   "c solver: o COST", as the solver prints its costs
void reportSolverCost(long long cost);
//   "c listing: M models, T s"
void reportListing(long long models, double seconds);
//   "c check: the solver's model extends to the result CNF, T s" (`byModel`)
//   "c check: MiniSat found a model of the result CNF, T s"
void reportOptimumCheck(bool byModel, double seconds);

}  // namespace Minisat

#endif
