// Entry point: decides the mode from the command line (information, split or
// merging), and runs the merging mode: reads the instance, builds the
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
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/AgregatorLexico.h"
#include "core/AgregatorMax.h"
#include "core/AgregatorPsum.h"
#include "core/AgregatorSum.h"
#include "core/CommandLine.h"
#include "core/Dimacs.h"
#include "core/Distance.h"
#include "core/InfoReport.h"
#include "core/MergedModels.h"
#include "core/MergingTmp.h"
#include "core/OutputFiles.h"
#include "core/OutputNames.h"
#include "core/Report.h"
#include "core/RunOptions.h"
#include "core/SolverProcess.h"
#include "core/Split.h"
#include "minisat/mtl/XAlloc.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"

using namespace Minisat;

static double userTime() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec / 1000000;
}

// Memory ran out somewhere without a more precise message on the way.
[[noreturn]] static void outOfMemory(const char* what) {
    endSolverGroup();
    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory (%s)\n", what);
}

// The merged models of the result CNF "<outputBase>.cnf".  Without a solver
// there is none: the sum, max and psum aggregators write no CNF
// (`wcnfOnly`), the lexicographic ones an unoptimised CNF, whose models are
// not the merged base.
static void listModels(const RunOptions& options, const std::string& outputBase, int N, const char* solver,
                       bool wcnfOnly, const ModelNotes& notes) {
    if (solver == nullptr && wcnfOnly) {
        printf("c No result CNF to enumerate: -models needs -path\n");
    } else if (solver == nullptr) {
        printf("c No merged base to enumerate: the result CNF is not optimised without -path\n");
    } else {
        Stopwatch clock;
        long long count = printMergedModels(OutputNames(outputBase).cnf, N, options.models, notes);
        listingDone(options, count, clock.seconds());
    }
}

// What the listing shows beside each model: the distances read from the
// frame's bit vectors, the aggregate, the names of the input variables.
static ModelNotes modelNotes(const MergingTmp& merging, const std::vector<int>& weightSource, const char* aggregation,
                             int power, const InstanceNotes& instance, int N) {
    ModelNotes notes;
    notes.distanceBits = merging.distanceBits();
    notes.sourceWeights.assign(weightSource.begin() + 1, weightSource.end());
    notes.aggregation = aggregation;
    notes.power = power;
    notes.declaredVariables = instance.declaredVariables;
    if (!instance.names.empty()) {
        notes.names.assign((size_t)N + 1, "");
        for (const auto& [v, name] : instance.names)
            if (v <= N) notes.names[(size_t)v] = name;
    }
    return notes;
}

// Before anything is written: no output may be the input, one run at a
// time per output base name, and the results of an earlier run of the same
// name go, so that none stands beside the files of this one.
static void guardOutputs(const char* input, const std::string& outputBase) {
    const OutputNames names(outputBase);
    std::vector<std::string> outputs = {names.wcnf, names.opt, names.cnf, outputBase + ".lock"};
    if (const Report* report = Report::current()) {
        outputs.push_back(report->fileName());
        // A report named as the input is never written, not even to say why
        // the run stops.
        if (sameExistingFile(input, report->fileName())) Report::abandon();
    }
    refuseInputAsOutput(input, outputs);
    lockOutputBase(outputBase);
    ::unlink(names.cnf.c_str());
    ::unlink(names.opt.c_str());
}

[[noreturn]] static void mergingMode(int argc, char** argv, double startTime) {
    int optActive[nbOptions] = {};
    collectOptions(argv + 3, argc > 3 ? argc - 3 : 0, optActive, 3);
    const char* distanceWord = argv[optActive[optDistance]];
    const char* aggregatorWord = argv[optActive[optAggregator]];
    checkMergingWords(distanceWord, aggregatorWord);
    const RunOptions options = runOptionsOf(argv, optActive);
    const int power = psumPower(argv, optActive, aggregatorWord);
    const bool lexico = strcmp(aggregatorWord, "leximin") == 0 || strcmp(aggregatorWord, "leximax") == 0;

    guardOutputs(argv[1], argv[2]);

    Stopwatch readClock;
    gzFile in = openInput(argv[1]);
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes instanceNotes;
    parse_SOURCES(in, sources, weightSource, weightVariable, &instanceNotes);
    gzclose(in);

    installSolverTeardown();

    size_t nbClauses = 0;
    for (const ClauseSet& db : sources) nbClauses += db.size();
    printf("c                          [ Problem Statistics ]\n");
    printf("c Number of variables:  %12d\n", (int)weightVariable.size() - 1);
    printf("c Number of clauses: %12d\n", (int)nbClauses);
    printf("c Number of bases: %d\n", (int)sources.size() - 1);
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    if (Report* report = Report::current())
        report->instance(argv[1], sources, weightSource, weightVariable, instanceNotes.declaredVariables,
                         instanceNotes.names);
    stageDone(options, "read", N, nbClauses, readClock.seconds());

    const char* solver = optActive[optPath] != 0 ? argv[optActive[optPath]] : nullptr;
    // The distance and aggregator objects live until the end of the run.
    Distance* d = nullptr;
    if (strcmp(distanceWord, "hamming") == 0)
        d = new DistanceSum();
    else
        d = new DistanceMax();
    // The words were checked above: anything but these is leximin or leximax.
    Agregator* a = nullptr;
    if (strcmp(aggregatorWord, "sum") == 0)
        a = new AgregatorSum(options, N);
    else if (strcmp(aggregatorWord, "max") == 0)
        a = new AgregatorMax(options, N);
    else if (strcmp(aggregatorWord, "psum") == 0)
        a = new AgregatorPsum(options, N, power);
    else
        a = new AgregatorLexico(options, N, strcmp(aggregatorWord, "leximin") == 0,
                                lexEncodingOf(argv, optActive, aggregatorWord));

    MergingTmp* merging = new MergingTmp(argv[2], sources, weightSource, weightVariable, solver, d, a, options);
    merging->run();
    printf("c Compilation time: %12.2f\n", userTime() - startTime);
    if (options.models >= 0)
        listModels(options, argv[2], N, solver, !lexico,
                   modelNotes(*merging, weightSource, aggregatorWord, power, instanceNotes, N));
    delete merging;
    delete a;  // released only now that nothing can use them (exit unwinds nothing)
    delete d;
    exitSuccess();
}

// Split mode: input CNF, output name, "-split", pMu, pDb, k, r, and
// optionally the seed of the random choices.
[[noreturn]] static void splitMode(char** argv) {
    const SplitParameters p = splitParametersOf(argv);
    std::string outputFile = argv[2];
    if (outputFile != "/dev/stdout") {
        outputFile += ".cnfs";
        refuseInputAsOutput(argv[1], {outputFile, std::string(argv[2]) + ".lock"});
        lockOutputBase(argv[2]);
        installTemporaryCleanup();
    } else {
        refuseInputAsDescriptor(argv[1], 1, outputFile.c_str());
    }
    splitFormula(argv[1], outputFile.c_str(), p.pMu, p.pDb, p.k, p.r, p.seed);
}

int main(int argc, char** argv) {
    double startTime = userTime();
    // Beyond a file-size limit a write fails, and the writer reports it,
    // instead of the process dying of SIGXFSZ with a half-written file.
    signal(SIGXFSZ, SIG_IGN);
    try {
        helpOrVersion(argc, argv);
        if (strcmp(argv[2], "-info") == 0) printInfo(argv[1]);
        if (argc > 3 && strcmp(argv[3], "-split") == 0) {
            if (argc < 8) usageError("c The split mode needs pMu, pDb, k and r after %s\n", argv[3]);
            splitMode(argv);
        }
        mergingMode(argc, argv, startTime);
    } catch (const std::bad_alloc&) {
        outOfMemory("an allocation failed");
    } catch (const std::length_error&) {
        outOfMemory("a container would exceed its largest size");
    } catch (const OutOfMemoryException&) {
        outOfMemory("the SAT solver could not grow");
    }
}
