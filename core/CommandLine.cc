// The command line's words and numbers.  Every check here ends, when it
// fails, in the usage text (status Success) after a line naming the value
// out of place, so that nothing is read or written before the command line
// is known to be whole.  Numbers go through one reader, decimalValue: an
// optional sign and decimal digits, nothing else, within the range given.
#include "core/CommandLine.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AgregatorPsum.h"
#include "utils/Fatal.h"

namespace Minisat {

void help() {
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

void usageError(const char* fmt, const char* what) {
    printf(fmt, what);
    help();
}

// The option words by slot; the lines of the settings of the run in the
// options block are labelled by `runOptionLabels`, from optModels on.
static const char* const optionWords[] = {"-d", "-a", "-path", "-models", "-show", "-verbose", "-timeout", "-power"};
static_assert(sizeof optionWords / sizeof optionWords[0] == nbOptions, "one word per option slot");
static const char* const runOptionLabels[] = {"models  ", "show    ", "verbose ", "timeout ", "power   "};
static_assert(sizeof runOptionLabels / sizeof runOptionLabels[0] == nbOptions - optModels, "one label per setting");

void collectOptions(char** argv, int nb, int* optActive, int shift) {
    printf("c Options activated\n");
    for (int i = 0; i < nb; i += 2) {
        int slot = 0;
        while (slot < nbOptions && strcmp(argv[i], optionWords[slot]) != 0) ++slot;
        if (slot == nbOptions) help();
        if (i + 1 >= nb) usageError("c The option %s needs a value\n", argv[i]);
        optActive[slot] = i + shift + 1;
    }
    if (optActive[optDistance] == 0 || optActive[optAggregator] == 0) help();
    char** full = argv - shift;
    printf("c\t\tdistance : %s\n", full[optActive[optDistance]]);
    printf("c\t\taggregator: %s\n", full[optActive[optAggregator]]);
    if (optActive[optPath]) printf("c\t\tpath    : %s\n", full[optActive[optPath]]);
    for (int slot = optModels; slot < nbOptions; ++slot)
        if (optActive[slot]) printf("c\t\t%s: %s\n", runOptionLabels[slot - optModels], full[optActive[slot]]);
    printf("c\n");
}

void checkMergingWords(const char* distanceWord, const char* aggregatorWord) {
    if (strcmp(distanceWord, "hamming") != 0 && strcmp(distanceWord, "drastic") != 0)
        usageError("c Unknown distance: %s\n", distanceWord);
    const char* const words[] = {"sum", "max", "psum", "leximin", "leximax"};
    bool known = false;
    for (const char* w : words) known = known || strcmp(aggregatorWord, w) == 0;
    if (!known)
        usageError("c Unknown aggregator: %s\n", aggregatorWord);
}

// A decimal integer: an optional sign, then digits only, within [lo, hi]
// (lo > LLONG_MIN, hi < LLONG_MAX: a value beyond long long reads as one of
// these two and is refused).
static bool decimalValue(const char* text, long long lo, long long hi, long long& v) {
    const char* digits = text + (*text == '-' || *text == '+');
    bool number = *digits != '\0';
    for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
    v = number ? strtoll(text, nullptr, 10) : 0;
    return number && v >= lo && v <= hi;
}

// A setting given as 1 or 0.
static bool flagValue(const char* text, const char* fmt) {
    if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0) usageError(fmt, text);
    return text[0] == '1';
}

RunOptions runOptionsOf(char** argv, const int* optActive) {
    RunOptions options;
    long long v;
    if (const char* text = optActive[optModels] ? argv[optActive[optModels]] : nullptr) {
        if (!decimalValue(text, 0, INT_MAX, v))
            usageError("c The value of -models must be a number of models, 0 for all: %s\n", text);
        options.models = (int)v;
    }
    if (const char* text = optActive[optShow] ? argv[optActive[optShow]] : nullptr)
        options.show = flagValue(text, "c The value of -show must be 1 or 0: %s\n");
    if (const char* text = optActive[optVerbose] ? argv[optActive[optVerbose]] : nullptr)
        options.verbose = flagValue(text, "c The value of -verbose must be 1 or 0: %s\n");
    if (const char* text = optActive[optTimeout] ? argv[optActive[optTimeout]] : nullptr) {
        if (!decimalValue(text, 1, INT_MAX, v))
            usageError("c The value of -timeout must be a positive number of seconds: %s\n", text);
        options.timeout = (int)v;
    }
    return options;
}

// A split parameter: any int.
static int splitParameter(const char* name, const char* text) {
    long long v;
    if (!decimalValue(text, INT_MIN, INT_MAX, v)) {
        printf("c The split parameter %s is not an integer: %s\n", name, text);
        help();
    }
    return (int)v;
}

SplitParameters splitParametersOf(char** argv) {
    SplitParameters p;
    p.pMu = splitParameter("pMu", argv[4]);
    p.pDb = splitParameter("pDb", argv[5]);
    p.k = splitParameter("k", argv[6]);
    p.r = splitParameter("r", argv[7]);
    if (p.pMu < 0 || p.pDb < 0) {
        printf("c The split parameter %s must not be negative: %d\n", p.pMu < 0 ? "pMu" : "pDb",
               p.pMu < 0 ? p.pMu : p.pDb);
        help();
    }
    if (p.k < 1) {
        printf("c The split parameter k must be at least 1: %d\n", p.k);
        help();
    }
    if (p.r < 0 || p.r > 100) {
        printf("c The split parameter r must lie between 0 and 100: %d\n", p.r);
        help();
    }
    long long seed = 0;
    if (argv[8] != nullptr && !decimalValue(argv[8], 0, UINT32_MAX, seed))
        usageError("c The split seed must be an integer from 0 to 4294967295: %s\n", argv[8]);
    p.seed = (unsigned)seed;
    return p;
}

int psumPower(char** argv, const int* optActive, const char* aggregatorWord) {
    const char* text = optActive[optPower] ? argv[optActive[optPower]] : nullptr;
    if (text == nullptr) return AgregatorPsum::minPower;
    if (strcmp(aggregatorWord, "psum") != 0)
        usageError("c The option -power goes with -a psum only, not -a %s\n", aggregatorWord);
    long long v;
    if (!decimalValue(text, AgregatorPsum::minPower, AgregatorPsum::maxPower, v))
        usageError("c The value of -power must be an integer from 2 to 8: %s\n", text);
    return (int)v;
}

}  // namespace Minisat
