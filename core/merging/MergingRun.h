// One merging run, from the instance to the listing of the merged base: what
// the program's merging mode and the library's merge call share.  The caller
// has checked the words and values, settled the outputs and made the report
// (when one is wanted: `options.report`, which the run records into); the
// run reads the instance, prints its statistics, builds the distance, the
// aggregator and the frame, runs them, and lists the merged models when
// asked.  Failures go through fatal, so the
// caller decides by the fatal mode whether they end the process or throw.
#ifndef vantrel_core_MergingRun_h
#define vantrel_core_MergingRun_h

#include <functional>
#include <string>

#include "core/answering/QuestionOptions.h"
#include "core/encoding/AgregatorLexico.h"
#include "core/reading/InstanceInput.h"
#include "core/run/RunOptions.h"

namespace Minisat {

class MergingOperator;
struct QuestionScope;

struct MergingRequest {
    std::string input;  // the instance file, plain or gzipped
    InputFormat format = InputFormat::Dimacs;
    std::string outputBase;                           // OUT: OUT.wcnf, OUT.opt, OUT.cnf
    std::string distance = "hamming";                 // "hamming" or "drastic"
    std::string aggregation = "sum";                  // "sum", "max", "psum", "leximin", "leximax"
    int power = 2;                                    // of "psum"
    std::string solver;                               // the MaxSAT solver path; "" for none
    std::string within;                               // DA²: "sum" or "max"; "" for the model-based operators
    LexEncoding lexEncoding = LexEncoding::pairwise;  // the sorting stage of "leximin" and "leximax"
    RunOptions options;
    QuestionOptions questions;  // -table, -explain, -entails, -consistent
    double startTime = 0;       // processUserTime() when the run began
    // Called once the instance is read, before anything else happens: the
    // program installs its signal handlers there.  May be null.
    void (*afterRead)() = nullptr;
    // Called once the frame has run, before it is destroyed, with the
    // instance as the questions see it: the library keeps there what its
    // questions need after the run.  May be empty.
    std::function<void(const QuestionScope&, const MergingOperator&)> afterRun;
};

// The user CPU time of the process, in seconds.
double processUserTime();

// Runs the merging of `request` (see above).  Returns normally on success.
void runMerging(const MergingRequest& request);

}  // namespace Minisat

#endif
