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
#include "core/encoding/BeliefChange.h"
#include "core/encoding/Operators.h"
#include "core/reading/InstanceInput.h"
#include "core/run/RunOptions.h"

namespace Minisat {

class MergingOperator;
class Report;
struct QuestionScope;

struct MergingRequest {
    std::string input;  // the instance file, plain or gzipped
    InputFormat format = InputFormat::Dimacs;
    std::string outputBase;            // OUT: OUT.wcnf, OUT.opt, OUT.cnf
    std::string distance = "hamming";  // "hamming" or "drastic"
    std::string aggregation;           // the name of an operator (core/encoding/Operators.h)
    OperatorSettings settings;         // its options (-power, -lex-encoding)
    std::string solver;                // the MaxSAT solver path; "" for none
    std::string within;                // DA²: a within-source aggregation; "" for the model-based operators
    // Removed-set merging: a strategy of removedStrategies(); "" for none.
    // With it, `distance`, `aggregation` and `within` are not read.
    std::string removed;
    RunOptions options;
    // The revision this merging is (-revise dalal: one-source merging), or
    // null: the instance must then have exactly one source.
    const ChangeOperator* change = nullptr;
    QuestionOptions questions;  // -table, -explain, -entails, -consistent
    double startTime = 0;       // processUserTime() when the run began
    // Called once the instance is read, before anything else happens: the
    // program installs its signal handlers there.  May be null.
    void (*afterRead)() = nullptr;
    // Called once the frame has run, before it is destroyed, with the
    // instance as the questions see it: the library keeps there what its
    // questions need after the run.  May be empty.
    std::function<void(const QuestionScope&, const MergingOperator&)> afterRun;
    // -revise dalal on a base or information without model, which changes
    // without merging: ChangeRequest::afterChange.
    std::function<void(const QuestionScope&, const ChangeOperator&, const ChangeInput&, const ChangeOutcome&)>
        afterChange;
    // Asked before each listed model: true ends the listing there, as the
    // models limit would.  May be empty.
    std::function<bool()> stopListing;
};

// The user CPU time of the process, in seconds.
double processUserTime();

// The "Problem Statistics" lines of an instance read, and the instance in
// the report when there is one; returns its number of clauses.
size_t printInstanceStatistics(const std::string& input, const std::vector<ClauseSet>& sources,
                               const std::vector<int>& weightSource, const std::vector<int>& weightVariable,
                               const InstanceNotes& instanceNotes, Report* report);

// Runs the merging of `request` (see above).  Returns normally on success.
void runMerging(const MergingRequest& request);

}  // namespace Minisat

#endif
