// One revision or update run (-revise OP, -update OP), beside the merging
// run: the instance's one source is the base K, its integrity constraint the
// new information φ.  The run reads the instance, changes K by φ
// (core/encoding/BeliefChange.h), writes the result CNF OUT.cnf, lists its
// models and answers -explain, -entails and -consistent about it.  Dalal
// is one-source merging: its run is runMerging's, with -d hamming -a sum.
// Failures go through fatal.
#ifndef vantrel_core_ChangeRun_h
#define vantrel_core_ChangeRun_h

#include <functional>
#include <string>
#include <vector>

#include "core/answering/QuestionOptions.h"
#include "core/answering/QuestionScope.h"
#include "core/encoding/BeliefChange.h"
#include "core/reading/Dimacs.h"
#include "core/reading/InstanceInput.h"
#include "core/run/RunOptions.h"

namespace Minisat {

class Report;

struct ChangeRequest {
    std::string input;  // the instance file, plain or gzipped
    InputFormat format = InputFormat::Dimacs;
    std::string outputBase;  // OUT: OUT.cnf
    const ChangeOperator* op = nullptr;
    RunOptions options;
    QuestionOptions questions;  // -explain, -entails, -consistent (no table)
    double startTime = 0;       // processUserTime() when the run began
    // Called once the instance is read (the program's signal handlers).
    void (*afterRead)() = nullptr;
    // Called once OUT.cnf is written, with the instance as the questions
    // see it, the change's input and outcome (the library keeps them for
    // the questions asked later).
    std::function<void(const QuestionScope&, const ChangeOperator&, const ChangeInput&, const ChangeOutcome&)>
        afterChange;
};

// "-revise satoh" or "-update forbus".
std::string changeWords(const ChangeOperator& op);

// A change takes exactly one source: another count ends the run (status 3,
// one line naming the count).
void requireOneSource(const ChangeOperator& op, int sources);

// The report's field "change": the operator, its kind, whether K, φ and
// K ∧ φ are consistent, and what was enumerated (null when nothing).
void reportChange(Report& report, const ChangeOperator& op, const ChangeOutcome* out);

void runChange(const ChangeRequest& request);

// Whether dalal's revision is a merging: one source, and both it and the
// integrity constraint have a model (the merging refuses the others).
bool mergesAsRevision(const std::vector<ClauseSet>& sources);
// The run after the reading, on the instance read (one source): for dalal
// when mergesAsRevision does not hold.
void changeRead(const ChangeRequest& request, const std::vector<ClauseSet>& sources,
                const std::vector<int>& weightSource, const std::vector<int>& weightVariable,
                const InstanceNotes& instanceNotes);

}  // namespace Minisat

#endif
