// The command line's words and numbers.  Every check here ends, when it
// fails, in a usage failure (status Usage) whose line names the value out of
// place, so that nothing is read or written before the command line is
// known to be whole.  Numbers go through one reader, decimalValue: an
// optional sign and decimal digits, nothing else, within the range given.
#include "cli/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/encoding/MergingRemoved.h"
#include "core/encoding/Operators.h"
#include "core/run/OutputFiles.h"
#include "core/run/OutputNames.h"
#include "core/run/Report.h"
#include "core/solving/EngineRun.h"
#include "utils/Fatal.h"

namespace Minisat {

// The help text, around the lines that the tables of core/encoding/Operators.h
// give: the operators of -a, the operator options, the words of -within.
static const char* const helpHead =
    "vantrel " VANTREL_VERSION
    ": propositional belief merging compiled to CNF.\n"
    "An integrity constraint and n weighted sources are merged under a distance and an aggregation;\n"
    "the models of the result CNF projected on the input variables 1..N are the merged base.\n"
    "\n"
    "USAGE\n"
    "  vantrel INPUT OUT -d DISTANCE -a AGGREGATION [option value]...   merging mode\n"
    "  vantrel INPUT OUT -removed STRATEGY [option value]...            merging mode, removed sets\n"
    "  vantrel INPUT -info [-format F]                                  information mode\n"
    "  vantrel INPUT OUT -dimacs [-format F]                            INPUT as extended DIMACS in OUT.cnf\n"
    "  vantrel INPUT OUT -revise OP | -update OP [option value]...      revision and update of one base\n"
    "  vantrel CNF OUT -split pMu pDb k r [seed]                        split mode\n"
    "  vantrel -postulates -d DISTANCE -a AGGREGATION [option value]... postulate mode\n"
    "  vantrel -postulates -revise OP | -update OP [option value]...    postulates of revision, update\n"
    "  vantrel -h | --help        this help            vantrel --version   the version\n"
    "\n"
    "MERGING MODE: reads INPUT (plain or gzipped), writes OUT.wcnf (the optimisation problem),\n"
    "OUT.opt (the costs the solver printed) and OUT.cnf (the result). Options in any order:\n"
    "  -d hamming|drastic     the distance: weighted Hamming or weighted drastic (required)\n";
// Printed right after the help of -power. Nothing is put between the pieces when they are joined,
// so each piece has to end with its own newline.
static const char* const helpMerging =
    "  -path SOLVER           the MaxSAT solver, run on OUT.wcnf (default: none, nothing is optimised)\n"
    "  -solver builtin        the program's own MaxSAT engine, in the process, in place of -path\n"
    "  -models K              list at most K merged models with their distances, 0 for all\n"
    "                         (default: no listing; needs -path or -solver)\n"
    "  -show 1|0              1: OUT.cnf opens with \"c t pmc\" and \"c p show 1 .. N 0\" (default 0)\n"
    "  -verbose 1|0           1: size and time of every stage, file and solver run, and the solver's\n"
    "                         standard error as it comes (default 0, which shows it only on a failure)\n"
    "  -timeout S             seconds allowed to each solver run, S >= 1 (default: no limit)\n"
    "  -report FILE.json      write a JSON report of the run, also on failure (default: none)\n"
    "  -enumeration-limit K   the most minimal sets or models of a base that an operator enumerates,\n"
    "                         K >= 1 (default 100000; past it the run stops, status 3)\n"
    "  -format dimacs|profile the format of INPUT (default: profile when its name ends in .profile\n"
    "                         or .profile.gz, dimacs otherwise)\n";
// Finishes the sentence that the -revise line of helpText leaves open at "by the", so neither can
// be reworded alone. Its indent of 25 spaces matches the text column of helpLine.
static const char* const helpChange =
    "                         integrity constraint (dalal: -d hamming -a sum, with -path or -solver;\n"
    "                         the others need no solver, and OUT.cnf is their only file)\n";
// Continues the first -within line of helpText, which stops at "a profile's".
static const char* const helpWithin =
    "                         source) is an item; the distance to the source is the sum or the largest\n"
    "                         of the distances to its items (default: none)\n";
// Continues the -removed line of helpText, which stops at "the items are those".
static const char* const helpRemoved =
    "                         of -within; the models of the constraint whose falsified items form a\n"
    "                         removed set (none falsifies a proper subset) of least weighted count\n"
    "                         (sigma), distinct formulas (card), largest weighted count (max), leximax\n"
    "                         of the counts (gmax), or any (inclusion)\n";
// Ends inside the part on the postulate mode: the -within, -revise and -update lines that helpText
// adds next are options of that mode, and helpTail goes on with the rest of them.
static const char* const helpQuestions =
    "QUESTIONS, answered after the run (names or numbers of the input's atoms; merged marks need -path):\n"
    "  -table text|md|tex     every model of the integrity constraint with its distance to each source,\n"
    "                         its aggregate and a mark on the merged ones, as aligned text, Markdown or LaTeX\n"
    "  -table-limit K         the most models the table shows, K >= 1 (default 4096; past it, their count)\n"
    "  -table-file FILE       write the table to FILE, whole or not at all, instead of standard output\n"
    "  -explain \"ATOMS\"       the interpretation with these true atoms (all others false): the clauses\n"
    "                         (a profile's formulas) it violates, its distances, aggregate, the optimum\n"
    "                         and whether it is merged\n"
    "  -entails \"FORMULA\"     whether every merged model satisfies FORMULA, else one that does not\n"
    "  -consistent \"FORMULA\"  whether some merged model satisfies FORMULA, and one that does\n"
    "  -formula 1|0           1: the merged base as a formula over the atoms, a disjunction of prime\n"
    "                         implicants (default 0)\n"
    "INFORMATION MODE: prints the sizes of the instance, its sources and its variable weights.\n"
    "POSTULATE MODE: checks the postulates IC0-IC8, Maj and Arb of the operator on random profiles,\n"
    "merged in the process; prints a line per postulate and a smallest counterexample of each violation.\n"
    "With -removed STRATEGY in place of -d and -a: removed-set merging, each clause of a source an item.\n";
// Opens with the last options of the postulate mode, so it has to follow the lines that helpText
// builds for that mode.
static const char* const helpTail =
    "  -count K               the number of random profiles (default 200)\n"
    "  -seed S                the seed of the random profiles (default 0)\n"
    "  -atoms N               the atoms of the profiles, 1 to 6 (default 3)\n"
    "  -quota K               the quota of -a quota (default: a strict majority of each profile's weight)\n"
    "  -owa W1,...,Wm         the weights of -a owa (required there; past Wm, Wm again)\n"
    "SPLIT MODE: makes a merging instance OUT.cnfs out of an unsatisfiable CNF: a satisfiable part\n"
    "(about pMu percent of the clauses) becomes the integrity constraint, k bases are drawn from the\n"
    "cores of the rest and completed up to pDb percent of the clauses; r percent of the bases get back\n"
    "the clauses cut out of the cores, to contradict the integrity constraint, the others agree with it;\n"
    "seed (default 0) drives the choices.\n"
    "\n"
    "INPUT FORMAT (extended DIMACS):\n"
    "  p cnf N n              N variables, n sources; clauses before the first s line: the integrity constraint\n"
    "  s W                    a source of weight W >= 1; its clauses follow, each ending with 0\n"
    "  w V W | w [LO HI] W    variable V, or variables LO to HI, weigh W >= 0 (default 1)\n"
    "  c name V TEXT          variable V is called TEXT in listings and reports\n"
    "  c ...                  any other comment\n"
    "PROFILE FORMAT: one item per line, # starts a comment:\n"
    "  atoms A B ...          the atoms, numbered 1, 2, ... in this order (optional)\n"
    "  weight A W             atom A weighs W >= 0 (default 1)\n"
    "  constraint             the integrity constraint: the formulas on the lines that follow\n"
    "  source [NAME] [W]      a source of weight W >= 1 (default 1): the formulas that follow\n"
    "  FORMULA                atoms, true, false, ! ~ not, & and, | or, -> and <-> (weakest), parentheses\n"
    "\n"
    "EXIT STATUS: 0 success, help or version; 1 a file cannot be opened or written;\n"
    "  2 interrupted, the solver run failed or ran out of time; 3 malformed or inconsistent input,\n"
    "  no optimum from the solver, memory exhausted; 64 usage error.\n";

// The help and the version end here: a success only when standard output
// took them (not on a full disk), else one line and status FileError.
[[noreturn]] static void endPrinted() {
    // Standard output is buffered, so a full disk may show only when the text is flushed. The
    // flush comes first for that reason, and ferror then catches a write that had already failed
    // before it.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "ERROR! Could not write the standard output: %s\n", strerror(errno));
        exit(static_cast<int>(ExitStatus::FileError));
    }
    exit(static_cast<int>(ExitStatus::Success));
}

// "  WORD" and `text` from column 26 on, on the next line when WORD is longer
// than 22 characters.
static std::string helpLine(const std::string& word, const char* text) {
    // The text starts after 25 columns: two spaces, the word and the gap. A word of 5 characters
    // gets 18 spaces and one of 22 gets a single space; a longer one leaves its line and the text
    // starts on the next, after 25 spaces.
    const std::string gap = word.size() <= 22 ? std::string(23 - word.size(), ' ') : "\n" + std::string(25, ' ');
    return "  " + word + gap + text + "\n";
}

// Joins the fixed pieces with lines built from the operator tables, so the names listed come from
// the same tables as the checks. The order matters: several fixed pieces finish a sentence begun
// by the helpLine just before them.
static std::string helpText() {
    // Used twice below, once for the merging mode and once for the postulate mode.
    const std::string within = "-within " + withinNames("|");
    return helpHead +
           helpLine("-a " + operatorNames("|"), "the aggregation of the source-weighted distances (required)") +
           operatorOptions()[optionPower].help + helpMerging +
           helpLine("-revise " + changeOperatorNames(ChangeKind::Revision, "|"),
                    "in place of -d and -a: revise the base K, the one source, by the") +
           helpChange +
           helpLine("-update " + changeOperatorNames(ChangeKind::Update, "|"),
                    "in place of -d and -a: update K by the integrity constraint") +
           helpLine(within, "DA² merging: each clause of a source (each formula line of a profile's") + helpWithin +
           helpLine("-removed " + removedNames("|"), "removed-set merging in place of -d and -a: the items are those") +
           helpRemoved + operatorOptions()[optionLexEncoding].help + operatorOptions()[optionQuota].help +
           operatorOptions()[optionOwa].help + helpQuestions + helpLine(within, "DA² merging (default: none)") +
           helpLine("-revise " + changeOperatorNames(ChangeKind::Revision, "|"),
                    "in place of -d and -a: the postulates R1-R6 of this revision") +
           helpLine("-update " + changeOperatorNames(ChangeKind::Update, "|"),
                    "in place of -d and -a: the postulates U1-U8 of this update") +
           helpTail;
}

// The text goes through fputs and not printf, so a percent sign in a table's help would be printed
// as it stands. Control does not come back to the caller, since endPrinted exits.
void help() {
    fputs(helpText().c_str(), stdout);
    endPrinted();
}

void version() {
    printf("vantrel %s\n", VANTREL_VERSION);
    endPrinted();
}

static bool asksForHelp(const char* word) { return strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0; }

// Declared ahead because helpOrVersion needs it before the table of option words is defined.
static bool isOptionWord(const char* word);

// An output base name names files: "" or a folder ("dir/", "dir/.") would
// make the outputs hidden files ".wcnf", ".cnf" ... of that folder.
static void checkOutputName(const char* name) {
    // Has its own message because the general one below quotes the name, and here there is nothing
    // to quote.
    if (*name == '\0') usageFailure("c The output name is empty\n");
    // Keeps what follows the last slash, or the whole name without one: "out/run" gives "run",
    // while "out/" gives an empty part and is refused.
    const char* last = strrchr(name, '/');
    last = last != nullptr ? last + 1 : name;
    if (*last == '\0' || strcmp(last, ".") == 0 || strcmp(last, "..") == 0)
        usageError("c The output name must end in a file name, not a folder: %s\n", name);
}

// Looks at the fixed words before any option is read. It returns only when both argv[1] and
// argv[2] exist and argv[2] is not an option of the merging mode, so later code can index them.
// The word -info passes, because it stands in the place of the output name and is not in the
// option table.
void helpOrVersion(int argc, char** argv) {
    // The count is tested first, since argv[1] may be read only when a word was given. A bare call
    // prints the help and counts as a success.
    if (argc < 2 || asksForHelp(argv[1])) help();
    if (strcmp(argv[1], "--version") == 0) version();
    // Comes after the help and the version, which are complete with a single word.
    if (argc < 3) usageError("c The output name (or -info) is missing after %s\n", argv[1]);
    // "INPUT -d hamming ..." forgot the output name: the option would be
    // taken for it, and its value for an unknown option.
    if (isOptionWord(argv[2]) || strcmp(argv[2], "-dimacs") == 0 || strcmp(argv[2], "-split") == 0)
        usageFailure("c The output name is missing after %s: %s is an option\n", argv[1], argv[2]);
    // The merging mode checks its output name once its report is started.
    if (argc > 3 && (strcmp(argv[3], "-dimacs") == 0 || strcmp(argv[3], "-split") == 0)) checkOutputName(argv[2]);
}

// The option words by slot; the lines of the settings of the run in the
// options block are labelled by `runOptionLabels`, from optModels on.
static const char* const optionWords[] = {
    "-d",       "-a",          "-path",         "-models",     "-show",   "-verbose",           "-timeout",
    "-power",   "-report",     "-format",       "-within",     "-table",  "-table-limit",       "-explain",
    "-entails", "-consistent", "-lex-encoding", "-table-file", "-solver", "-enumeration-limit", "-formula",
    "-revise",  "-update",     "-removed",      "-quota",      "-owa"};
// The searches by word run up to nbOptions, so a shorter table would be read past its end. Only
// the number of words is checked here: their order must also follow the slots, or a value would be
// filed under another option.
static_assert(sizeof optionWords / sizeof optionWords[0] == nbOptions, "one word per option slot");
static const char* const runOptionLabels[] = {
    "models  ",          "show    ",    "verbose ", "timeout ", "power   ",   "report  ", "format  ",   "within  ",
    "table   ",          "table-limit", "explain ", "entails ", "consistent", "encoding", "table-file", "solver  ",
    "enumeration-limit", "formula ",    "revise  ", "update  ", "removed ",   "quota   ", "owa     "};
// A label is found at slot - optModels, so the labels must keep the order of optionWords from
// -models on. The three slots before it, -d, -a and -path, have print lines of their own in
// collectOptions.
static_assert(sizeof runOptionLabels / sizeof runOptionLabels[0] == nbOptions - optModels, "one label per setting");

static bool isOptionWord(const char* word) {
    for (const char* option : optionWords)
        if (strcmp(word, option) == 0) return true;
    return false;
}

// The report, when one is asked for, starts before anything else is checked.
// A report named as a file of the run (its outputs, its lock) would destroy
// it: a usage error, and no report.  A report named as the input is not
// started, not even to say why the run stops (the input check refuses it).
// The report started is the run's, written when the process ends.
static void startReport(char** argv, int nb, char** full, std::unique_ptr<Report>& report) {
    // This runs before the options are parsed, so it looks for -report itself instead of using the
    // slots.
    const char* path = nullptr;
    // Steps over word and value together, so a value spelled "-report" is not taken for the
    // option. A last word without a value is left to collectOptions to refuse. When the option is
    // repeated the last one wins, as it does there.
    for (int i = 0; i + 1 < nb; i += 2)
        if (strcmp(argv[i], "-report") == 0) path = argv[i + 1];
    if (path == nullptr) return;
    // The output name has not been checked yet: collectOptions does that after this call, so that
    // a refused name can still be told in the report.
    const OutputNames names(full[2]);
    for (const std::string* file : {&names.wcnf, &names.opt, &names.cnf, &names.lock})
        if (sameFileName(path, *file)) usageError("c The report would overwrite a file of the run: %s\n", path);
    if (sameFileName(path, full[1])) return;
    report.reset(new Report(path));
    // Asked for at once, so that a usage failure in the checks that follow still leaves a report.
    report->writeAtExit();
    report->option("output", std::string(full[2]));
}

// The options as the report keeps them, once all are known to be valid.
static void recordOptions(char** full, const int* optActive, const ChangeOperator* change, Report* r) {
    // There is no report when -report was not given, and none when it named the input.
    if (r == nullptr) return;
    // Parses the same words again. collectOptions has already accepted them, so no usage failure
    // is expected from here.
    const RunOptions options = runOptionsOf(full, optActive);
    // The three ways to merge exclude each other. The order of the tests matters: with a change or
    // a removed-set strategy the slots of -d and -a hold 0, and reading them would yield the
    // program's name.
    if (change != nullptr) {
        r->option(change->kind == ChangeKind::Revision ? "revise" : "update", std::string(change->name));
    } else if (const char* removed = removedWord(full, optActive)) {
        r->option("removed", std::string(removed));
    } else {
        const char* aggregation = aggregatorWordOf(full, optActive);
        r->option("distance", std::string(full[optActive[optDistance]]));
        // The operator is dereferenced without a test because checkMergingWords has already found
        // it in the table.
        recordOperator(*r, *findOperator(aggregation), operatorSettingsOf(full, optActive, aggregation));
    }
    if (const char* within = withinWord(full, optActive)) r->option("within", std::string(within));
    // This line and the next write the same field, but not both in one run: runOptionsOf refuses
    // -path together with -solver.
    if (optActive[optPath]) r->option("solver", std::string(full[optActive[optPath]]));
    if (options.engine) r->option("solver", std::string(engineName));
    // The value 0 asks for all models, so the test is >= 0; a negative count means that no listing
    // was asked for.
    if (options.models >= 0) r->option("models", (long long)options.models);
    if (options.models >= 0) r->listingAsked();
    if (options.timeout > 0) r->option("timeout", (long long)options.timeout);
    // Tested by slot and not by value: the limit has a positive default, so the number alone would
    // not tell whether it was given.
    if (optActive[optEnumerationLimit]) r->option("enumeration_limit", options.enumerationLimit);
    r->option("show", options.show);
    r->option("verbose", options.verbose);
    // Recorded only when the word was given; without it the format follows from the name of the
    // input.
    if (const char* format = formatWordOf(full, optActive)) r->option("format", std::string(format));
    const QuestionOptions questions = questionOptionsOf(full, optActive);
    // Each question asked has its field, null until it is answered.
    if (!questions.table.empty()) {
        r->option("table", questions.table);
        // Recorded even when -table-limit was not given, since the default then bounds the table.
        r->option("table_limit", questions.tableLimit);
        r->asked("table");
    }
    // The flag decides, not the text, so a question asked with an empty text is recorded too.
    if (questions.explain) {
        r->option("explain", questions.explainAtoms);
        r->asked("explain");
    }
    if (questions.entails) {
        r->option("entails", questions.entailsFormula);
        r->asked("entails");
    }
    if (questions.consistent) {
        r->option("consistent", questions.consistentFormula);
        r->asked("consistent");
    }
    if (questions.formula) {
        r->option("formula", true);
        r->asked("formula");
    }
}

// Removed-set merging takes no distance, aggregation nor within-source
// aggregation; the operator options only where its aggregator takes them
// (-lex-encoding for gmax); -table needs an aggregate, which inclusion has
// not.
static int slotOf(OperatorOptionId o);

// Expects a strategy that removedWord has accepted, since the entry found for it is used without a
// null test.
static void checkRemovedOptions(const int* optActive, const char* removed) {
    for (int slot : {optDistance, optAggregator, optWithin})
        if (optActive[slot] != 0) usageError("c -removed merges without %s\n", optionWords[slot]);
    const RemovedEntry* entry = findRemoved(removed);
    for (int o = 0; o < nbOperatorOptions; ++o) {
        const int slot = slotOf((OperatorOptionId)o);
        // A strategy without an aggregation gets a null operator here, and the test below then
        // refuses every operator option given with it.
        const Operator* op = entry->aggregation != nullptr ? findOperator(entry->aggregation) : nullptr;
        // The slot is compared with nbOptions first: slotOf returns that number for an option
        // without a command-line word, and optActive has no such element. For example, -quota
        // given with -removed inclusion ends here.
        if (slot < nbOptions && optActive[slot] != 0 && (op == nullptr || !op->takes((OperatorOptionId)o)))
            usageFailure("c The option %s does not go with -removed %s\n", operatorOptions()[(size_t)o].word, removed);
    }
    // Reads the entry itself and not aggregatorWordOf, which would answer "sum" for a strategy
    // without an aggregation and let the table through.
    if (entry->aggregation == nullptr && optActive[optTable] != 0)
        usageError("c -table takes an aggregate: -removed %s has none\n", removed);
}

// Here `argv` starts at the first option and `shift` counts the words before it. The caller must
// hand in `optActive` filled with zeros, as 0 stands for an option not given. The steps go from
// starting the report through filling the slots and checking words and combinations to recording
// and printing, so that nothing refused is recorded as an option or listed.
void collectOptions(char** argv, int nb, int* optActive, int shift, std::unique_ptr<Report>& report) {
    // Back to the whole command line, which the indices kept in optActive refer to. With shift 3,
    // "vantrel in out -d hamming" has -d at i = 0 and stores 0 + 3 + 1 = 4, and full[4] is
    // "hamming".
    char** full = argv - shift;
    startReport(argv, nb, full, report);
    checkOutputName(full[2]);
    for (int i = 0; i < nb; i += 2) {
        int slot = 0;
        while (slot < nbOptions && strcmp(argv[i], optionWords[slot]) != 0) ++slot;
        // Help is recognised only where an option word is expected; "-h" standing as the value of
        // an option is kept as that value.
        if (slot == nbOptions && asksForHelp(argv[i])) help();
        // Tested before the missing value, so that a stray last word is reported as unknown and
        // not as lacking a value.
        if (slot == nbOptions) usageError("c Unknown option: %s\n", argv[i]);
        if (i + 1 >= nb) usageError("c The option %s needs a value\n", argv[i]);
        // The index is at least 1, which leaves 0 free to mean "not given". A repeated option
        // overwrites the earlier index, so its last value counts.
        optActive[slot] = i + shift + 1;
    }
    // Has to come before the checks of merging: it refuses the merging options given with a
    // change, -removed among them, so at most one of `change` and `removed` is set afterwards.
    const ChangeOperator* change = changeOperatorOf(full, optActive);
    const char* removed = removedWord(full, optActive);
    if (removed != nullptr) {
        checkRemovedOptions(optActive, removed);
    } else if (change == nullptr) {
        // Needed before the next call, which would otherwise take full[0], the program's name, for
        // a distance or an aggregation.
        for (int slot : {optDistance, optAggregator})
            if (optActive[slot] == 0) usageError("c The option %s is required\n", optionWords[slot]);
        checkMergingWords(full[optActive[optDistance]], full[optActive[optAggregator]]);
    }
    // This call and those like it below are made for their checks alone and their results are
    // dropped. The functions are called again where the values are needed.
    runOptionsOf(full, optActive);
    // Skipped for a change, which has no aggregation word to look up; changeOperatorOf has already
    // refused -power there.
    if (change == nullptr) operatorOptionValue(full, optActive, optionPower, aggregatorWordOf(full, optActive));
    formatWordOf(full, optActive);
    withinWord(full, optActive);
    questionOptionsOf(full, optActive);
    if (change == nullptr) {
        const char* aggregation = aggregatorWordOf(full, optActive);
        operatorOptionValue(full, optActive, optionLexEncoding, aggregation);
        operatorOptionValue(full, optActive, optionQuota, aggregation);
        operatorOptionValue(full, optActive, optionOwa, aggregation);
        // Left out for removed sets, which have no distance word to compare with what the operator
        // takes.
        if (removed == nullptr) checkOperatorNeeds(optActive, full[optActive[optDistance]], aggregation);
    }
    // Placed after the last check, so the options in the report are ones that passed.
    recordOptions(full, optActive, change, report.get());
    printf("c Options activated\n");
    // In the other two modes both slots are 0 and would print the program's name. The change or
    // the strategy appears in the loop over the settings below.
    if (change == nullptr && removed == nullptr) {
        printf("c\t\tdistance : %s\n", full[optActive[optDistance]]);
        printf("c\t\taggregator: %s\n", full[optActive[optAggregator]]);
    }
    if (optActive[optPath]) printf("c\t\tpath    : %s\n", full[optActive[optPath]]);
    for (int slot = optModels; slot < nbOptions; ++slot)
        if (optActive[slot]) printf("c\t\t%s: %s\n", runOptionLabels[slot - optModels], full[optActive[slot]]);
    printf("c\n");
}

// Returns null when neither option is given. Otherwise it returns a known operator, once the
// options that belong to merging have been refused, so callers can use a result that is not null
// without further checks.
const ChangeOperator* changeOperatorOf(char** argv, const int* optActive) {
    if (optActive[optRevise] != 0 && optActive[optUpdate] != 0)
        usageFailure("c The options -revise and -update name two changes: give one\n");
    // Also picks -update when neither was given; the next line sorts that case out.
    const int slot = optActive[optRevise] != 0 ? optRevise : optUpdate;
    if (optActive[slot] == 0) return nullptr;
    const ChangeKind kind = slot == optRevise ? ChangeKind::Revision : ChangeKind::Update;
    const char* word = argv[optActive[slot]];
    const ChangeOperator* op = findChangeOperator(kind, word);
    if (op == nullptr)
        usageFailure("c Unknown %s operator: %s (%s)\n", kind == ChangeKind::Revision ? "revision" : "update", word,
                     changeOperatorNames(kind, nullptr).c_str());
    // Covers the options that choose or tune a merging operator. Those of the run itself, such as
    // -path, -models or -timeout, are left free, since a change may use them.
    for (int other : {optDistance, optAggregator, optWithin, optPower, optLexEncoding, optRemoved, optQuota, optOwa})
        if (optActive[other] != 0)
            usageFailure("c The option %s goes with merging, not with %s\n", optionWords[other], optionWords[slot]);
    // The table shows aggregates: dalal's, which merges, has one.
    if (!op->mergesAsSum && optActive[optTable] != 0)
        usageFailure("c The option -table needs an aggregate, which %s %s has not\n", optionWords[slot], op->name);
    return op;
}

// Shared by the merging and the postulate modes. Once it returns, findOperator is known to find
// the aggregation, and several callers dereference its result on that ground.
void checkMergingWords(const char* distanceWord, const char* aggregatorWord) {
    if (strcmp(distanceWord, "hamming") != 0 && strcmp(distanceWord, "drastic") != 0)
        usageError("c Unknown distance: %s\n", distanceWord);
    if (findOperator(aggregatorWord) == nullptr)
        usageFailure("c Unknown aggregator: %s (%s)\n", aggregatorWord, operatorNameList().c_str());
}

// A decimal integer: an optional sign, then digits only, within [lo, hi]
// (lo > LLONG_MIN, hi < LLONG_MAX: a value beyond long long reads as one of
// these two and is refused).
static bool decimalValue(const char* text, long long lo, long long hi, long long& v) {
    // Adds 0 or 1 to step over a single sign. In "+-5" the second sign is then met as a digit and
    // refused.
    const char* digits = text + (*text == '-' || *text == '+');
    // An empty text or a lone sign leaves no digit and is not a number.
    bool number = *digits != '\0';
    // Every character is checked here because strtoll alone would accept leading blanks and stop
    // quietly at the first foreign character, reading "30s" as 30.
    for (const char* p = digits; *p; ++p) number = number && *p >= '0' && *p <= '9';
    // Reads from `text` and not from `digits`, to keep the sign. `v` is set to 0 when the text is
    // not a number, so it is assigned on every path.
    v = number ? strtoll(text, nullptr, 10) : 0;
    // With lo = 1, "+30" passes as 30 while "0" and "-5" are refused.
    return number && v >= lo && v <= hi;
}

// A setting given as 1 or 0.
static bool flagValue(const char* text, const char* fmt) {
    // Compares whole words, so "01" or "yes" is refused. The format received must hold exactly one
    // %s, for the text.
    if (strcmp(text, "1") != 0 && strcmp(text, "0") != 0) usageError(fmt, text);
    return text[0] == '1';
}

// Each option not given keeps the default of RunOptions. The result depends on the arguments
// alone, so the function can be called for its checks and again for its values. Here `argv` is the
// whole command line, which the indices in optActive refer to.
RunOptions runOptionsOf(char** argv, const int* optActive) {
    RunOptions options;
    long long v;
    if (const char* text = optActive[optModels] ? argv[optActive[optModels]] : nullptr) {
        // The upper bound INT_MAX keeps the cast to int below from losing anything; 0 is accepted
        // because it asks for all models.
        if (!decimalValue(text, 0, INT_MAX, v))
            usageError("c The value of -models must be a number of models, 0 for all: %s\n", text);
        options.models = (int)v;
    }
    if (const char* text = optActive[optShow] ? argv[optActive[optShow]] : nullptr)
        options.show = flagValue(text, "c The value of -show must be 1 or 0: %s\n");
    if (const char* text = optActive[optVerbose] ? argv[optActive[optVerbose]] : nullptr)
        options.verbose = flagValue(text, "c The value of -verbose must be 1 or 0: %s\n");
    if (const char* text = optActive[optTimeout] ? argv[optActive[optTimeout]] : nullptr) {
        // Starts at 1, so 0 cannot be given to mean "no limit"; leaving the option out does that.
        if (!decimalValue(text, 1, INT_MAX, v))
            usageError("c The value of -timeout must be a positive number of seconds: %s\n", text);
        options.timeout = (int)v;
    }
    if (const char* text = optActive[optSolver] ? argv[optActive[optSolver]] : nullptr) {
        if (strcmp(text, engineName) != 0) usageError("c The value of -solver must be builtin: %s\n", text);
        // Testing for the clash in this branch is enough, since it needs both options to be
        // present.
        if (optActive[optPath]) usageFailure("c The options -path and -solver name two solvers: give one\n");
        options.engine = true;
    }
    if (const char* text = optActive[optEnumerationLimit] ? argv[optActive[optEnumerationLimit]] : nullptr) {
        // The bound stops one short of LLONG_MAX because strtoll returns that very value for a
        // number too large, and decimalValue must be able to tell it from an accepted one.
        if (!decimalValue(text, 1, LLONG_MAX - 1, v))
            usageError("c The value of -enumeration-limit must be a positive number: %s\n", text);
        options.enumerationLimit = v;
    }
    return options;
}

// Reads the slots in a fixed order, so the order of the words on the command line does not matter:
// -table is handled first and the options that depend on it can test `q.table`. The whole command
// line must be passed, as the output name is read from argv[2].
QuestionOptions questionOptionsOf(char** argv, const int* optActive) {
    QuestionOptions q;
    // Gives the text of a slot, or null when the option is absent, so each block below runs only
    // for an option given.
    auto value = [&](int slot) { return optActive[slot] ? argv[optActive[slot]] : nullptr; };
    if (const char* text = value(optTable)) {
        if (strcmp(text, "text") != 0 && strcmp(text, "md") != 0 && strcmp(text, "tex") != 0)
            usageError("c The value of -table must be text, md or tex: %s\n", text);
        q.table = text;
    }
    if (const char* text = value(optTableLimit)) {
        // An empty `q.table` means that -table was not given, as the words it accepts are not
        // empty.
        if (q.table.empty()) usageError("c The option -table-limit goes with -table only: %s\n", text);
        long long v;
        if (!decimalValue(text, 1, INT_MAX, v))
            usageError("c The value of -table-limit must be a number of models, at least 1: %s\n", text);
        q.tableLimit = v;
    }
    if (const char* text = value(optTableFile)) {
        if (q.table.empty()) usageError("c The option -table-file goes with -table only: %s\n", text);
        if (*text == '\0') usageFailure("c The table file name is empty\n");
        // The table is written besides the outputs of the run, so a name shared with one of them
        // would make one file replace the other.
        const OutputNames names(argv[2]);
        for (const std::string* file : {&names.wcnf, &names.opt, &names.cnf, &names.lock})
            if (sameFileName(text, *file)) usageError("c The table file would overwrite a file of the run: %s\n", text);
        // The report is written when the process ends, so with the same name it would replace a
        // table already written.
        if (const char* report = value(optReport))
            if (sameFileName(text, report)) usageError("c The table file would overwrite the report: %s\n", text);
        q.tableFile = text;
    }
    if (const char* text = value(optExplain)) {
        // Set whatever the text is, so an empty list of atoms still counts as a question.
        q.explain = true;
        q.explainAtoms = text;
    }
    if (const char* text = value(optEntails)) {
        q.entails = true;
        q.entailsFormula = text;
    }
    if (const char* text = value(optConsistent)) {
        q.consistent = true;
        q.consistentFormula = text;
    }
    if (const char* text = value(optFormula))
        q.formula = flagValue(text, "c The value of -formula must be 1 or 0: %s\n");
    return q;
}

// A split parameter: any int.
static int splitParameter(const char* name, const char* text) {
    // The range is that of int, so the cast is exact; the limits proper to each parameter are
    // checked by splitParametersOf.
    long long v;
    if (!decimalValue(text, INT_MIN, INT_MAX, v))
        usageFailure("c The split parameter %s is not an integer: %s\n", name, text);
    return (int)v;
}

// The caller must have made sure that argv[4] to argv[7] exist. All four are read as integers
// before any limit is tested, so a malformed word is reported ahead of a value out of range.
SplitParameters splitParametersOf(char** argv) {
    SplitParameters p;
    p.pMu = splitParameter("pMu", argv[4]);
    p.pDb = splitParameter("pDb", argv[5]);
    p.k = splitParameter("k", argv[6]);
    p.r = splitParameter("r", argv[7]);
    // When both are negative, the message names pMu and shows its value.
    if (p.pMu < 0 || p.pDb < 0)
        usageFailure("c The split parameter %s must not be negative: %d\n", p.pMu < 0 ? "pMu" : "pDb",
                     p.pMu < 0 ? p.pMu : p.pDb);
    if (p.k < 1) usageFailure("c The split parameter k must be at least 1: %d\n", p.k);
    if (p.r < 0 || p.r > 100) usageFailure("c The split parameter r must lie between 0 and 100: %d\n", p.r);
    long long seed = 0;
    // The seed is optional. With exactly four parameters argv[8] is the null pointer that ends
    // argv, so the test is valid without knowing argc, and the seed stays 0.
    if (argv[8] != nullptr && !decimalValue(argv[8], 0, UINT32_MAX, seed))
        usageError("c The split seed must be an integer from 0 to 4294967295: %s\n", argv[8]);
    p.seed = (unsigned)seed;
    return p;
}

// Returns the word it was given once it is accepted, so both readers of -format share one check
// and one message.
static const char* checkedFormat(const char* word) {
    if (strcmp(word, "dimacs") != 0 && strcmp(word, "profile") != 0)
        usageError("c The value of -format must be dimacs or profile: %s\n", word);
    return word;
}

const char* formatWordOf(char** argv, const int* optActive) {
    return optActive[optFormat] ? checkedFormat(argv[optActive[optFormat]]) : nullptr;
}

// For the modes without option slots, where -format may stand only at position `at`. Null means
// that another word, or none, stands there; such a word is not refused here.
const char* modeFormatWord(int argc, char** argv, int at) {
    // The count is compared first, so argv[at] is read only when it exists.
    if (argc <= at || strcmp(argv[at], "-format") != 0) return nullptr;
    if (argc <= at + 1) usageError("c The option %s needs a value\n", argv[at]);
    return checkedFormat(argv[at + 1]);
}

// Checks the word on every call, so a result that is not null has an entry, and callers use
// findRemoved on it without a test.
const char* removedWord(char** argv, const int* optActive) {
    const char* text = optActive[optRemoved] ? argv[optActive[optRemoved]] : nullptr;
    if (text != nullptr && findRemoved(text) == nullptr)
        usageFailure("c Unknown removed-set strategy: %s (%s)\n", text, removedNames(nullptr).c_str());
    return text;
}

// Without -removed, -a must have been given: an empty slot would return argv[0]. With it, the word
// comes from the strategy's entry.
const char* aggregatorWordOf(char** argv, const int* optActive) {
    const char* removed = removedWord(argv, optActive);
    if (removed == nullptr) return argv[optActive[optAggregator]];
    const char* aggregation = findRemoved(removed)->aggregation;
    // A strategy without an aggregation still needs a word that findOperator knows, and "sum"
    // serves. checkRemovedOptions has by then refused the operator options for it, so the lookups
    // of those options return defaults.
    return aggregation != nullptr ? aggregation : "sum";
}

// Null means that no within-source aggregation was asked for; a word returned is one that
// findWithin knows.
const char* withinWord(char** argv, const int* optActive) {
    const char* text = optActive[optWithin] ? argv[optActive[optWithin]] : nullptr;
    if (text != nullptr && findWithin(text) == nullptr) usageError("c Unknown within-source aggregation: %s\n", text);
    return text;
}

// -quota and -owa of the postulate mode: each with its aggregation only,
// -owa required with -a owa, -a quota with -d drastic only.
static void postulateOperatorOptions(PostulateParameters& p, const char* quota, const char* owa) {
    // Dereferenced at once: postulateParametersOf has passed the word through checkMergingWords
    // before it calls this.
    const Operator& op = *findOperator(p.aggregation);
    const std::pair<OperatorOptionId, const char*> given[] = {{optionQuota, quota}, {optionOwa, owa}};
    for (const auto& g : given) {
        const OperatorOption& option = operatorOptions()[(size_t)g.first];
        if (g.second == nullptr) {
            // Being a list is what makes an absent option an error here. A missing -quota is
            // accepted and `given` is left as it was, so that the default can apply.
            if (op.takes(g.first) && option.isList)
                usageFailure("c The option %s is required with -a %s\n", option.word, op.name);
            continue;
        }
        // An option that the aggregation would not use is refused rather than silently dropped.
        if (!op.takes(g.first))
            usageFailure("c The option %s goes with %s only, not -a %s\n", option.word,
                         operatorsTaking(g.first, "-a ").c_str(), p.aggregation);
        long long v = 0;
        // A list is read straight into the settings and leaves `v` at 0; a single number goes to
        // `v`, within the limits that the option's table entry gives.
        const bool valid = option.isList ? optionListOf(g.first, g.second, p.settings.list[g.first])
                                         : decimalValue(g.second, option.lowest, option.highest, v);
        if (!valid) usageError("%s\n", optionValueRefusal(g.first, g.second).c_str());
        p.settings.given[g.first] = true;
        p.settings.value[g.first] = v;
    }
    // A null `onlyDistance` means that the operator goes with either distance.
    if (op.onlyDistance != nullptr && strcmp(p.distance, op.onlyDistance) != 0)
        usageFailure("c -a %s takes -d %s only, not -d %s\n", op.name, op.onlyDistance, p.distance);
}

// The operator of "-postulates -revise OP" or "-update OP": one of them, and
// neither -d, -a nor -within with it.
static void changePostulateWords(PostulateParameters& p, const char* revise, const char* update) {
    if (revise != nullptr && update != nullptr)
        usageFailure("c The options -revise and -update name two changes: give one\n");
    const char* word = revise != nullptr ? "-revise" : "-update";
    // Relies on the parsing loop of postulateParametersOf having filled these fields already; a
    // null one was not given.
    const std::pair<const char*, const char*> merging[] = {
        {"-d", p.distance}, {"-a", p.aggregation}, {"-within", p.within}};
    for (const auto& option : merging)
        if (option.second != nullptr)
            usageFailure("c The option %s goes with merging, not with %s\n", option.first, word);
    const ChangeKind kind = revise != nullptr ? ChangeKind::Revision : ChangeKind::Update;
    const char* name = revise != nullptr ? revise : update;
    // Once set, `p.change` also tells the caller that a change is to be checked and not a merging.
    p.change = findChangeOperator(kind, name);
    if (p.change == nullptr)
        usageFailure("c Unknown %s operator: %s (%s)\n", kind == ChangeKind::Revision ? "revision" : "update", name,
                     changeOperatorNames(kind, nullptr).c_str());
}

// Collects the texts first, then settles which operator is checked, then reads the numbers, and
// last the options of the operator. The operator options come last because their check needs a
// known aggregation and distance.
PostulateParameters postulateParametersOf(int argc, char** argv) {
    PostulateParameters p;
    const char* atoms = nullptr;
    const char* count = nullptr;
    const char* seed = nullptr;
    const char* revise = nullptr;
    const char* update = nullptr;
    const char* quota = nullptr;
    const char* owa = nullptr;
    // `words` and `values` are parallel: the text following words[w] goes to where values[w]
    // points. A new option needs an entry at the same place in both, and the loop takes its bound
    // from `words` alone.
    const char* const words[] = {"-d",      "-a",      "-within",  "-count", "-seed", "-atoms",
                                 "-revise", "-update", "-removed", "-quota", "-owa"};
    const char** values[] = {&p.distance, &p.aggregation, &p.within,  &count, &seed, &atoms,
                             &revise,     &update,        &p.removed, &quota, &owa};
    constexpr size_t nbWords = sizeof words / sizeof words[0];
    // Starts at 2, after the program's name and -postulates, and takes a word and its value at
    // each step. A repeated option keeps its last value.
    for (int i = 2; i < argc; i += 2) {
        size_t w = 0;
        while (w < nbWords && strcmp(argv[i], words[w]) != 0) ++w;
        if (w == nbWords) usageError("c Unknown option of -postulates: %s\n", argv[i]);
        if (i + 1 >= argc) usageError("c The option %s needs a value\n", argv[i]);
        *values[w] = argv[i + 1];
    }
    // Tested ahead of the branches below, since the first of them looks at -removed alone and
    // would let a change pass unnoticed.
    if (p.removed != nullptr && (revise != nullptr || update != nullptr))
        usageError("c The option -removed goes with merging, not with %s\n", revise != nullptr ? "-revise" : "-update");
    if (p.removed != nullptr) {
        if (findRemoved(p.removed) == nullptr)
            usageFailure("c Unknown removed-set strategy: %s (%s)\n", p.removed, removedNames(nullptr).c_str());
        for (const auto& [word, value] :
             {std::pair<const char*, const char*>{"-d", p.distance}, {"-a", p.aggregation}, {"-within", p.within}})
            if (value != nullptr) usageError("c -removed merges without %s\n", word);
    } else if (revise != nullptr || update != nullptr) {
        changePostulateWords(p, revise, update);
    } else {
        if (p.distance == nullptr) usageError("c The option %s is required\n", "-d");
        if (p.aggregation == nullptr) usageError("c The option %s is required\n", "-a");
        checkMergingWords(p.distance, p.aggregation);
        // Some operators of the merging mode may be marked in the table as not open to the
        // postulate checker, so a known name is not enough here.
        if (!findOperator(p.aggregation)->postulates)
            usageError("c The postulate checker does not take -a %s\n", p.aggregation);
        if (p.within != nullptr && findWithin(p.within) == nullptr)
            usageError("c Unknown within-source aggregation: %s\n", p.within);
    }
    long long v;
    // `v` is shared by the three numbers, so each is stored right after its own check. A number
    // not given keeps the default of PostulateParameters.
    if (count != nullptr && !decimalValue(count, 1, 1000000, v))
        usageError("c The value of -count must be a number of profiles from 1 to 1000000: %s\n", count);
    if (count != nullptr) p.count = (int)v;
    if (seed != nullptr && !decimalValue(seed, 0, UINT32_MAX, v))
        usageError("c The value of -seed must be an integer from 0 to 4294967295: %s\n", seed);
    if (seed != nullptr) p.seed = (unsigned)v;
    // Six atoms already make 2^6 = 64 interpretations.
    if (atoms != nullptr && !decimalValue(atoms, 1, 6, v))
        usageError("c The value of -atoms must be a number of atoms from 1 to 6: %s\n", atoms);
    if (atoms != nullptr) p.atoms = (int)v;
    // When both are given, only -quota is named in the two refusals below.
    const char* given = quota != nullptr ? "-quota" : owa != nullptr ? "-owa" : nullptr;
    if (p.removed != nullptr && given != nullptr)
        usageFailure("c The option %s does not go with -removed %s\n", given, p.removed);
    else if (p.change != nullptr && given != nullptr)
        usageFailure("c The option %s goes with merging, not with %s\n", given,
                     revise != nullptr ? "-revise" : "-update");
    else if (p.removed == nullptr && p.change == nullptr)
        postulateOperatorOptions(p, quota, owa);
    return p;
}

// The slot of an operator option: that of its word (nbOptions for none).
static int slotOf(OperatorOptionId o) {
    // Matches by word, so the operator options and the command-line slots may be numbered in
    // different orders.
    int slot = 0;
    while (slot < nbOptions && strcmp(optionWords[slot], operatorOptions()[(size_t)o].word) != 0) ++slot;
    // Callers must compare the result with nbOptions before using it as an index.
    return slot;
}

// Returns the value of one option for the aggregation in use. An option not given yields its
// default before the aggregation is looked at, so callers may ask for options that the operator
// does not take.
long long operatorOptionValue(char** argv, const int* optActive, OperatorOptionId o, const char* aggregatorWord) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    const int slot = slotOf(o);
    const char* text = slot < nbOptions && optActive[slot] ? argv[optActive[slot]] : nullptr;
    if (text == nullptr) return option.byDefault;
    // Reached only for an option that was given; one that does not suit the aggregation is an
    // error and not ignored.
    const Operator* op = findOperator(aggregatorWord);
    if (op == nullptr || !op->takes(o))
        usageFailure("c The option %s goes with %s only, not -a %s\n", option.word, operatorsTaking(o, "-a ").c_str(),
                     aggregatorWord);
    // Filled only to check the text, then dropped. The return value of 0 carries no information
    // for a list; operatorSettingsOf reads the numbers themselves.
    std::vector<long long> list;
    if (option.isList) {
        if (!optionListOf(o, text, list)) usageError("%s\n", optionValueRefusal(o, text).c_str());
        return 0;
    }
    long long v = optionWord(o, text);
    // An option with a set of words takes its value from optionWord, where a negative one means an
    // unknown word. An option without words is read as a decimal, which overwrites `v`.
    if (option.words.empty() ? !decimalValue(text, option.lowest, option.highest, v) : v < 0)
        usageError("%s\n", optionValueRefusal(o, text).c_str());
    return v;
}

// Covers what operatorOptionValue cannot see: an option that is missing though required, and a
// distance that the operator does not take.
void checkOperatorNeeds(const int* optActive, const char* distanceWord, const char* aggregatorWord) {
    const Operator* op = findOperator(aggregatorWord);
    if (op == nullptr) return;
    for (OperatorOptionId o : op->options) {
        const int slot = slotOf(o);
        // An option without a slot counts as missing; testing for that first keeps the index
        // within optActive.
        if (operatorOptions()[(size_t)o].required && (slot == nbOptions || optActive[slot] == 0))
            usageFailure("c The option %s is required with -a %s\n", operatorOptions()[(size_t)o].word, op->name);
    }
    if (op->onlyDistance != nullptr && strcmp(distanceWord, op->onlyDistance) != 0)
        usageFailure("c -a %s takes -d %s only, not -d %s\n", op->name, op->onlyDistance, distanceWord);
}

// Fills three parallel arrays indexed by operator option: whether it was given, its value or
// default, and its list. Since `value` holds a default as well, `given` is what tells the two
// apart.
OperatorSettings operatorSettingsOf(char** argv, const int* optActive, const char* aggregatorWord) {
    OperatorSettings settings;
    for (int o = 0; o < nbOperatorOptions; ++o) {
        const int slot = slotOf((OperatorOptionId)o);
        settings.given[o] = slot < nbOptions && optActive[slot] != 0;
        settings.value[o] = operatorOptionValue(argv, optActive, (OperatorOptionId)o, aggregatorWord);
        // The text has just passed the same reader inside operatorOptionValue, so the result of
        // this second reading is not tested.
        if (operatorOptions()[(size_t)o].isList && settings.given[o])
            optionListOf((OperatorOptionId)o, argv[optActive[slot]], settings.list[o]);
    }
    return settings;
}

}  // namespace Minisat
