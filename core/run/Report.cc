// The JSON report: a nlohmann::json document with every field present from
// the start (null until recorded), written by the exit hook or read as a
// value.
#include "core/run/Report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

using nlohmann::json;

// Holds the whole report as one JSON tree. The recording methods assign into it in place, and
// document turns it into text, so a run that stops early still yields the fields recorded so far.
struct Report::Document {
    json root;
};

// Keeps the most recent maxCosts values: once full, the oldest is dropped before the new one is
// appended, and costsCut records that the list no longer starts at the first cost.
void SolverRunRecord::addCost(int64_t cost) {
    if (costs.size() == maxCosts) {
        costs.erase(costs.begin());
        costsCut = true;
    }
    costs.push_back(cost);
}

Report::Report(std::string p) : path(std::move(p)), doc(new Document) {
    // Only the path is set here. A target still Undecided is resolved inside writeWhole, from what
    // stands under the name when the report is written.
    target.path = path;
    json& r = doc->root;
    r = json::object();
    r["version"] = VANTREL_VERSION;
    r["status"] = nullptr;
    r["message"] = nullptr;
    r["instance"] = {{"file", nullptr},           {"variables", nullptr},        {"declared_variables", nullptr},
                     {"sources", nullptr},        {"clauses", nullptr},          {"integrity_clauses", nullptr},
                     {"source_weights", nullptr}, {"variable_weights", nullptr}, {"names", json::object()}};
    r["options"] = {{"distance", nullptr}, {"aggregation", nullptr}, {"power", nullptr},
                    {"solver", nullptr},   {"models", nullptr},      {"timeout", nullptr},
                    {"show", false},       {"verbose", false},       {"output", nullptr}};
    r["stages"] = json::array();
    r["solver_runs"] = json::array();
    r["optimum"] = nullptr;
    r["timed_out"] = false;
    r["models"] = nullptr;
    r["model_count"] = nullptr;
    r["model_count_complete"] = false;
    r["model_count_declared"] = nullptr;
    r["result"] = nullptr;
    r["files"] = {{"wcnf", nullptr}, {"opt", nullptr}, {"cnf", nullptr}};
}

// Defaulted here, where Document is a complete type, so that destroying doc can see what it
// destroys.
Report::~Report() = default;

// The exit hook: the report is written once, on the way out.  On success a
// report that cannot be written fails the run (status 1); on a failure the
// status stays that of the failure and one more line says so.
static void writeOnExit(void* context, int status, const char* message) {
    Report* r = static_cast<Report*>(context);
    if (r->write(status, message)) return;
    // Read straight after the failed write, before another library call can change errno.
    const char* why = strerror(errno);
    const char* name = r->fileName().c_str();
    if (status == 0) fatal(stderr, ExitStatus::FileError, "c ERROR! Could not write the report %s: %s\n", name, why);
    // Flushed first so that progress lines already printed come before this error when both
    // streams share a terminal or file.
    fflush(progressStream());
    fprintf(stderr, "c ERROR! Could not write the report %s: %s\n", name, why);
}

// The hook keeps the bare pointer to this object, so the report must outlive the exit or call
// withdrawFromExit before it is destroyed.
void Report::writeAtExit() { setExitHook(writeOnExit, this); }

void Report::withdrawFromExit() { setExitHook(nullptr, nullptr); }

void Report::option(const char* key, const std::string& value) { doc->root["options"][key] = value; }
void Report::option(const char* key, long long value) { doc->root["options"][key] = value; }
void Report::option(const char* key, bool value) { doc->root["options"][key] = value; }
void Report::option(const char* key, std::nullptr_t) { doc->root["options"][key] = nullptr; }
void Report::option(const char* key, const std::vector<long long>& values) { doc->root["options"][key] = values; }
// Makes the field present as null, which separates a question asked but not yet answered from one
// never asked. Calling it after the answer would erase that answer.
void Report::asked(const char* field) { doc->root[field] = nullptr; }

void Report::instance(const std::string& file, const std::vector<ClauseSet>& sources,
                      const std::vector<int>& weightSource, const std::vector<int>& weightVariable,
                      int declaredVariables, const std::vector<std::pair<int, std::string>>& names) {
    json& in = doc->root["instance"];
    // Entry 0 of the weights belongs to no variable, so a vector of 4 entries means N = 3. An
    // empty vector is tested first, as its size minus one would wrap around.
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    size_t clauses = 0;
    for (const ClauseSet& db : sources) clauses += db.size();
    in["file"] = file;
    in["variables"] = N;
    in["declared_variables"] = declaredVariables;
    in["sources"] = sources.empty() ? 0 : (int)sources.size() - 1;
    // This total includes the integrity constraint in entry 0, while the count of sources leaves
    // that entry out.
    in["clauses"] = clauses;
    in["integrity_clauses"] = sources.empty() ? 0 : sources[0].size();
    in["source_weights"] = json::array();
    for (size_t k = 1; k < weightSource.size(); ++k) in["source_weights"].push_back(weightSource[k]);
    in["variable_weights"] = json::array();
    for (int v = 1; v <= N; ++v) in["variable_weights"].push_back(weightVariable[(size_t)v]);
    in["names"] = json::object();
    for (const auto& [v, name] : names) in["names"][std::to_string(v)] = name;
}

// Corrects what instance recorded, so it must be called after it: instance would set the variable
// count and the weights back to include the auxiliaries.
void Report::profile(int atoms, int auxiliaries, const std::vector<std::string>& sourceNames) {
    json& in = doc->root["instance"];
    in["format"] = "profile";
    in["variables"] = atoms;
    in["declared_variables"] = atoms;
    json& weights = in["variable_weights"];
    // Auxiliaries are numbered after the atoms, so cutting the tail removes exactly their weights:
    // with 3 atoms and 2 auxiliaries, five weights become the first three. The array test covers
    // the null that stands before instance has run.
    if (weights.is_array() && (int)weights.size() > atoms) weights.erase(weights.begin() + atoms, weights.end());
    in["auxiliary_variables"] = auxiliaries;
    in["source_names"] = nullptr;
    if (sourceNames.empty()) return;
    in["source_names"] = json::array();
    // A source without a name is listed under its number, counted from 1: "alice" followed by an
    // empty name gives "alice" and "2". When no source is named at all, the field stays null.
    for (size_t k = 0; k < sourceNames.size(); ++k)
        in["source_names"].push_back(sourceNames[k].empty() ? std::to_string(k + 1) : sourceNames[k]);
}

void Report::stage(const char* name, int variables, size_t clauses, double seconds) {
    doc->root["stages"].push_back(
        {{"name", name}, {"variables", variables}, {"clauses", clauses}, {"seconds", seconds}});
}

void Report::solverRun(const SolverRunRecord& run) {
    // Fields that may have no value start as null and are filled below only if the record has
    // them. A negative exit code, a signal of 0 and an empty status line each mean none.
    json j = {{"solver", run.solver},   {"problem", run.problem}, {"seconds", run.seconds}, {"costs", run.costs},
              {"status_line", nullptr}, {"exit", nullptr},        {"signal", nullptr},      {"verdict", run.verdict},
              {"optimum", nullptr},     {"best_cost", nullptr},   {"lower_bound", nullptr}};
    if (!run.statusLine.empty()) j["status_line"] = run.statusLine;
    if (run.exitCode >= 0) j["exit"] = run.exitCode;
    if (run.signal != 0) j["signal"] = run.signal;
    if (run.hasOptimum) j["optimum"] = run.optimum;
    if (run.hasBestCost) j["best_cost"] = run.bestCost;
    if (run.hasLowerBound) j["lower_bound"] = run.lowerBound;
    doc->root["solver_runs"].push_back(std::move(j));
}

void Report::optimum(int64_t value) { doc->root["optimum"] = value; }

json Report::expanded(const std::vector<std::pair<int64_t, int64_t>>& runs) {
    int64_t length = 0;
    for (const auto& run : runs) {
        // Compares with the room left instead of adding first, so a huge run length cannot
        // overflow the sum. All lengths are checked before the array is built, and a vector that
        // is too long becomes null rather than a shortened one.
        if (run.second > maxVectorLength - length) return nullptr;
        length += run.second;
    }
    json v = json::array();
    // The runs (5,2) and (0,3) become [5,5,0,0,0]; no runs at all give an empty array, not null.
    for (const auto& [value, times] : runs)
        for (int64_t i = 0; i < times; ++i) v.push_back(value);
    return v;
}

void Report::optimumVector(const std::vector<std::pair<int64_t, int64_t>>& runs) {
    doc->root["optimum"] = expanded(runs);
}

void Report::timedOut() { doc->root["timed_out"] = true; }

// Turns null into an empty array, so a listing that found no model differs from one that never
// started. A second call discards the models gathered so far.
void Report::startModels() { doc->root["models"] = json::array(); }

void Report::listingAsked() { doc->root["listing_seconds"] = nullptr; }
void Report::listingTime(double seconds) { doc->root["listing_seconds"] = seconds; }

void Report::model(json value) { doc->root["models"].push_back(std::move(value)); }

// Computes count times 2^shift exactly, as text, since the product can exceed 64 bits. For 3 and
// 31, the step of 29 leaves limbs 610612736 and 1, the step of 2 leaves 442450944 and 6, and the
// result is "6442450944".
std::string Report::declaredCount(long long count, int shift) {
    // Decimal digits, least significant first, in limbs of 10^9; doubled
    // 29 bits at a time.
    std::vector<uint64_t> limbs;
    for (unsigned long long c = (unsigned long long)count; c > 0; c /= 1000000000ULL)
        limbs.push_back(c % 1000000000ULL);
    if (limbs.empty()) return "0";
    for (int left = shift; left > 0;) {
        int step = std::min(left, 29);
        left -= step;
        uint64_t carry = 0;
        for (uint64_t& limb : limbs) {
            // A limb is below 2^30, so shifted by at most 29 bits it stays below 2^59, and adding
            // the carry cannot overflow 64 bits.
            uint64_t x = (limb << step) + carry;
            limb = x % 1000000000ULL;
            carry = x / 1000000000ULL;
        }
        while (carry > 0) {
            limbs.push_back(carry % 1000000000ULL);
            carry /= 1000000000ULL;
        }
    }
    // The top limb is printed without padding and is never zero. Lower limbs need all nine digits:
    // a limb of 5 must appear as 000000005, or the number would lose places.
    std::string s = std::to_string(limbs.back());
    char part[16];
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        snprintf(part, sizeof part, "%09llu", (unsigned long long)limbs[i]);
        s += part;
    }
    return s;
}

void Report::modelCount(long long count, bool complete, int N, int declaredVariables) {
    json& r = doc->root;
    r["model_count"] = count;
    r["model_count_complete"] = complete;
    r["model_count_declared"] = nullptr;
    // Each declared variable beyond N is unconstrained and doubles the count: 2 models with N = 3
    // and 5 declared variables give "8". Without such variables the field stays null.
    if (declaredVariables > N) r["model_count_declared"] = declaredCount(count, declaredVariables - N);
}

void Report::result(int variables, size_t clauses) {
    doc->root["result"] = {{"variables", variables}, {"clauses", clauses}};
}

void Report::answer(const char* field, json value) { doc->root[field] = std::move(value); }

void Report::file(const char* kind, const std::string& p) { doc->root["files"][kind] = p; }

void Report::fileRemoved(const char* kind) {
    json& files = doc->root["files"];
    // Removes the key itself, unlike the null of a file not recorded. Erasing a key that is absent
    // does nothing, but erasing by key from a value that is no object would throw, hence the test.
    if (files.is_object()) files.erase(kind);
}

void Report::enumerated(const char* field, long long count) { doc->root[field] = count; }

// Status and message are stored in the tree on each call, so the document can be produced several
// times and carries the latest pair.
std::string Report::document(int status, const std::string& message) {
    json& r = doc->root;
    r["status"] = status;
    r["message"] = message;
    // Invalid UTF-8 (a file name, a solver's status line) is replaced, not
    // refused: the report is still written.
    return r.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// The complete text exists before the target is opened. On failure errno still holds the reason,
// which writeOnExit prints.
bool Report::write(int status, const std::string& message) { return writeWhole(target, document(status, message)); }

}  // namespace Minisat
