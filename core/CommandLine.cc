// The command line's words and numbers.  Every check here ends, when it
// fails, in a usage failure (status Usage) whose line names the value out of
// place, so that nothing is read or written before the command line is
// known to be whole.  Numbers go through one reader, decimalValue: an
// optional sign and decimal digits, nothing else, within the range given.
#include "core/CommandLine.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AgregatorPsum.h"
#include "core/Report.h"
#include "utils/Fatal.h"

namespace Minisat {

// Turns the words of argv into checked settings. collectOptions notes, per option slot, the index
// in the whole argv of that option's value, with 0 for an option not given; runOptionsOf,
// psumPower and lexEncodingOf then read that table together with the same argv and supply the
// default for a 0 entry. The parameters of split mode have fixed places instead and go through
// splitParametersOf. Failures end in usageFailure, which does not return, so code after a check
// may take the value as valid.
static const char* const helpText =
    "vantrel " VANTREL_VERSION
    ": propositional belief merging compiled to CNF.\n"
    "An integrity constraint and n weighted sources are merged under a distance and an aggregation;\n"
    "the models of the result CNF projected on the input variables 1..N are the merged base.\n"
    "\n"
    "USAGE\n"
    "  vantrel INPUT OUT -d DISTANCE -a AGGREGATION [option value]...   merging mode\n"
    "  vantrel INPUT -info                                              information mode\n"
    "  vantrel CNF OUT -split pMu pDb k r [seed]                        split mode\n"
    "  vantrel -h | --help        this help            vantrel --version   the version\n"
    "\n"
    "MERGING MODE: reads INPUT (plain or gzipped), writes OUT.wcnf (the optimisation problem),\n"
    "OUT.opt (the costs the solver printed) and OUT.cnf (the result). Options in any order:\n"
    "  -d hamming|drastic     the distance: weighted Hamming or weighted drastic (required)\n"
    "  -a sum|max|psum|leximin|leximax\n"
    "                         the aggregation of the source-weighted distances (required)\n"
    "  -power P               the power of -a psum, 2 to 8 (default 2; psum only)\n"
    "  -path SOLVER           the MaxSAT solver, run on OUT.wcnf (default: none, nothing is optimised)\n"
    "  -models K              list at most K merged models with their distances, 0 for all\n"
    "                         (default: no listing; needs -path)\n"
    "  -show 1|0              1: OUT.cnf opens with \"c t pmc\" and \"c p show 1 .. N 0\" (default 0)\n"
    "  -verbose 1|0           1: size and time of every stage, file and solver run (default 0)\n"
    "  -timeout S             seconds allowed to each solver run, S >= 1 (default: no limit)\n"
    "  -report FILE.json      write a JSON report of the run, also on failure (default: none)\n"
    "  -lex-encoding pairwise|compact\n"
    "                         the sorting of -a leximin and -a leximax: pairwise exactly-one constraints,\n"
    "                         clauses growing with n^3, or a sorting network, with n^2 (default pairwise)\n"
    "INFORMATION MODE: prints the sizes of the instance, its sources and its variable weights.\n"
    "SPLIT MODE: makes a merging instance OUT.cnfs out of an unsatisfiable CNF: a satisfiable part\n"
    "(pMu percent) becomes the integrity constraint, k bases are drawn from its cores with pDb percent\n"
    "of the clauses and completed with r percent of random clauses; seed (default 0) drives the choices.\n"
    "\n"
    "INPUT FORMAT (extended DIMACS):\n"
    "  p cnf N n              N variables, n sources; clauses before the first s line: the integrity constraint\n"
    "  s W                    a source of weight W >= 1; its clauses follow, one per line ending with 0\n"
    "  w V W | w [LO HI] W    variable V, or variables LO to HI, weigh W >= 0 (default 1)\n"
    "  c name V TEXT          variable V is called TEXT in listings and reports\n"
    "  c ...                  any other comment\n"
    "\n"
    "EXIT STATUS: 0 success, help or version; 1 a file cannot be opened or written;\n"
    "  2 interrupted, the solver run failed or ran out of time; 3 malformed or inconsistent input,\n"
    "  no optimum from the solver, memory exhausted; 64 usage error.\n";

// Does not return: helpOrVersion and collectOptions go on to read further words right after the
// call, which relies on the process having ended here.
void help() {
    fputs(helpText, stdout);
    fflush(stdout);
    exit(static_cast<int>(ExitStatus::Success));
}

void version() {
    printf("vantrel %s\n", VANTREL_VERSION);
    fflush(stdout);
    exit(static_cast<int>(ExitStatus::Success));
}

void usageFailure(const char* fmt, ...) {
    // Text already printed on standard output goes out first, so it precedes the error when both
    // streams share a terminal or a file.
    fflush(stdout);
    // vsnprintf cuts a longer message to 1023 characters and the terminator, so a very long
    // argument cannot run past the buffer.
    char line[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    fputs(line, stderr);
    fputs("c see vantrel --help\n", stderr);
    fflush(stderr);
    // The exit hook gets the bare message: the newline that suits standard error is stripped, so
    // "c Unknown option: -x\n" is passed on without its end of line. The bound len > 0 stops the
    // loop on a message made of newlines only.
    size_t len = strlen(line);
    while (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
    // The hook must run before exit, as nothing in this function runs after it.
    runExitHook(static_cast<int>(ExitStatus::Usage), line);
    exit(static_cast<int>(ExitStatus::Usage));
}

// The one-string form of usageFailure. The user's word is always the argument and never the
// format, so a % typed on the command line is printed as it stands.
void usageError(const char* fmt, const char* what) {
    // Formats are the program's own, each with one %s.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    usageFailure(fmt, what);
#pragma GCC diagnostic pop
}

static bool asksForHelp(const char* word) { return strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0; }

// Returns only when at least two words follow the program name. The count is tested before argv[1]
// is read, since with no words argv[1] is null and strcmp would fail on it. Help and version are
// recognised in first place whatever follows them, while a lone "x.cnf" is refused as lacking an
// output name.
void helpOrVersion(int argc, char** argv) {
    if (argc < 2 || asksForHelp(argv[1])) help();
    if (strcmp(argv[1], "--version") == 0) version();
    if (argc < 3) usageError("c The output name (or -info) is missing after %s\n", argv[1]);
}

// The option words by slot; the lines of the settings of the run in the
// options block are labelled by `runOptionLabels`, from optModels on.
static const char* const optionWords[] = {"-d",       "-a",       "-path",  "-models", "-show",
                                          "-verbose", "-timeout", "-power", "-report", "-lex-encoding"};
// The assertion compares counts, not order. collectOptions uses the index of a word in this array
// as its slot, so a new option must stand at the position its opt constant gives.
static_assert(sizeof optionWords / sizeof optionWords[0] == nbOptions, "one word per option slot");
static const char* const runOptionLabels[] = {"models  ", "show    ", "verbose ", "timeout ",
                                              "power   ", "report  ", "encoding"};
// Labels are read at slot - optModels, so they follow the slot order too; each is padded to eight
// characters to line up the colons of the printed block.
static_assert(sizeof runOptionLabels / sizeof runOptionLabels[0] == nbOptions - optModels, "one label per setting");

// The report, when one is asked for, starts before anything else is checked.
static void startReport(char** argv, int nb, char** full) {
    const char* path = nullptr;
    // Steps over option words only, so a value spelled -report is not mistaken for the option.
    // When it is repeated the last one wins, as in collectOptions, and a final -report without
    // value is passed over here because collectOptions refuses it later.
    for (int i = 0; i + 1 < nb; i += 2)
        if (strcmp(argv[i], "-report") == 0) path = argv[i + 1];
    if (path == nullptr) return;
    Report::start(path);
    // Index 2 is the output name in "vantrel INPUT OUT ...".
    Report::current()->option("output", std::string(full[2]));
}

// The options as the report keeps them, once all are known to be valid.
static void recordOptions(char** full, const int* optActive) {
    Report* r = Report::current();
    if (r == nullptr) return;
    const char* aggregation = full[optActive[optAggregator]];
    // Reads the values a second time; this cannot fail, since collectOptions has put the same
    // words through the same checks just before.
    const RunOptions options = runOptionsOf(full, optActive);
    r->option("distance", std::string(full[optActive[optDistance]]));
    r->option("aggregation", std::string(aggregation));
    // The power is recorded for psum even when it was not given, and then as the default 2.
    if (strcmp(aggregation, "psum") == 0) r->option("power", (long long)psumPower(full, optActive, aggregation));
    if (optActive[optPath]) r->option("solver", std::string(full[optActive[optPath]]));
    // Tested against 0 rather than for truth, because 0 is a real request: list all models.
    if (options.models >= 0) r->option("models", (long long)options.models);
    if (options.models >= 0) r->listingAsked();
    if (options.timeout > 0) r->option("timeout", (long long)options.timeout);
    // Only when given: a report without the option stays what it was.
    if (optActive[optLexEncoding]) r->option("lex_encoding", std::string(full[optActive[optLexEncoding]]));
    r->option("show", options.show);
    r->option("verbose", options.verbose);
}

// argv points at the first option word and shift is that word's index in the whole command line.
// optActive must come in filled with zeros, since an entry left untouched is read as "not given".
// With shift 3 and the words "-d hamming -a sum", the distance slot gets 4 and the aggregator slot
// gets 6.
void collectOptions(char** argv, int nb, int* optActive, int shift) {
    char** full = argv - shift;
    startReport(argv, nb, full);
    for (int i = 0; i < nb; i += 2) {
        int slot = 0;
        while (slot < nbOptions && strcmp(argv[i], optionWords[slot]) != 0) ++slot;
        // Help is recognised only where an option word is expected, and must be tested before the
        // unknown-option failure below.
        if (slot == nbOptions && asksForHelp(argv[i])) help();
        if (slot == nbOptions) usageError("c Unknown option: %s\n", argv[i]);
        if (i + 1 >= nb) usageError("c The option %s needs a value\n", argv[i]);
        // The index is relative to full, not to argv. A repeated option overwrites its entry, so
        // the last value counts.
        optActive[slot] = i + shift + 1;
    }
    // Must precede the lookups below: a slot still at 0 would make full[0], the program's name,
    // pass for the distance or the aggregation.
    for (int slot : {optDistance, optAggregator})
        if (optActive[slot] == 0) usageError("c The option %s is required\n", optionWords[slot]);
    checkMergingWords(full[optActive[optDistance]], full[optActive[optAggregator]]);
    // This call and the two after it are made for their checks alone and their results dropped: a
    // bad value ends the run before the options are recorded or printed.
    runOptionsOf(full, optActive);
    psumPower(full, optActive, full[optActive[optAggregator]]);
    lexEncodingOf(full, optActive, full[optActive[optAggregator]]);
    recordOptions(full, optActive);
    printf("c Options activated\n");
    printf("c\t\tdistance : %s\n", full[optActive[optDistance]]);
    printf("c\t\taggregator: %s\n", full[optActive[optAggregator]]);
    if (optActive[optPath]) printf("c\t\tpath    : %s\n", full[optActive[optPath]]);
    for (int slot = optModels; slot < nbOptions; ++slot)
        if (optActive[slot]) printf("c\t\t%s: %s\n", runOptionLabels[slot - optModels], full[optActive[slot]]);
    printf("c\n");
}

// Words must match exactly, case included. The distance is checked first, so it is the one named
// when both are wrong.
void checkMergingWords(const char* distanceWord, const char* aggregatorWord) {
    if (strcmp(distanceWord, "hamming") != 0 && strcmp(distanceWord, "drastic") != 0)
        usageError("c Unknown distance: %s\n", distanceWord);
    const char* const words[] = {"sum", "max", "psum", "leximin", "leximax"};
    bool known = false;
    for (const char* w : words) known = known || strcmp(aggregatorWord, w) == 0;
    if (!known) usageError("c Unknown aggregator: %s\n", aggregatorWord);
}

// A decimal integer: an optional sign, then digits only, within [lo, hi]
// (lo > LLONG_MIN, hi < LLONG_MAX: a value beyond long long reads as one of
// these two and is refused).
static bool decimalValue(const char* text, long long lo, long long hi, long long& v) {
    // Skips at most one sign. For "-" or an empty text digits then points at the terminator, which
    // the next line refuses.
    const char* digits = text + (*text == '-' || *text == '+');
    bool number = *digits != '\0';
    for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
    // strtoll alone would accept leading blanks and trailing letters, hence the digit scan first.
    // When the result is false v may be 0 or out of range, so callers use it only on success.
    v = number ? strtoll(text, nullptr, 10) : 0;
    return number && v >= lo && v <= hi;
}

// A setting given as 1 or 0.
static bool flagValue(const char* text, const char* fmt) {
    // Compares whole words, so "01" and "+1" are refused, and the first character is then enough
    // to tell the two apart.
    if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0) usageError(fmt, text);
    return text[0] == '1';
}

RunOptions runOptionsOf(char** argv, const int* optActive) {
    RunOptions options;
    long long v;
    if (const char* text = optActive[optModels] ? argv[optActive[optModels]] : nullptr) {
        // The upper limit INT_MAX makes the cast to int below exact; the same holds for the
        // timeout.
        if (!decimalValue(text, 0, INT_MAX, v))
            usageError("c The value of -models must be a number of models, 0 for all: %s\n", text);
        options.models = (int)v;
    }
    if (const char* text = optActive[optShow] ? argv[optActive[optShow]] : nullptr)
        options.show = flagValue(text, "c The value of -show must be 1 or 0: %s\n");
    if (const char* text = optActive[optVerbose] ? argv[optActive[optVerbose]] : nullptr)
        options.verbose = flagValue(text, "c The value of -verbose must be 1 or 0: %s\n");
    if (const char* text = optActive[optTimeout] ? argv[optActive[optTimeout]] : nullptr) {
        // Starts at 1: recordOptions takes a timeout that is not positive as no limit.
        if (!decimalValue(text, 1, INT_MAX, v))
            usageError("c The value of -timeout must be a positive number of seconds: %s\n", text);
        options.timeout = (int)v;
    }
    return options;
}

// A split parameter: any int.
static int splitParameter(const char* name, const char* text) {
    long long v;
    if (!decimalValue(text, INT_MIN, INT_MAX, v))
        usageFailure("c The split parameter %s is not an integer: %s\n", name, text);
    return (int)v;
}

// Expects the whole argv of "vantrel CNF OUT -split pMu pDb k r [seed]", with the four parameters
// present at 4 to 7. Without a seed argv[8] is the null pointer that ends argv, which is why it is
// tested before being read.
SplitParameters splitParametersOf(char** argv) {
    SplitParameters p;
    p.pMu = splitParameter("pMu", argv[4]);
    p.pDb = splitParameter("pDb", argv[5]);
    p.k = splitParameter("k", argv[6]);
    p.r = splitParameter("r", argv[7]);
    if (p.pMu < 0 || p.pDb < 0)
        usageFailure("c The split parameter %s must not be negative: %d\n", p.pMu < 0 ? "pMu" : "pDb",
                     p.pMu < 0 ? p.pMu : p.pDb);
    if (p.k < 1) usageFailure("c The split parameter k must be at least 1: %d\n", p.k);
    if (p.r < 0 || p.r > 100) usageFailure("c The split parameter r must lie between 0 and 100: %d\n", p.r);
    // Held in a long long because the largest seed, 4294967295, exceeds an int.
    long long seed = 0;
    if (argv[8] != nullptr && !decimalValue(argv[8], 0, UINT32_MAX, seed))
        usageError("c The split seed must be an integer from 0 to 4294967295: %s\n", argv[8]);
    p.seed = (unsigned)seed;
    return p;
}

int psumPower(char** argv, const int* optActive, const char* aggregatorWord) {
    const char* text = optActive[optPower] ? argv[optActive[optPower]] : nullptr;
    // Comes before the aggregator test, so collectOptions can call this under any aggregation;
    // only a -power actually given is refused outside psum.
    if (text == nullptr) return AgregatorPsum::minPower;
    // Checked before the value, so "-a sum -power 99" is reported as a misplaced option, not as a
    // bad number.
    if (strcmp(aggregatorWord, "psum") != 0)
        usageError("c The option -power goes with -a psum only, not -a %s\n", aggregatorWord);
    long long v;
    if (!decimalValue(text, AgregatorPsum::minPower, AgregatorPsum::maxPower, v))
        usageError("c The value of -power must be an integer from 2 to 8: %s\n", text);
    return (int)v;
}

}  // namespace Minisat

namespace Minisat {

// Works like psumPower: the default when the option is absent, whatever the aggregation, then the
// test of the aggregation, then the value.
LexEncoding lexEncodingOf(char** argv, const int* optActive, const char* aggregatorWord) {
    const char* text = optActive[optLexEncoding] ? argv[optActive[optLexEncoding]] : nullptr;
    if (text == nullptr) return LexEncoding::pairwise;
    if (strcmp(aggregatorWord, "leximin") != 0 && strcmp(aggregatorWord, "leximax") != 0)
        usageError("c The option -lex-encoding goes with -a leximin or -a leximax only, not -a %s\n", aggregatorWord);
    if (strcmp(text, "pairwise") == 0) return LexEncoding::pairwise;
    // Whatever is not compact ends the process here, so the final return is reached for that word
    // alone.
    if (strcmp(text, "compact") != 0)
        usageError("c The value of -lex-encoding must be pairwise or compact: %s\n", text);
    return LexEncoding::compact;
}

}  // namespace Minisat
