// The solver exchange of the aggregators.
//
// The solver sees a weighted partial MaxSAT problem in which every clause the
// encoders built is hard (weighted by the top weight, which exceeds the sum
// of all soft weights) and every soft clause is a unit clause whose weight is
// paid when its literal is false.  The optimal cost comes back as the value
// of the solver's last line "o COST"; the lines' second fields (the last
// 10 000 of them) are kept in the .opt file next to the problem.
#include "core/encoding/Agregator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/run/OutputFiles.h"
#include "core/run/Report.h"
#include "core/solving/CallContainment.h"
#include "core/solving/Consistency.h"
#include "core/solving/EngineRun.h"
#include "core/solving/SolverLowerBound.h"
#include "core/solving/SolverOutput.h"
#include "core/solving/SolverProcess.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"
#include "utils/Writer.h"

namespace Minisat {

// A line of explanation on standard error, before the final message.
static void explain(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void explain(const char* fmt, ...) {
    fflush(progressStream());
    va_list args;
    va_start(args, fmt);
    vfprintf(warningStream(), fmt, args);
    va_end(args);
}

// What the solver wrote on its standard error, kept back while it ran: its
// last lines (at most 10), each "c solver stderr: LINE", control bytes as \xNN.
static void explainSolverErrors(const std::string& errors) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < errors.size();) {
        size_t nl = errors.find('\n', at);
        if (nl == std::string::npos) nl = errors.size();
        lines.push_back(errors.substr(at, nl - at));
        at = nl + 1;
    }
    std::string text;
    for (size_t k = lines.size() > 10 ? lines.size() - 10 : 0; k < lines.size(); ++k) {
        text += "c solver stderr: ";
        for (unsigned char c : lines[k]) {
            if (c == '\t' || (c >= 0x20 && c != 0x7f)) {
                text += (char)c;
            } else {
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02x", c);
                text += hex;
            }
        }
        text += '\n';
    }
    if (!text.empty()) explain("%s", text.c_str());
}

void Agregator::printWcnfFormula(const std::string& fileName, int headerVars, const std::vector<int>& softClauses,
                                 const std::vector<Weight>& weightSoftClauses, const ClauseSet& hard,
                                 WcnfTrace* trace) const {
    writer.writeWcnf(fileName, headerVars, softClauses, weightSoftClauses, hard, trace);
    if (Report* r = runOptions.report) r->file("wcnf", fileName);
}

void Agregator::printCnfFormula(const std::string& fileName, int headerVars, const ClauseSet& hard) const {
    writer.writeCnf(fileName, headerVars, hard);
    if (Report* r = runOptions.report) {
        r->file("cnf", fileName);
        r->result(headerVars, hard.size());
    }
}

// The solver run as the JSON report keeps it, from the filtered output, the
// lower bounds seen and the way the run ended.
static SolverRunRecord runRecord(const char* solver, const std::string& wcnf, double seconds,
                                 const SolverOutputFilter& out, const LowerBoundScanner& bounds, const SolverExit& run,
                                 const OptimVerdict* verdict, SolverRunRecord record) {
    record.solver = solver;
    record.problem = wcnf;
    record.seconds = seconds;
    record.statusLine = out.status();
    record.signal = run.kind == SolverExit::Kind::Ran ? run.killedBy : 0;
    if (run.kind == SolverExit::Kind::Ran && run.killedBy == 0) record.exitCode = run.exitStatus;
    record.hasBestCost = out.hasCost();
    record.bestCost = out.cost();
    record.hasLowerBound = bounds.found();
    record.lowerBound = bounds.bound();
    if (run.kind == SolverExit::Kind::TimedOut)
        record.verdict = "timeout";
    else if (verdict != nullptr && verdict->found)
        record.verdict = "optimum";
    else if (verdict != nullptr && out.status() == "s UNSATISFIABLE")
        record.verdict = "unsatisfiable";
    else
        record.verdict = "failed";
    if (verdict != nullptr && verdict->found) {
        record.hasOptimum = true;
        record.optimum = verdict->optimum;
    }
    return record;
}

void Agregator::refuseInconsistentInstance() const {
    if (parts != nullptr) refuseInconsistentPart(*parts, sourceNames, checkedParts);
}

void Agregator::refuseFalseOptimum(const ClauseSet& result, const std::string& claim) const {
    if (parts == nullptr) return;
    Stopwatch clock;
    const bool shown = !solverModel.empty() && extendsToModel(result, solverModel);
    const bool found = shown || hasModel(result);
    if (found && runOptions.verbose) reportOptimumCheck(shown, clock.seconds());
    if (found) return;
    refuseInconsistentInstance();
    fatal(stderr, ExitStatus::BadInput,
          "c ERROR! The solver claimed %s, which cannot be true: the result CNF has no model\n", claim.c_str());
}

void Agregator::writeOptimisedResult(const char* outputBase, int headerVars, const ClauseSet& clauses,
                                     Weight opt) const {
    refuseFalseOptimum(clauses, "the optimum " + std::to_string((long long)opt));
    printCnfFormula(OutputNames(outputBase).cnf, headerVars, clauses);
}

Weight Agregator::computeOptim(const char* solver, const std::string& outputBase, const std::vector<int>& softClauses) {
    const OutputNames names(outputBase);
    const std::string& wcnf = names.wcnf;
    const std::string& opt = names.opt;
    const std::string command = std::string(solver) + " " + wcnf;
    Report* report = runOptions.report;

    // The result file is created before the solver starts, so that a file
    // that cannot be written is known at once; the costs of an earlier
    // problem do not stand beside this one: the result file comes back,
    // whole, only when this run has ended.
    WholeFile file;
    if (!file.open(opt)) {
        explain("c Could not create %s: %s\n", opt.c_str(), strerror(errno));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    struct stat st;
    if (!file.direct && lstat(opt.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(opt.c_str());
    SolverOutputFilter out;
    out.watch(softClauses);
    out.keepModel(modelVars);
    solverModel.clear();
    SolverRunRecord record;
    LowerBoundScanner bounds;
    const bool verbose = runOptions.verbose;
    if (verbose || report != nullptr)
        out.onCost([verbose, &record](int64_t cost) {
            if (verbose) reportSolverCost((long long)cost);
            record.addCost(cost);
        });
    // The lower bound: for the report, and for the line of a run stopped at
    // its time limit.
    if (report != nullptr || runOptions.timeout > 0)
        out.onChunk([&bounds](const char* data, size_t n) { bounds.feed(data, n); });
    CostRing costs;
    Stopwatch clock;
    // The solver's standard error passes through with -verbose 1; else it
    // is kept back and shown only when the run fails.
    SolverExit run = heldProblem != nullptr
                         ? runEngineOn(*heldProblem->engine, softClauses, *heldProblem->weights, modelVars, out, costs,
                                       runOptions.timeout, CallContainment::interrupted)
                     : runOptions.engine ? runEngine(wcnf, out, costs, runOptions.timeout, CallContainment::interrupted)
                                         : runSolver(solver, wcnf, out, costs, runOptions.timeout, !verbose);
    const double seconds = clock.seconds();
    bounds.finish();
    if (verbose) reportSolverRun(++nbSolverRuns, seconds);
    OptimVerdict verdict;
    if (run.kind == SolverExit::Kind::Ran)
        verdict = judgeSolverRun(out, run.killedBy, !softClauses.empty(), run.exitStatus);
    if (report != nullptr) {
        report->solverRun(runRecord(solver, wcnf, seconds, out, bounds, run,
                                    run.kind == SolverExit::Kind::Ran ? &verdict : nullptr, std::move(record)));
        if (run.kind == SolverExit::Kind::TimedOut) report->timedOut();
    }

    if (run.kind == SolverExit::Kind::TimedOut) {
        const std::string best = out.hasCost() ? std::to_string((long long)out.cost()) : "none";
        const std::string lower = bounds.found() ? std::to_string((long long)bounds.bound()) : "none";
        explain("c best cost found: %s, lower bound: %s\n", best.c_str(), lower.c_str());
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c The solver ran out of its %d s: stopped\n", runOptions.timeout);
    }
    if (run.kind == SolverExit::Kind::Failed) {
        explainSolverErrors(run.errors);
        explain("c The solver run failed (%s: %s)\n", run.what, strerror(run.error));
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c An error occurs during the execution of %s\n", command.c_str());
    }
    if (run.kind == SolverExit::Kind::NotStarted)
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c Could not run the solver %s: %s\n", solver,
              strerror(run.error));
    if (verdict.runFailed) {
        explainSolverErrors(run.errors);
        fatal(stderr, ExitStatus::SolverOrInterrupt, "c %s (%s)\n", verdict.reason.c_str(), command.c_str());
    }
    // The result file: the costs the solver printed (the last
    // CostRing::maxLines of them), written whole.  A write that fails (a
    // full disk, a file-size limit) is a file that cannot be written, as
    // for every output: one line, status FileError.
    if (!writeAll(file.fd, costs.text()))
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write file: %s (write failed: %s)\n", opt.c_str(),
              strerror(errno));
    file.commit();
    if (report != nullptr) report->file("opt", opt);
    if (!verdict.found) {
        if (out.status() != "s UNSATISFIABLE") explainSolverErrors(run.errors);
        explain("c %s\n", verdict.reason.c_str());
        refuseInconsistentInstance();
        fatal(stderr, ExitStatus::BadInput, "c An error occurs when we collec the optimal solution %s\n", opt.c_str());
    }
    if (out.modelPrinted()) solverModel = out.takeModel();
    return verdict.optimum;
}

void Agregator::checkSources(const std::vector<std::vector<int>>& setBitVec, const std::vector<int>& weights) {
    if (weights.size() != setBitVec.size())
        fatal(stderr, ExitStatus::BadInput, "c INTERNAL ERROR! %zu distances but %zu source weights\n",
              setBitVec.size(), weights.size());
    for (size_t k = 0; k < weights.size(); ++k)
        if (weights[k] < 1)
            fatal(stderr, ExitStatus::BadInput, "c ERROR! Source %d has weight %d; source weights must be at least 1\n",
                  (int)k + 1, weights[k]);
}

bool Agregator::optimiseOneProblem(const char* solver, const char* outputBase, const std::vector<int>& soft,
                                   const std::vector<Weight>& weights, const ClauseSet& clauses, int headerVars,
                                   Weight top, Weight& opt) {
    const OutputNames names(outputBase);
    printWcnfFormula(names.wcnf, headerVars, soft, weights, clauses);
    if (solver == nullptr) return false;
    keepModelOf(headerVars);
    opt = computeOptim(solver, outputBase, soft);
    if (opt < 0 || opt > top)
        fatal(stderr, ExitStatus::BadInput, "c ERROR! The solver reported the optimum %lld, outside 0 .. %lld\n",
              (long long)opt, (long long)top);
    fprintf(progressStream(), "c The optimal value found is: %lld\n", (long long)opt);
    if (Report* r = runOptions.report) r->optimum(opt);
    fprintf(progressStream(), "c Compilation result in %s\n", names.cnf.c_str());
    return true;
}

void Agregator::fixWeightedSum(const std::vector<int>& costLits, const std::vector<Weight>& coeffs, Weight opt,
                               ClauseSet& clauses, int& limitVar) {
    if (costLits.empty()) return;
    std::vector<int> out;
    ParallelCounter counter;
    counter.encodeWeightedParallelCounter(costLits, coeffs, clauses, limitVar, 0, out);
    for (size_t i = 0; i < out.size(); ++i, opt >>= 1)
        if ((opt & 1) == 0) addClause(clauses, 0, {-out[i]});
}

}  // namespace Minisat
