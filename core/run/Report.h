// The JSON report of a merging run (-report FILE.json): one object that the
// run fills as it goes and writes when it ends, whatever the ending the
// program controls (success, usage error once the report's name is known,
// input error, solver failure, timeout, memory exhausted).  The fields and
// their meaning are listed in docs/report.md.
//
// The run owns its report and hands it to the stages through RunOptions
// (`report`, null when no report was asked for): each stage records into it
// by one guarded call (`if (Report* r = options.report) r->...`).  The
// command line's run has it written on the way out by the exit hook of
// utils/Fatal (writeAtExit); the library keeps one report value per call and
// reads it with document().  The answers of the answering stage come in as
// JSON values that stage makes (core/answering/ReportAnswers.h).  The file
// appears whole or not at all: it is written to a temporary file of the same
// folder, then renamed over FILE.json.  It never destroys a file: a device or a FIFO
// is written in place, the file of standard output or error through it, and
// a folder or anything else is refused (WriteTarget in core/run/OutputFiles.h).
#ifndef vantrel_core_Report_h
#define vantrel_core_Report_h

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/run/OutputFiles.h"
#include "core/run/RunOptions.h"
#include "utils/ClauseSet.h"

namespace Minisat {

// One run of the external solver, as the report keeps it.
struct SolverRunRecord {
    std::string solver, problem;
    double seconds = 0;
    std::vector<int64_t> costs;  // the costs printed, the last maxCosts kept
    bool costsCut = false;       // earlier costs were dropped
    std::string statusLine;      // the last "s ..." line, "" when none
    int exitCode = -1;           // -1: not known
    int signal = 0;              // 0: not ended by a signal
    std::string verdict;         // "optimum", "unsatisfiable", "timeout" or "failed"
    bool hasOptimum = false;
    int64_t optimum = 0;
    bool hasBestCost = false;  // the last cost printed, for a timeout
    int64_t bestCost = 0;
    bool hasLowerBound = false;  // the last lower bound the solver printed
    int64_t lowerBound = 0;

    static constexpr size_t maxCosts = 10000;
    void addCost(int64_t cost);
};

class Report {
   public:
    // A report of the file `path`; "" for a report kept as a value (the
    // library's), read with document().
    explicit Report(std::string path);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Has the report written when the process ends (the exit hook of
    // utils/Fatal is set to it): the command line's run.  The report must
    // live until then.
    void writeAtExit();
    // Takes it back: nothing is written when the process ends.
    void withdrawFromExit();

    // What the command line says, as far as it is known and valid.
    void option(const char* key, const std::string& value);
    void option(const char* key, long long value);
    void option(const char* key, bool value);
    void option(const char* key, std::nullptr_t);
    void option(const char* key, const std::vector<long long>& values);
    // A question asked (`field` "table", "explain", "entails" or
    // "consistent"): its answer is null until the run gives it.
    void asked(const char* field);

    // The instance as read: `sources[0]` the integrity constraint, weights
    // with entry 0 unused, names of "c name" lines.
    void instance(const std::string& file, const std::vector<ClauseSet>& sources, const std::vector<int>& weightSource,
                  const std::vector<int>& weightVariable, int declaredVariables,
                  const std::vector<std::pair<int, std::string>>& names);
    // The instance is a profile: its atoms are variables 1..atoms (the
    // variables and their weights are restricted to them), the others its
    // auxiliaries; its sources' names ("" unnamed, reported by number;
    // empty: none named).
    void profile(int atoms, int auxiliaries, const std::vector<std::string>& sourceNames);
    void stage(const char* name, int variables, size_t clauses, double seconds);
    void solverRun(const SolverRunRecord& run);
    void optimum(int64_t value);
    // The optimal sorted distance vector as (distance, multiplicity) runs.
    void optimumVector(const std::vector<std::pair<int64_t, int64_t>>& runs);
    void timedOut();
    // The listing: its start (models becomes []), each model (its JSON
    // value, see reportModel in core/answering/ReportAnswers.h), and the
    // count.
    void startModels();
    void model(nlohmann::json value);
    void modelCount(long long count, bool complete, int N, int declaredVariables);
    // The listing's wall time: `listing_seconds`, a field that only a run
    // with -models has (null until the listing ends).
    void listingAsked();
    void listingTime(double seconds);
    void result(int variables, size_t clauses);
    // The answer to a question of QuestionOptions under its field ("table",
    // "explain", "entails" or "consistent"), as the answering stage made it;
    // each field appears only when its question was asked.
    void answer(const char* field, nlohmann::json value);
    // A file left complete: kind "wcnf", "opt" or "cnf".
    void file(const char* kind, const std::string& path);
    // A file recorded by file() that the run removed again (a result that
    // a later stage refused).
    void fileRemoved(const char* kind);
    // What an operator enumerated, under its field ("removed_sets").
    void enumerated(const char* field, long long count);

    // Writes the report with the exit status and its message; false, with
    // errno set, when the file could not be written.
    bool write(int status, const std::string& message);
    // The JSON text that write() writes, with the status and its message.
    std::string document(int status, const std::string& message);

    // The file the report goes to.
    const std::string& fileName() const { return path; }
    // How it is written, decided before the run writes anything; until then
    // it is decided when the report is written.
    void settle(const WriteTarget& decided) { target = decided; }

    // The count of models over D declared variables, M x 2^(D-N), in decimal.
    static std::string declaredCount(long long count, int shift);

    // A sorted vector written out in full has at most this many entries; a
    // longer one (huge source weights) is reported as null.
    static constexpr int64_t maxVectorLength = 1 << 20;
    // The (value, multiplicity) runs written out, or null when too long.
    static nlohmann::json expanded(const std::vector<std::pair<int64_t, int64_t>>& runs);

   private:
    struct Document;
    std::string path;
    WriteTarget target;
    std::unique_ptr<Document> doc;
};

}  // namespace Minisat

#endif
