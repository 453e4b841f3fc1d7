// Entry point: decides the mode from the command line (information, split,
// postulates or merging), and runs the merging mode: reads the instance, builds the
// distance, the aggregator and the merging operator, and lists the merged
// models when asked.  Every mode ends the process itself with an explicit
// ExitStatus: Success (also for the help), Usage for a command line out of
// place, FileError for an input that
// cannot be opened, SolverOrInterrupt when interrupted or when the solver run
// fails, BadInput for a malformed input, no optimum or memory exhausted.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ChangePostulateCheck.h"
#include "cli/CommandLine.h"
#include "cli/InfoReport.h"
#include "cli/PostulateCheck.h"
#include "core/answering/MergedModels.h"
#include "core/answering/Questions.h"
#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorPsum.h"
#include "core/encoding/AgregatorSum.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingTmp.h"
#include "core/encoding/MergingWithin.h"
#include "core/merging/ChangeRun.h"
#include "core/merging/MergingRun.h"
#include "core/reading/Dimacs.h"
#include "core/reading/InstanceInput.h"
#include "core/reading/InstanceWriter.h"
#include "core/run/OutputFiles.h"
#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "core/run/RunOptions.h"
#include "core/solving/EngineRun.h"
#include "core/solving/SolverProcess.h"
#include "core/split/Split.h"
#include "minisat/mtl/XAlloc.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"

using namespace Minisat;

// Memory ran out somewhere without a more precise message on the way.
[[noreturn]] static void outOfMemory(const char* what) {
    endSolverGroup();
    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory (%s)\n", what);
}

// Before anything is written: no output may be the input, the report goes
// to a file it may replace or write, one run at a time per output base name,
// and the results of an earlier run of the same name go (its files, its
// report, the temporary files it left), so that none stands beside the
// files of this one.  A run refused by the lock touches none of the files,
// not even its report: the report is written at the exit only once the lock
// is held.  The file of -table-file ("" without it) goes as the report does.
static void guardOutputs(const char* input, const std::string& outputBase, const char* reportName,
                         const std::string& tableFile, Report* report) {
    const OutputNames names(outputBase);
    std::vector<std::string> outputs = {names.wcnf, names.opt, names.cnf, names.lock};
    if (reportName != nullptr) outputs.push_back(reportName);
    if (!tableFile.empty()) outputs.push_back(tableFile);
    refuseInputAsOutput(input, outputs);
    const WriteTarget reportTarget = report != nullptr ? writeTargetOf(report->fileName()) : WriteTarget();
    if (reportTarget.kind == WriteTarget::Kind::Refused) {
        const std::string name = report->fileName();
        report->withdrawFromExit();
        fatal(stderr, ExitStatus::FileError, "c ERROR! The report %s is %s: nothing written\n", name.c_str(),
              reportTarget.refusal);
    }
    const WriteTarget tableTarget = tableFile.empty() ? WriteTarget() : writeTargetOf(tableFile);
    if (tableTarget.kind == WriteTarget::Kind::Refused)
        fatal(stderr, ExitStatus::FileError, "c ERROR! The table file %s is %s: nothing written\n", tableFile.c_str(),
              tableTarget.refusal);
    if (report != nullptr) report->withdrawFromExit();
    lockOutputBase(outputBase);
    if (report != nullptr) report->writeAtExit();
    removeLeftTemporaries(outputBase);
    for (const std::string* stale : {&names.cnf, &names.opt, &names.wcnf}) removeStaleFile(*stale);
    if (report != nullptr) {
        report->settle(reportTarget);
        if (reportTarget.kind == WriteTarget::Kind::Replace) removeStaleFile(reportTarget.path);
    }
    if (tableTarget.kind == WriteTarget::Kind::Replace) removeStaleFile(tableTarget.path);
}

// -revise OP, -update OP but dalal: the change of the one source by the
// integrity constraint, written to OUT.cnf.
[[noreturn]] static void changeMode(char** argv, const int* optActive, const ChangeOperator& op, double startTime,
                                    std::unique_ptr<Report>& report) {
    if (optActive[optPath] != 0 || optActive[optSolver] != 0 || optActive[optTimeout] != 0)
        printf("c %s runs no solver: -path, -solver and -timeout are not used\n", changeWords(op).c_str());
    ChangeRequest request;
    request.input = argv[1];
    request.format = inputFormatOf(argv[1], formatWordOf(argv, optActive));
    request.outputBase = argv[2];
    request.op = &op;
    request.options = runOptionsOf(argv, optActive);
    request.options.report = report.get();
    request.questions = questionOptionsOf(argv, optActive);
    request.startTime = startTime;
    request.afterRead = installSolverTeardown;
    guardOutputs(argv[1], argv[2], optActive[optReport] != 0 ? argv[optActive[optReport]] : nullptr, "", report.get());
    runChange(request);
    exitSuccess();
}

// `report` is the run's JSON report, when -report asks for one; it lives in
// main, so that it is still there to be written when memory runs out.
[[noreturn]] static void mergingMode(int argc, char** argv, double startTime, std::unique_ptr<Report>& report) {
    int optActive[nbOptions] = {};
    collectOptions(argv + 3, argc > 3 ? argc - 3 : 0, optActive, 3, report);
    const ChangeOperator* change = changeOperatorOf(argv, optActive);
    if (change != nullptr && !change->mergesAsSum) changeMode(argv, optActive, *change, startTime, report);
    const char* removedStrategy = removedWord(argv, optActive);
    const char* distanceWord =
        change != nullptr || removedStrategy != nullptr ? "hamming" : argv[optActive[optDistance]];
    const char* aggregatorWord = change != nullptr ? "sum" : aggregatorWordOf(argv, optActive);
    if (removedStrategy == nullptr) checkMergingWords(distanceWord, aggregatorWord);
    RunOptions options = runOptionsOf(argv, optActive);
    options.report = report.get();
    const QuestionOptions questionOptions = questionOptionsOf(argv, optActive);
    const OperatorSettings settings = operatorSettingsOf(argv, optActive, aggregatorWord);

    const InputFormat format = inputFormatOf(argv[1], formatWordOf(argv, optActive));

    guardOutputs(argv[1], argv[2], optActive[optReport] != 0 ? argv[optActive[optReport]] : nullptr,
                 questionOptions.tableFile, report.get());

    MergingRequest request;
    request.input = argv[1];
    request.format = format;
    request.outputBase = argv[2];
    request.distance = distanceWord;
    request.aggregation = aggregatorWord;
    request.settings = settings;
    if (optActive[optPath] != 0) request.solver = argv[optActive[optPath]];
    if (optActive[optSolver] != 0) request.solver = engineName;
    if (const char* within = withinWord(argv, optActive)) request.within = within;
    if (removedStrategy != nullptr) request.removed = removedStrategy;
    request.options = options;
    request.change = change;
    request.questions = questionOptions;
    request.startTime = startTime;
    request.afterRead = installSolverTeardown;
    runMerging(request);
    exitSuccess();
}

// The instance as extended DIMACS: "INPUT OUT -dimacs [-format F]" writes
// OUT.cnf, under the output rules of the merging mode (never over the input,
// one run per output name, whole or not at all).
[[noreturn]] static void dimacsMode(int argc, char** argv) {
    const char* word = modeFormatWord(argc, argv, 4);
    if (argc > (word != nullptr ? 6 : 4))
        usageError("c Unexpected word after -dimacs: %s\n", argv[word != nullptr ? 6 : 4]);
    const InputFormat format = inputFormatOf(argv[1], word);
    const std::string output = OutputNames(argv[2]).cnf;
    refuseInputAsOutput(argv[1], {output, std::string(argv[2]) + ".lock"});
    lockOutputBase(argv[2]);
    installTemporaryCleanup();
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes notes;
    readInstance(argv[1], format, sources, weightSource, weightVariable, notes);
    writeInstance(output, sources, weightSource, weightVariable, notes);
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    printf("c Instance written to %s: %d atoms, %d auxiliary variables, %d sources\n", output.c_str(),
           atomCount(notes, N), N - atomCount(notes, N), (int)sources.size() - 1);
    exitSuccess();
}

// Split mode: input CNF, output name, "-split", pMu, pDb, k, r, and
// optionally the seed of the random choices.
[[noreturn]] static void splitMode(char** argv) {
    const SplitParameters p = splitParametersOf(argv);
    std::string outputFile = argv[2];
    if (outputFile != "/dev/stdout") {
        outputFile += ".cnfs";
        refuseInputAsOutput(argv[1], {outputFile, OutputNames(argv[2]).lock});
        lockOutputBase(argv[2]);
        removeLeftTemporaries(argv[2]);
        installTemporaryCleanup();
    } else {
        refuseInputAsDescriptor(argv[1], 1, outputFile.c_str());
    }
    splitFormula(argv[1], outputFile.c_str(), p.pMu, p.pDb, p.k, p.r, p.seed);
}

int main(int argc, char** argv) {
    double startTime = processUserTime();
    // Beyond a file-size limit a write fails, and the writer reports it,
    // instead of the process dying of SIGXFSZ with a half-written file.
    signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<Report> report;
    try {
        if (argc > 1 && strcmp(argv[1], "-postulates") == 0) {
            const PostulateParameters p = postulateParametersOf(argc, argv);
            if (p.change != nullptr) checkChangePostulates(p);
            checkPostulates(p);
        }
        helpOrVersion(argc, argv);
        if (strcmp(argv[2], "-info") == 0) printInfo(argv[1], inputFormatOf(argv[1], modeFormatWord(argc, argv, 3)));
        if (argc > 3 && strcmp(argv[3], "-dimacs") == 0) dimacsMode(argc, argv);
        if (argc > 3 && strcmp(argv[3], "-split") == 0) {
            if (argc < 8) usageError("c The split mode needs pMu, pDb, k and r after %s\n", argv[3]);
            splitMode(argv);
        }
        mergingMode(argc, argv, startTime, report);
    } catch (const std::bad_alloc&) {
        outOfMemory("an allocation failed");
    } catch (const std::length_error&) {
        outOfMemory("a container would exceed its largest size");
    } catch (const OutOfMemoryException&) {
        outOfMemory("the SAT solver could not grow");
    }
}
