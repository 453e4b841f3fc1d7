// The command line: the help text, the option words of the merging mode and
// the values they take, and the parameters of the split mode.  A command
// line out of place is a usage failure: one line on standard error naming
// the problem (beginning with "c "), then the hint "c see vantrel --help",
// and status Usage (64).  Asking for help (-h, --help, no argument) prints
// the help on standard output with status Success.
#ifndef vantrel_cli_CommandLine_h
#define vantrel_cli_CommandLine_h

#include <memory>

#include "core/answering/QuestionOptions.h"
#include "core/encoding/BeliefChange.h"
#include "core/encoding/Operators.h"
#include "core/run/RunOptions.h"
#include "utils/Fatal.h"

namespace Minisat {

// Prints the help text and ends the process with status Success.
[[noreturn]] void help();
// Prints "vantrel VERSION" and ends the process with status Success.
[[noreturn]] void version();

// Before the mode is known: no argument, -h or --help asks for the help,
// --version for the version; a lone input name misses the output name.
void helpOrVersion(int argc, char** argv);

// The slots of the merging options in `optActive`: -d, -a and -path, then
// the settings of the run (RunOptions), -power (an operator option), the
// report, the format, -within, the questions (QuestionOptions), then
// -lex-encoding (an operator option), the file of the table, -solver,
// -enumeration-limit, -formula (a question), and the operators of revision
// and update.
enum OptionSlot : int {
    optDistance,
    optAggregator,
    optPath,
    optModels,
    optShow,
    optVerbose,
    optTimeout,
    optPower,
    optReport,
    optFormat,
    optWithin,
    optTable,
    optTableLimit,
    optExplain,
    optEntails,
    optConsistent,
    optLexEncoding,
    optTableFile,
    optSolver,
    optEnumerationLimit,
    optFormula,
    optRevise,
    optUpdate,
    optRemoved,
    // The operator options of -a quota and -a owa.
    optQuota,
    optOwa,
    nbOptions
};

// Reads the `nb` words of `argv` as pairs "-option value" and records in
// optActive[slot] the position of each value in the full argument vector, of
// which `argv` starts at position `shift` (0 for an option left out; the
// last of repeated options wins).  An unknown word, an option without a
// value, a missing -d or -a, or a value out of place (checked here with the
// functions below) is a usage error.  With -report the report is started
// first into `report`, written when the process ends, so that a usage error
// is reported too, and the options are recorded in it.  Then prints the
// options block ("c Options activated" ...).
void collectOptions(char** argv, int nb, int* optActive, int shift, std::unique_ptr<Report>& report);

// The operator of -revise or -update (core/encoding/BeliefChange.h), null
// when neither is given.  Both given, an unknown word, or an option that
// only merging takes (-d, -a, -within, -table and its options, the operator
// options) beside one is a usage error.
const ChangeOperator* changeOperatorOf(char** argv, const int* optActive);

// The distance must be hamming or drastic, the aggregator the name of an
// operator (core/encoding/Operators.h); anything else is a usage error, an
// unknown aggregator's line listing the operators.
void checkMergingWords(const char* distanceWord, const char* aggregatorWord);

// The settings of the run from the values recorded by collectOptions in the
// full argument vector `argv`; a value out of place is a usage error.
RunOptions runOptionsOf(char** argv, const int* optActive);

// The questions from the values recorded by collectOptions: -table must be
// text, md or tex, -table-limit a number of models K >= 1 and given with
// -table only, -table-file too, and never a file of the run (its outputs,
// its lock) or the report, -formula 1 or 0; otherwise a usage error.  The atoms and formulas are read
// against the instance later (see Questions.h).
QuestionOptions questionOptionsOf(char** argv, const int* optActive);

// The input format word of the merging mode (-format), null when not
// given; anything but dimacs or profile was refused by collectOptions.
const char* formatWordOf(char** argv, const int* optActive);
// The same for the modes that take no other option: "-format WORD" at
// argv[at] (argv has argc words), null when argv[at] is not "-format"; a
// missing or unknown WORD is a usage error.
const char* modeFormatWord(int argc, char** argv, int at);
// The strategy of -removed (one of removedStrategies()), null without the
// option; another word is a usage error.
const char* removedWord(char** argv, const int* optActive);
// The operator whose options and report fields a run takes: the word of -a,
// or with -removed the operator that aggregates its counts ("sum" for
// inclusion, which has none).
const char* aggregatorWordOf(char** argv, const int* optActive);

// The within-source aggregation of -within (one of withinAggregations()),
// null without the option; another word is a usage error.
const char* withinWord(char** argv, const int* optActive);

// The value of the operator option `o` (the option of the same word), its
// default when not given: an integer, or the place of its word.  Given with
// an operator that does not take it, or with another value than its own, it
// is a usage error (the option's line names the operators that take it).
// A list option's value is checked here and read by operatorSettingsOf (its
// value here 0).
long long operatorOptionValue(char** argv, const int* optActive, OperatorOptionId o, const char* aggregatorWord);
// The options that the operator of `aggregatorWord` requires are given,
// and its distance is the one it takes (Operator::onlyDistance); else a
// usage error.
void checkOperatorNeeds(const int* optActive, const char* distanceWord, const char* aggregatorWord);
// Every operator option so, those given marked.
OperatorSettings operatorSettingsOf(char** argv, const int* optActive, const char* aggregatorWord);

// The postulate mode: "-postulates -d D -a A [-within W] [-count K] [-seed S]
// [-atoms N]" in any order after -postulates, or "-revise OP" or "-update OP"
// in place of -d, -a and -within.
struct PostulateParameters {
    const char* distance = nullptr;
    const char* aggregation = nullptr;
    const char* within = nullptr;            // null: model-based merging
    const char* removed = nullptr;           // a removed-set strategy, in place of -d and -a
    const ChangeOperator* change = nullptr;  // -revise or -update: the postulates of change
    int count = 200;                         // random profiles, 1 .. 1000000
    unsigned seed = 0;                       // of the random profiles
    int atoms = 3;                           // 1 .. 6
    // -quota and -owa, for -a quota and -a owa: the quota of every profile
    // (by default a strict majority of its total weight, see quotaOf), the
    // weights of the ordered weighted average (required with -a owa; a
    // profile of more total weight than the list repeats its last weight,
    // see owaWeightsFor).
    OperatorSettings settings;
};
// Reads them from argv[2] on; an unknown word, a missing value, -d or -a
// (without -revise or -update), an operator the checker does not take, or a
// value out of place is a usage error.
PostulateParameters postulateParametersOf(int argc, char** argv);

// The parameters of the split mode: "input output -split pMu pDb k r [seed]".
struct SplitParameters {
    int pMu = 0, pDb = 0, k = 0, r = 0;
    unsigned seed = 0;  // of the random choices, 0 by default
};
// Reads them from argv[4] on (argv[8] may be null); a value that is not an
// integer, or out of its range, is a usage error.
SplitParameters splitParametersOf(char** argv);

}  // namespace Minisat

#endif
