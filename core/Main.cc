// Entry point: decides the mode from the command line (information, split or
// merging), scans the merging options, reads the instance and hands it to the
// merging operator.  Every mode ends the process itself with an explicit
// status: 0 success or usage, 1 unreadable input, 2 interrupted or solver
// failure, 3 malformed input or no optimum.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "minisat/mtl/XAlloc.h"

#include "core/AgregatorLexico.h"
#include "core/AgregatorSum.h"
#include "core/Dimacs.h"
#include "core/Distance.h"
#include "core/MergedModels.h"
#include "core/MergingTmp.h"
#include "core/RunOptions.h"
#include "core/Split.h"
#include "core/SolverRun.h"
#include "utils/ClauseSet.h"

using namespace Minisat;

static double userTime() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + (double)ru.ru_utime.tv_usec / 1000000;
}

[[noreturn]] void help() {
    printf("{a, b} means you have to choice between a and b. [c] means that c is optional.\n");
    printf("USAGE: vantrel input-file out-file -d {hamming, drastic} -a {sum, leximin, leximax} -path PATH\n");
    printf("  - where input may be either in plain or gzipped extended format DIMACS\n");
    printf("  - where out-file will be used to save the resulting CNF encoding (out-file.cnf)\n");
    printf("  - where d is the distance used (weighted drastic or weighted Hamming)\n");
    printf("  - where a is the aggregator used (sum, leximin or leximax)\n");
    printf("  - where path gives the path of the solver used to solve the weighted partial maxsat "
           "optimization problem(s)\n");
    fflush(stdout);
    exit(static_cast<int>(ExitStatus::Success));
}

// A usage error that deserves a word of explanation before the usage text.
[[noreturn]] static void usageError(const char* fmt, const char* what) {
    printf(fmt, what);
    help();
}

// Ends the process group of a running solver: SIGTERM, up to graceSeconds
// for the solver to end, then SIGKILL to whatever of the group is left, so
// that a solver that ignores SIGTERM does not outlive the program either.
// Async-signal-safe: kill, waitpid and nanosleep only.
static void endSolverGroup() {
    pid_t solver = runningSolver;
    if (solver <= 0) return;
    kill(-solver, SIGTERM);
    const timespec tick = {0, 10 * 1000 * 1000};
    for (int i = 0; i < graceSeconds * 100 && waitpid(solver, nullptr, WNOHANG) == 0; ++i) nanosleep(&tick, nullptr);
    kill(-solver, SIGKILL);
}

// SIGINT and SIGXCPU: the solver's group ends with the program, status 2.
void SIGINT_interrupt(int) {
    endSolverGroup();
    _exit(static_cast<int>(ExitStatus::SolverOrInterrupt));
}

// SIGTERM, SIGHUP and SIGPIPE keep their meaning, the process ends by the
// signal, but they take the solver along instead of leaving it running.
static void forwardTermination(int sig) {
    endSolverGroup();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Memory ran out somewhere without a more precise message on the way.
[[noreturn]] static void outOfMemory(const char* what) {
    endSolverGroup();
    fatal(stderr, ExitStatus::BadInput, "c ERROR! Out of memory (%s)\n", what);
}

// Success is reported only when everything printed reached standard output:
// a report redirected to a full disk does not end with status 0.
[[noreturn]] static void exitSuccess() {
    if (fflush(stdout) != 0 || ferror(stdout))
        fatal(stderr, ExitStatus::FileError, "ERROR! Could not write the standard output: %s\n", strerror(errno));
    exit(static_cast<int>(ExitStatus::Success));
}

// The option words, by their entry in optActive: -d, -a and -path, then the
// settings of the terminal (RunOptions), whose lines in the options block are
// labelled by `runOptionLabels`.
static const char* const optionWords[] = {"-d", "-a", "-path", "-models", "-show", "-verbose", "-timeout"};
constexpr int nbOptions = sizeof optionWords / sizeof optionWords[0];
static const char* const runOptionLabels[] = {"models  ", "show    ", "verbose ", "timeout "};

// optActive[i]: position in argv of the value of optionWords[i] (0 when
// absent).  `argv` starts at position `shift` of the full vector.
void collectOptions(char** argv, int nb, int* optActive, int shift) {
    printf("c Options activated\n");
    for (int i = 0; i < nb; i += 2) {
        int slot = 0;
        while (slot < nbOptions && strcmp(argv[i], optionWords[slot]) != 0) ++slot;
        if (slot == nbOptions) help();
        if (i + 1 >= nb) usageError("c The option %s needs a value\n", argv[i]);
        optActive[slot] = i + shift + 1;
    }
    if (optActive[0] == 0 || optActive[1] == 0) help();
    char** full = argv - shift;
    printf("c\t\tdistance : %s\n", full[optActive[0]]);
    printf("c\t\taggregator: %s\n", full[optActive[1]]);
    if (optActive[2]) printf("c\t\tpath    : %s\n", full[optActive[2]]);
    for (int slot = 3; slot < nbOptions; ++slot)
        if (optActive[slot]) printf("c\t\t%s: %s\n", runOptionLabels[slot - 3], full[optActive[slot]]);
    printf("c\n");
}

// A decimal integer: an optional sign, then digits only, within [lo, hi].
static bool decimalValue(const char* text, long long lo, long long hi, long long& v) {
    const char* digits = text + (*text == '-' || *text == '+');
    bool number = *digits != '\0' && strlen(digits) <= 18;
    for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
    v = number ? strtoll(text, nullptr, 10) : 0;
    return number && v >= lo && v <= hi;
}

// The settings of the terminal options; a value out of place is a usage error.
static RunOptions runOptionsOf(char** argv, const int* optActive) {
    RunOptions options;
    long long v;
    if (const char* text = optActive[3] ? argv[optActive[3]] : nullptr) {
        if (!decimalValue(text, 0, INT_MAX, v))
            usageError("c The value of -models must be a number of models, 0 for all: %s\n", text);
        options.models = (int)v;
    }
    if (const char* text = optActive[4] ? argv[optActive[4]] : nullptr) {
        if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0)
            usageError("c The value of -show must be 1 or 0: %s\n", text);
        options.show = text[0] == '1';
    }
    if (const char* text = optActive[5] ? argv[optActive[5]] : nullptr) {
        if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0)
            usageError("c The value of -verbose must be 1 or 0: %s\n", text);
        options.verbose = text[0] == '1';
    }
    if (const char* text = optActive[6] ? argv[optActive[6]] : nullptr) {
        if (!decimalValue(text, 1, INT_MAX, v))
            usageError("c The value of -timeout must be a positive number of seconds: %s\n", text);
        options.timeout = (int)v;
    }
    return options;
}

static gzFile openInput(const char* name) {
    gzFile in = gzopen(name, "rb");
    if (in == nullptr) fatal(stdout, ExitStatus::FileError, "ERROR! Could not open file: %s\n", name);
    return in;
}

static void printDB(const ClauseSet& db) {
    for (ClauseSet::Clause cl : db) {
        for (int l : cl) printf("%d ", l);
        printf("\n");
    }
}

[[noreturn]] void printInfo(const char* cnfName) {
    gzFile in = openInput(cnfName);
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    parse_SOURCES(in, sources, weightSource, weightVariable);
    gzclose(in);

    int n = (int)sources.size() - 1;
    long sum = 0;
    for (int i = 1; i <= n; ++i) sum += (long)sources[i].size();
    printf("c Number of variables: %d\n", (int)weightVariable.size() - 1);
    printf("c Size of the input formula (disjunction): %ld\n", sum + (long)sources[0].size());
    if (n >= 1) printf("c Average size of the databases: %.2lf\n", (double)sum / n);
    printf("c Number of sources: %d\n", n);
    printf("c Size of the integrity constraint: %d\n", (int)sources[0].size());
    printf("c \n");
    for (int i = 0; i <= n; ++i) {
        if (i > 0) printf("s %d\n", weightSource[i]);
        printDB(sources[i]);
    }
    printf("\nWeight: %d\n", (int)weightVariable.size());
    for (size_t i = 0; i < weightVariable.size(); ++i) printf("%d %d\n", (int)i, weightVariable[i]);
    exitSuccess();
}

// The merged models of the result CNF "<outputBase>.cnf".  Without a solver
// there is none: the sum aggregator writes no CNF, the lexicographic ones an
// unoptimised CNF, whose models are not the merged base.
static void listModels(const std::string& outputBase, int N, const char* solver, bool sum, int limit,
                       const ModelNotes& notes) {
    if (solver == nullptr && sum)
        printf("c No result CNF to enumerate: -models needs -path\n");
    else if (solver == nullptr)
        printf("c No merged base to enumerate: the result CNF is not optimised without -path\n");
    else
        printMergedModels(outputBase + ".cnf", N, limit, notes);
}

// What the listing shows beside each model: the distances read from the
// frame's bit vectors, the aggregate, the names of the input variables.
static ModelNotes modelNotes(const MergingTmp& merging, const std::vector<int>& weightSource, const char* aggregation,
                             const InstanceNotes& instance, int N) {
    ModelNotes notes;
    notes.distanceBits = merging.distanceBits();
    notes.sourceWeights.assign(weightSource.begin() + 1, weightSource.end());
    notes.aggregation = aggregation;
    notes.declaredVariables = instance.declaredVariables;
    if (!instance.names.empty()) {
        notes.names.assign((size_t)N + 1, "");
        for (const auto& [v, name] : instance.names)
            if (v <= N) notes.names[(size_t)v] = name;
    }
    return notes;
}

[[noreturn]] static void mergingMode(int argc, char** argv, double startTime) {
    int optActive[nbOptions] = {};
    collectOptions(argv + 3, argc > 3 ? argc - 3 : 0, optActive, 3);
    const char* distanceWord = argv[optActive[0]];
    const char* aggregatorWord = argv[optActive[1]];
    if (strcmp(distanceWord, "hamming") != 0 && strcmp(distanceWord, "drastic") != 0)
        usageError("c Unknown distance: %s\n", distanceWord);
    if (strcmp(aggregatorWord, "sum") != 0 && strcmp(aggregatorWord, "leximin") != 0 &&
        strcmp(aggregatorWord, "leximax") != 0)
        usageError("c Unknown aggregator: %s\n", aggregatorWord);
    const RunOptions options = runOptionsOf(argv, optActive);

    Stopwatch readClock;
    gzFile in = openInput(argv[1]);
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes instanceNotes;
    parse_SOURCES(in, sources, weightSource, weightVariable, &instanceNotes);
    gzclose(in);

    signal(SIGINT, SIGINT_interrupt);
    signal(SIGXCPU, SIGINT_interrupt);
    signal(SIGTERM, forwardTermination);
    signal(SIGHUP, forwardTermination);
    signal(SIGPIPE, forwardTermination);  // standard output read by a pipe that closed

    size_t nbClauses = 0;
    for (const ClauseSet& db : sources) nbClauses += db.size();
    printf("c                          [ Problem Statistics ]\n");
    printf("c Number of variables:  %12d\n", (int)weightVariable.size() - 1);
    printf("c Number of clauses: %12d\n", (int)nbClauses);
    printf("c Number of bases: %d\n", (int)sources.size() - 1);
    const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
    if (options.verbose) reportStage("read", N, nbClauses, readClock.seconds());

    const char* solver = optActive[2] != 0 ? argv[optActive[2]] : nullptr;
    // The distance and aggregator objects live until the end of the run.
    Distance* d = nullptr;
    if (strcmp(distanceWord, "hamming") == 0)
        d = new DistanceSum();
    else
        d = new DistanceMax();
    // The words were checked above: anything but "sum" is leximin or leximax.
    Agregator* a = nullptr;
    if (strcmp(aggregatorWord, "sum") == 0)
        a = new AgregatorSum();
    else
        a = new AgregatorLexico(strcmp(aggregatorWord, "leximin") == 0);

    MergingTmp* merging =
        new MergingTmp(argv[2], sources, weightSource, weightVariable, solver, d, a, options);
    merging->run();
    printf("c Compilation time: %12.2f\n", userTime() - startTime);
    if (options.models >= 0)
        listModels(argv[2], N, solver, strcmp(aggregatorWord, "sum") == 0, options.models,
                   modelNotes(*merging, weightSource, aggregatorWord, instanceNotes, N));
    delete merging;
    delete a;  // released only now that nothing can use them (exit unwinds nothing)
    delete d;
    exitSuccess();
}

// A split parameter: an optional sign, then decimal digits only, within int.
static int splitParameter(const char* name, const char* text) {
    const char* digits = text + (*text == '-' || *text == '+');
    bool number = *digits != '\0';
    for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
    long long v = number ? strtoll(text, nullptr, 10) : 0;
    if (!number || v < INT_MIN || v > INT_MAX) {
        printf("c The split parameter %s is not an integer: %s\n", name, text);
        help();
    }
    return (int)v;
}

// Split mode: input CNF, output name, "-split", pMu, pDb, k, r, and
// optionally the seed of the random choices (default 0).
[[noreturn]] static void splitMode(char** argv) {
    int pMu = splitParameter("pMu", argv[4]), pDb = splitParameter("pDb", argv[5]);
    int k = splitParameter("k", argv[6]), r = splitParameter("r", argv[7]);
    if (pMu < 0 || pDb < 0) {
        printf("c The split parameter %s must not be negative: %d\n", pMu < 0 ? "pMu" : "pDb", pMu < 0 ? pMu : pDb);
        help();
    }
    if (k < 1) {
        printf("c The split parameter k must be at least 1: %d\n", k);
        help();
    }
    if (r < 0 || r > 100) {
        printf("c The split parameter r must lie between 0 and 100: %d\n", r);
        help();
    }
    long long seed = 0;
    if (argv[8] != nullptr && !decimalValue(argv[8], 0, UINT32_MAX, seed))
        usageError("c The split seed must be an integer from 0 to 4294967295: %s\n", argv[8]);
    std::string outputFile = argv[2];
    if (outputFile != "/dev/stdout") outputFile += ".cnfs";
    splitFormula(argv[1], outputFile.c_str(), pMu, pDb, k, r, (unsigned)seed);
}

int main(int argc, char** argv) {
    double startTime = userTime();
    // Beyond a file-size limit a write fails, and the writer reports it,
    // instead of the process dying of SIGXFSZ with a half-written file.
    signal(SIGXFSZ, SIG_IGN);
    try {
        if (argc < 3) help();
        if (strcmp(argv[2], "-info") == 0) printInfo(argv[1]);
        if (argc > 3 && strcmp(argv[3], "-split") == 0) {
            if (argc < 8) help();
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
