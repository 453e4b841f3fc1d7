// The merge call: checks the options, writes an instance given as a value
// to the call's private folder, runs the core's merging with a report of
// its own kept as a value, and reads the optimum and the merged models
// back from that report.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/encoding/BeliefChange.h"
#include "core/encoding/MergingRemoved.h"
#include "core/encoding/Operators.h"
#include "core/merging/ChangeRun.h"
#include "core/merging/MergingRun.h"
#include "core/run/OutputFiles.h"
#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "core/solving/CallContainment.h"
#include "core/solving/EngineRun.h"
#include "lib/CallGuard.h"
#include "lib/RunQuestions.h"
#include "utils/Fatal.h"
#include "utils/Writer.h"
#include "vantrel/vantrel.h"

namespace vantrel {

// A private folder for the files of one call, removed with the last result
// that refers to it.
class Workspace {
   public:
    // mkdtemp creates the folder under a fresh name, so two calls at once do not share one. An
    // empty TMPDIR counts as unset: with TMPDIR=/var/tmp the pattern is /var/tmp/vantrel-XXXXXX,
    // otherwise /tmp/vantrel-XXXXXX.
    Workspace() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-XXXXXX";
        // mkdtemp writes the chosen characters over the six X's in place, so it needs a writable
        // buffer with its own terminating zero; the pattern stays unchanged for the error message.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (mkdtemp(buf.data()) == nullptr)
            throw IoError(Status::FileError, "ERROR! Could not create a temporary folder: " + pattern);
        path = buf.data();
    }
    ~Workspace() {
        // The overload with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Not copyable: the destructor of one copy would delete the folder while another still names
    // it. Sharing goes through a shared_ptr.
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    std::string path;
};

// Hands a Result what its report text does not hold. mergeInput calls it last; the shared
// workspace pointer then keeps the files behind cnf and input on disk as long as the Result needs
// them.
class ResultBuilder {
   public:
    static void attach(Result& r, std::string cnf, std::string input, std::shared_ptr<Workspace> workspace,
                       std::shared_ptr<RunQuestions> questions) {
        r.cnf = std::move(cnf);
        r.input = std::move(input);
        r.workspace = std::move(workspace);
        r.questions = std::move(questions);
    }
};

// Compares the text exactly, so "Hamming" does not match "hamming", and an empty word matches none
// of the lists used here.
static bool oneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// quota and owa: each with its aggregation only, required there, in its
// range; quota with the drastic distance only.  Their agreement with the
// total source weight is checked once the instance is read.
static void checkQuotaAndOwa(const Options& o, const Minisat::Operator& op) {
    using Minisat::optionOwa;
    using Minisat::optionQuota;
    // A quota of 0 and an empty owa list stand for "not given". The three arrays run in parallel:
    // index 0 is quota, index 1 is owa.
    const bool given[] = {o.quota != 0, !o.owa.empty()};
    const char* const names[] = {"quota", "owa"};
    const Minisat::OperatorOptionId ids[] = {optionQuota, optionOwa};
    for (int i = 0; i < 2; ++i) {
        if (given[i] && !op.takes(ids[i]))
            throw UsageError("c " + std::string(names[i]) + "= goes with aggregation='" + names[i] + "' only, not '" +
                             o.aggregation + "'");
        // The reverse case: the operator takes the option and the caller left it out. With
        // aggregation "quota", a quota of 0 therefore ends here and not at the range check below.
        if (!given[i] && op.takes(ids[i]))
            throw UsageError("c aggregation='" + o.aggregation + "' needs " + names[i] + "=");
    }
    const Minisat::OperatorOption& quota = Minisat::operatorOptions()[optionQuota];
    if (given[0] && (o.quota < quota.lowest || o.quota > quota.highest))
        throw UsageError(Minisat::optionValueRefusal(optionQuota, std::to_string(o.quota)));
    // The whole list is gathered before any refusal, so the message shows all weights as given,
    // for example 3,1,2, and not just the one out of range. An empty list leaves inRange true.
    std::string list;
    bool inRange = true;
    for (long long w : o.owa) {
        list += (list.empty() ? "" : ",") + std::to_string(w);
        const Minisat::OperatorOption& owa = Minisat::operatorOptions()[optionOwa];
        inRange = inRange && w >= owa.lowest && w <= owa.highest;
    }
    if (!inRange) throw UsageError(Minisat::optionValueRefusal(optionOwa, list));
    // A null onlyDistance means that the operator accepts each distance that checkOperatorOptions
    // lets through.
    if (op.onlyDistance != nullptr && o.distance != op.onlyDistance)
        throw UsageError("c aggregation='" + o.aggregation + "' takes distance='" + op.onlyDistance + "' only, not '" +
                         o.distance + "'");
}

// Declared ahead because checkOptions calls it before its definition.
static void checkOperatorOptions(const Options& o);

// The operator of the run: that of `aggregation`, or the one that
// aggregates a removed-set strategy's counts ("sum" for inclusion).
static std::string aggregationOf(const Options& o) {
    // An unknown strategy would fall back to the plain aggregation here; checkRemoved has refused
    // such a name before mergeInput asks.
    const Minisat::RemovedEntry* removed = o.removed.empty() ? nullptr : Minisat::findRemoved(o.removed);
    if (removed == nullptr) return o.aggregation;
    return removed->aggregation != nullptr ? removed->aggregation : "sum";
}

// Refuses the merging options that a revision or update cannot use; the first one set decides the
// message. Distance and aggregation are not looked at, since mergeInput puts "hamming" and "sum"
// in their place for a change.
static void checkChangeOptions(const Options& o, const Minisat::ChangeOperator& change) {
    const char* word = change.kind == Minisat::ChangeKind::Revision ? "revise" : "update";
    if (!o.within.empty()) throw UsageError(std::string("c The option within goes with merging, not with ") + word);
    if (!o.lexEncoding.empty())
        throw UsageError(std::string("c The option lexEncoding goes with merging, not with ") + word);
    if (o.quota != 0) throw UsageError(std::string("c The option quota goes with merging, not with ") + word);
    if (!o.owa.empty()) throw UsageError(std::string("c The option owa goes with merging, not with ") + word);
    if (!o.removed.empty()) throw UsageError(std::string("c The option removed goes with merging, not with ") + word);
}

// The name is looked up first, because the later checks dereference the entry found for it.
static void checkRemoved(const Options& o) {
    if (Minisat::findRemoved(o.removed) == nullptr)
        throw UsageError("c Unknown removed-set strategy: " + o.removed + " (" + Minisat::removedNames(nullptr) + ")");
    if (!o.within.empty()) throw UsageError("c -removed merges without -within");
    // Options has no mark for "power was given", so a value equal to the default passes as not
    // given.
    if (o.power != Minisat::operatorOptions()[Minisat::optionPower].byDefault)
        throw UsageError("c The option -power does not go with -removed " + o.removed);
    const Minisat::RemovedEntry& entry = *Minisat::findRemoved(o.removed);
    // A strategy without an aggregation has no operator, so op is null. The test below looks for
    // that before calling takes, and refuses any lexEncoding in that case.
    const Minisat::Operator* op = entry.aggregation != nullptr ? Minisat::findOperator(entry.aggregation) : nullptr;
    if (!o.lexEncoding.empty() && (op == nullptr || !op->takes(Minisat::optionLexEncoding)))
        throw UsageError("c The option -lex-encoding does not go with -removed " + o.removed);
    // A negative index means an unknown word. It must be refused here, because settingsOf stores
    // the index without looking at it.
    if (!o.lexEncoding.empty() && Minisat::optionWord(Minisat::optionLexEncoding, o.lexEncoding.c_str()) < 0)
        throw UsageError(Minisat::optionValueRefusal(Minisat::optionLexEncoding, o.lexEncoding));
    if (o.quota != 0) throw UsageError("c The option quota does not go with -removed " + o.removed);
    if (!o.owa.empty()) throw UsageError("c The option owa does not go with -removed " + o.removed);
}

// Throws a UsageError before any file is written. One of the three groups of checks runs: a change
// comes before a removed-set strategy, and a strategy before the plain operator. The format,
// timeout and models checks apply to all three.
static void checkOptions(const Options& o, const Minisat::ChangeOperator* change = nullptr) {
    if (o.enumerationLimit < 1)
        throw UsageError("c The enumeration limit must be at least 1, not " + std::to_string(o.enumerationLimit));
    if (change != nullptr) {
        checkChangeOptions(o, *change);
    } else if (!o.removed.empty()) {
        checkRemoved(o);
    } else {
        checkOperatorOptions(o);
    }
    // An empty format is allowed; it reaches inputFormatOf as a null pointer.
    if (!o.format.empty() && !oneOf(o.format, {"dimacs", "profile"}))
        throw UsageError("c Unknown input format: " + o.format + " (dimacs or profile)");
    // Zero is allowed and means no time limit: the listing's stop test ignores it and the report
    // does not record it.
    if (o.timeout < 0) throw UsageError("c The timeout must be at least 0 seconds, not " + std::to_string(o.timeout));
    if (o.models < -1) throw UsageError("c The models limit must be -1, 0 or more, not " + std::to_string(o.models));
}

static void checkOperatorOptions(const Options& o) {
    if (!oneOf(o.distance, {"hamming", "drastic"}))
        throw UsageError("c Unknown distance: " + o.distance + " (hamming or drastic)");
    // The remaining checks use the operator, so an unknown name has to be refused first.
    const Minisat::Operator* op = Minisat::findOperator(o.aggregation);
    if (op == nullptr)
        throw UsageError("c Unknown aggregation: " + o.aggregation + " (" + Minisat::operatorNameList() + ")");
    // Range and applicability are separate questions: an operator that takes a power has its value
    // checked here, while one that takes none is refused below for any value but the default.
    if (op->takes(Minisat::optionPower) && !Minisat::optionValueAllowed(Minisat::optionPower, o.power))
        throw UsageError(Minisat::optionValueRefusal(Minisat::optionPower, std::to_string(o.power)));
    if (o.power != Minisat::operatorOptions()[Minisat::optionPower].byDefault && !op->takes(Minisat::optionPower)) {
        // Lists the operators that take a power, each in quotes: the first without a comma, the
        // later ones after ", ".
        std::string takers;
        for (const Minisat::Operator& other : Minisat::operators())
            if (other.takes(Minisat::optionPower))
                takers += (takers.empty() ? "'" : ", '") + std::string(other.name) + "'";
        throw UsageError("c power=" + std::to_string(o.power) + " goes with aggregation=" + takers + " only, not '" +
                         o.aggregation + "'");
    }
    if (!o.lexEncoding.empty() && !op->takes(Minisat::optionLexEncoding))
        throw UsageError("c The option -lex-encoding goes with " +
                         Minisat::operatorsTaking(Minisat::optionLexEncoding, "-a ") + " only, not -a " +
                         o.aggregation);
    if (!o.lexEncoding.empty() && Minisat::optionWord(Minisat::optionLexEncoding, o.lexEncoding.c_str()) < 0)
        throw UsageError(Minisat::optionValueRefusal(Minisat::optionLexEncoding, o.lexEncoding));
    // Passes the operator by reference, which relies on the null check above.
    checkQuotaAndOwa(o, *op);
    if (!o.within.empty() && Minisat::findWithin(o.within) == nullptr)
        throw UsageError("c Unknown within-source aggregation: " + o.within + " (" + Minisat::withinNameList() + ")");
}

// The operator options that Options holds, the others at their defaults.
static Minisat::OperatorSettings settingsOf(const Options& o) {
    // Expects options that checkOptions has accepted. An empty lexEncoding leaves both its value
    // and its given flag as the settings' constructor set them.
    Minisat::OperatorSettings settings;
    settings.value[Minisat::optionPower] = o.power;
    if (!o.lexEncoding.empty()) {
        settings.value[Minisat::optionLexEncoding] =
            Minisat::optionWord(Minisat::optionLexEncoding, o.lexEncoding.c_str());
        settings.given[Minisat::optionLexEncoding] = true;
    }
    // The value is copied even when it is 0 or empty; the given flag tells a missing quota or owa
    // from one that was set.
    settings.given[Minisat::optionQuota] = o.quota != 0;
    settings.value[Minisat::optionQuota] = o.quota;
    settings.given[Minisat::optionOwa] = !o.owa.empty();
    settings.list[Minisat::optionOwa] = o.owa;
    return settings;
}

// The report's options, as the command line records them.
static void recordOptions(Minisat::Report& r, const Options& o, const std::string& outputBase,
                          const Minisat::ChangeOperator* change) {
    // Records one of three forms of the run: the change with its operator, the removed-set
    // strategy, or the distance with the operator and its settings. The operator lookup is
    // dereferenced without a test, so the options must have been checked before.
    r.option("output", outputBase);
    if (change != nullptr) {
        r.option(change->kind == Minisat::ChangeKind::Revision ? "revise" : "update", std::string(change->name));
    } else if (!o.removed.empty()) {
        r.option("removed", o.removed);
    } else {
        r.option("distance", o.distance);
        Minisat::recordOperator(r, *Minisat::findOperator(o.aggregation), settingsOf(o));
    }
    if (!o.within.empty()) r.option("within", o.within);
    // A solver is named when the run may use one: not for a problem-only run, nor for a change
    // that does not merge as a sum. An empty name is recorded as the built-in engine's.
    if (!o.problemOnly && (change == nullptr || change->mergesAsSum))
        r.option("solver", o.solver.empty() ? std::string(Minisat::engineName) : o.solver);
    // -1 stands for "not set" and is left out, while 0 is a value of its own and is recorded.
    if (o.models >= 0) r.option("models", (long long)o.models);
    if (o.timeout > 0) r.option("timeout", (long long)o.timeout);
    r.option("show", o.show);
    r.option("verbose", false);
    if (!o.format.empty()) r.option("format", o.format);
    if (o.enumerationLimit != 100000) r.option("enumeration_limit", o.enumerationLimit);
}

// Brings the report's numbers to one shape: 5 becomes {5}, [3,1] becomes {3,1}, and null gives an
// empty list.
static std::vector<long long> values(const nlohmann::json& j) {
    std::vector<long long> v;
    if (j.is_number()) v.push_back(j.get<long long>());
    if (j.is_array())
        for (const auto& x : j) v.push_back(x.get<long long>());
    return v;
}

static Result resultOf(const std::string& reportText) {
    Result r;
    r.report = reportText;
    // The document is const, so operator[] cannot add a missing key and requires it to be there.
    // The source names are tested with contains first, as they may be absent. Text that is not
    // JSON makes parse throw.
    const nlohmann::json doc = nlohmann::json::parse(reportText);
    // A null optimum gives hasOptimum false and an empty list. Callers need the flag to tell this
    // from an optimum with values.
    r.hasOptimum = !doc["optimum"].is_null();
    r.optimum = values(doc["optimum"]);
    const nlohmann::json& in = doc["instance"];
    if (in.contains("source_names") && in["source_names"].is_array())
        r.sourceNames = in["source_names"].get<std::vector<std::string>>();
    // The type is tested first, because get<bool> throws on null; anything but a true boolean
    // counts as incomplete.
    r.modelsComplete = doc["model_count_complete"].is_boolean() && doc["model_count_complete"].get<bool>();
    if (doc["models"].is_array()) {
        for (const auto& m : doc["models"]) {
            Model model;
            model.literals = m["literals"].get<std::vector<int>>();
            if (m["names"].is_array()) {
                model.names = m["names"].get<std::vector<std::string>>();
            } else {
                // Without names in the report, a literal's number serves as its name: -3 becomes
                // "-3" and 3 becomes "3", so names and literals keep the same length and order.
                for (int l : model.literals) model.names.push_back((l < 0 ? "-" : "") + std::to_string(l < 0 ? -l : l));
            }
            model.distances = values(m["distances"]);
            model.aggregate = values(m["aggregate"]);
            r.models.push_back(std::move(model));
        }
    }
    return r;
}

// The change of the one source by the integrity constraint (not dalal,
// which merges).
static void runChangeOf(const std::string& input, const Options& options, const Minisat::ChangeOperator& change,
                        const std::string& outputBase, Minisat::Report& report,
                        std::shared_ptr<RunQuestions>& questions) {
    // Runs within mergeInput's guarded call, which has already cleared the old output files and
    // made the report. The outcome comes back through that report and, if asked for, through
    // questions.
    Minisat::ChangeRequest request;
    request.input = input;
    request.format = Minisat::inputFormatOf(input.c_str(), options.format.empty() ? nullptr : options.format.c_str());
    request.outputBase = outputBase;
    request.op = &change;
    request.options.models = options.models;
    request.options.show = options.show;
    request.options.timeout = options.timeout;
    request.options.enumerationLimit = options.enumerationLimit;
    request.options.report = &report;
    request.startTime = Minisat::processUserTime();
    const std::string cnf = Minisat::OutputNames(outputBase).cnf;
    // questions refers to the caller's pointer, so the object made here outlives this function;
    // cnf is copied into the callback.
    if (options.questions)
        request.afterChange = [&questions, cnf](const Minisat::QuestionScope& scope, const Minisat::ChangeOperator& op,
                                                const Minisat::ChangeInput& in, const Minisat::ChangeOutcome& out) {
            questions = std::make_shared<RunQuestions>(scope, cnf, op, in, out);
        };
    Minisat::runChange(request);
}

// `change`: the revision or update of the one source (null: merging).
static Result mergeInput(const std::string& input, const Options& options, std::shared_ptr<Workspace> workspace,
                         const Minisat::ChangeOperator* change = nullptr) {
    // Checks the options, runs the merging or change inside guardedCall, and builds the Result
    // from the report text alone. The caller may pass a workspace that already holds the input.
    checkOptions(options, change);
    // A folder is made when the results have no other place to go. With an output given and no
    // workspace passed, the pointer stays null and the Result holds none.
    if (workspace == nullptr && options.output.empty()) workspace = std::make_shared<Workspace>();
    // An empty output implies a workspace, by the line above, so the dereference holds. For an
    // instance with an output given, the folder holds just the instance and the results go to the
    // output.
    const std::string outputBase = options.output.empty() ? workspace->path + "/merged" : options.output;
    std::string reportText;
    std::shared_ptr<RunQuestions> questions;
    // Declared outside the guarded call because the failure callback also needs them: it ends the
    // containment and reads the report as far as it got.
    std::unique_ptr<Minisat::CallContainment> containment;
    std::unique_ptr<Minisat::Report> report;
    guardedCall(
        options.progress, options.warnings,
        [&] {
            containment.reset(new Minisat::CallContainment());
            // The folder is registered for the duration of the run; each way out below forgets it
            // again, since from then on the Workspace object alone removes it.
            if (workspace != nullptr) Minisat::recordTemporaryFolder(workspace->path);
            report.reset(new Minisat::Report(""));
            recordOptions(*report, options, outputBase, change);
            const Minisat::OutputNames names(outputBase);
            // Must come before the removal below: if the input were itself one of the output
            // names, say the .cnf of the same base, removing stale files would delete the instance
            // before it is read.
            Minisat::refuseInputAsOutput(input.c_str(), {names.wcnf, names.opt, names.cnf});
            // Files left by an earlier run under the same base go first, so that they cannot be
            // taken for results of this one.
            for (const std::string* stale : {&names.cnf, &names.opt, &names.wcnf}) Minisat::removeStaleFile(*stale);
            // A change that is not computed as a sum merging takes its own path. The return leaves
            // just this lambda; the Result is still built after guardedCall.
            if (change != nullptr && !change->mergesAsSum) {
                runChangeOf(input, options, *change, outputBase, *report, questions);
                containment.reset();
                Minisat::forgetTemporaryFolder();
                reportText = report->document(0, "");
                return;
            }
            Minisat::MergingRequest request;
            request.input = input;
            request.format =
                Minisat::inputFormatOf(input.c_str(), options.format.empty() ? nullptr : options.format.c_str());
            request.within = options.within;
            request.removed = options.removed;
            request.outputBase = outputBase;
            // A change that merges as a sum fixes both distance and aggregation, whatever the
            // options say. Otherwise aggregationOf chooses, so that a removed-set strategy brings
            // its own.
            request.distance = change != nullptr ? "hamming" : options.distance;
            request.aggregation = change != nullptr ? "sum" : aggregationOf(options);
            request.change = change;
            request.settings = settingsOf(options);
            // A problem-only run leaves the solver unset. The engine flag below is true just when
            // a solver is wanted and none is named, which is when the name here is the engine's
            // own.
            if (!options.problemOnly) request.solver = options.solver.empty() ? Minisat::engineName : options.solver;
            request.options.engine = !options.problemOnly && options.solver.empty();
            request.options.models = options.models;
            request.options.show = options.show;
            request.options.timeout = options.timeout;
            request.options.enumerationLimit = options.enumerationLimit;
            request.options.report = report.get();
            request.startTime = Minisat::processUserTime();
            // The listing ends at an interrupt, and after the timeout as a
            // solver run would (counted from its first model).
            std::chrono::steady_clock::time_point listingEnd{};
            // The deadline is set at the first call, not when the request is built. With a timeout
            // of 10 and a first call at second 100, listingEnd becomes 110: a call at 109 goes on,
            // one at 110 stops. The interrupt is tested first, so it works without a timeout too.
            request.stopListing = [&listingEnd, timeout = options.timeout] {
                if (Minisat::CallContainment::interrupted()) return true;
                if (timeout <= 0) return false;
                const auto now = std::chrono::steady_clock::now();
                // A default time point marks "not started yet", so the deadline is set once and
                // later calls do not push it back.
                if (listingEnd == std::chrono::steady_clock::time_point{})
                    listingEnd = now + std::chrono::seconds(timeout);
                return now >= listingEnd;
            };
            // The callback captures by reference; names, options and questions all live until
            // runMerging has returned.
            if (options.questions)
                request.afterRun = [&](const Minisat::QuestionScope& scope, const Minisat::MergingOperator& frame) {
                    questions = std::make_shared<RunQuestions>(scope, frame, names.cnf, !options.problemOnly);
                };
            // A change computed as a merging sets both callbacks. They assign the same pointer, so
            // the questions of whichever is called last remain.
            if (options.questions && change != nullptr)
                request.afterChange = [&questions, cnf = names.cnf](
                                          const Minisat::QuestionScope& scope, const Minisat::ChangeOperator& op,
                                          const Minisat::ChangeInput& in, const Minisat::ChangeOutcome& out) {
                    questions = std::make_shared<RunQuestions>(scope, cnf, op, in, out);
                };
            Minisat::runMerging(request);
            // The containment ends before the report is turned into text, the same order as on the
            // change path and after a failure.
            containment.reset();
            Minisat::forgetTemporaryFolder();
            reportText = report->document(0, "");
        },
        [] { return Minisat::CallContainment::interrupted(); },
        [&](int status, const std::string& message) {
            // The failure may come before the containment or the report exists, or after the
            // containment has ended. Resetting an empty pointer does nothing, and a missing report
            // gives an empty text.
            containment.reset();
            Minisat::forgetTemporaryFolder();
            return report != nullptr ? report->document(status, message) : std::string();
        });
    Result r = resultOf(reportText);
    // Set for mergings alone. A removed-set strategy is judged by the operator that aggregates its
    // counts, and one without an aggregation as "sum".
    r.sortedAggregate = change == nullptr && Minisat::findOperator(aggregationOf(options))->sorted();
    const nlohmann::json doc = nlohmann::json::parse(reportText);
    // A null entry for the CNF, as when the run wrote none, becomes an empty path, which writeCnf
    // later refuses.
    ResultBuilder::attach(r, doc["files"]["cnf"].is_string() ? doc["files"]["cnf"].get<std::string>() : "", input,
                          workspace, questions);
    return r;
}

// No workspace is passed: the input is the caller's own file, and mergeInput makes a folder just
// if the results need one.
Result merge(const std::string& path, const Options& options) { return mergeInput(path, options, nullptr); }

// The instance written to a private folder, then merged or changed.
static Result fromInstance(const Instance& instance, const Options& options, const Minisat::ChangeOperator* change) {
    // Checked here as well as in mergeInput, so that wrong options are refused before a folder is
    // made and the instance written.
    checkOptions(options, change);
    auto workspace = std::make_shared<Workspace>();
    const std::string input = workspace->path + "/instance.cnf";
    {
        // The inner block ends the stream's life, so the file is closed before mergeInput has it
        // read.
        std::ofstream out(input);
        out << instance.toDimacs();
        if (!out) throw IoError(Status::FileError, "ERROR! Could not write file: " + input);
    }
    Result r = mergeInput(input, options, workspace, change);
    // The names come from the instance itself, in its order, and replace what the report gave;
    // without the clear they would be appended to those.
    r.sourceNames.clear();
    for (const Source& s : instance.sources) r.sourceNames.push_back(s.name);
    return r;
}

Result merge(const Instance& instance, const Options& options) { return fromInstance(instance, options, nullptr); }

// Turns an operator name into its entry or throws a UsageError that lists the names of that kind.
// A name known for revision alone is therefore unknown for update.
static const Minisat::ChangeOperator& changeOperator(Minisat::ChangeKind kind, const std::string& op) {
    const Minisat::ChangeOperator* found = Minisat::findChangeOperator(kind, op);
    if (found == nullptr)
        throw UsageError(std::string("c Unknown ") + (kind == Minisat::ChangeKind::Revision ? "revision" : "update") +
                         " operator: " + op + " (" + Minisat::changeOperatorNames(kind, nullptr) + ")");
    return *found;
}

// The operator is looked up while the arguments are evaluated, so an unknown name is refused
// before the options are checked or a folder is made.
Result revise(const std::string& path, const std::string& op, const Options& options) {
    return mergeInput(path, options, nullptr, &changeOperator(Minisat::ChangeKind::Revision, op));
}
Result revise(const Instance& instance, const std::string& op, const Options& options) {
    return fromInstance(instance, options, &changeOperator(Minisat::ChangeKind::Revision, op));
}
Result update(const std::string& path, const std::string& op, const Options& options) {
    return mergeInput(path, options, nullptr, &changeOperator(Minisat::ChangeKind::Update, op));
}
Result update(const Instance& instance, const std::string& op, const Options& options) {
    return fromInstance(instance, options, &changeOperator(Minisat::ChangeKind::Update, op));
}

// Copies the CNF the run left on disk, so it works as long as that file exists; for a run without
// an output, the workspace held by this Result keeps it.
void Result::writeCnf(const std::string& path) const {
    if (cnf.empty()) throw IoError(Status::FileError, "ERROR! The run wrote no result CNF");
    guardedCall(nullptr, nullptr, [&] {
        // The target may not be the instance the run read, which the copy would overwrite.
        Minisat::refuseInputAsOutput(input.c_str(), {path});
        const int from = ::open(cnf.c_str(), O_RDONLY | O_CLOEXEC);
        if (from < 0)
            Minisat::fatal(stderr, Minisat::ExitStatus::FileError, "ERROR! Could not open file: %s (%s)\n", cnf.c_str(),
                           strerror(errno));
        // A file-size limit fails the write instead of ending the caller.
        struct sigaction ignore = {}, caller;
        // With SIGXFSZ ignored, a write over the limit returns an error, which reaches the caller
        // as a failed write. The setting holds for the whole process, so the caller's own is kept
        // and put back below.
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &caller);
        // Copies in blocks of 65536 bytes. If each read fills its block, a file of 150000 bytes
        // takes reads of 65536, 65536 and 18928, then one of 0 that ends the loop with true. The
        // lambda reports success or failure and does not throw by itself.
        const bool written = Minisat::writeWhole(Minisat::writeTargetOf(path), [from](int to) {
            std::vector<char> buffer(1 << 16);
            for (;;) {
                const ssize_t n = ::read(from, buffer.data(), buffer.size());
                // A read interrupted by a signal is tried again; any other negative result is a
                // failure, and 0 is the end of the file.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return n == 0;
                if (!Minisat::writeAll(to, buffer.data(), (size_t)n)) return false;
            }
        });
        // Saved at once, because sigaction and close may change errno before the message is made.
        const int err = errno;
        // Restored before the result is looked at, so success and failure both give the caller's
        // handling back.
        sigaction(SIGXFSZ, &caller, nullptr);
        ::close(from);
        if (!written)
            Minisat::fatal(stderr, Minisat::ExitStatus::FileError, "ERROR! Could not write file: %s (%s)\n",
                           path.c_str(), strerror(err));
    });
}

const char* version() { return VANTREL_VERSION; }

}  // namespace vantrel
