// The operator table: one entry per merging operator, the one place that
// says what an operator is called (the word of -a, the library's and
// Python's aggregation), which options it takes, how its aggregator is
// built, what its aggregate is (one number or a sorted vector) and how it is
// computed, and what the postulate checker needs to know of it.  The command
// line (its checks, its help, its report fields), the library and Python,
// the postulate checker, the merging run, the listing, the questions and the
// report read it; no other file names an operator.  Two smaller tables of
// the same kind sit beside it: the operator options (-power, -lex-encoding:
// their words, values and checks) and the within-source aggregations of
// -within.  The tables are constant and made on first use.
//
// Adding an operator is adding its entry in Operators.cc (its name, its
// options, the kind and value of its aggregate, the function that builds its
// aggregator and its flags), its aggregator, its tests and its documentation.
#ifndef vantrel_core_Operators_h
#define vantrel_core_Operators_h

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/encoding/Agregator.h"
#include "core/encoding/MergingWithin.h"
#include "core/run/RunOptions.h"

namespace Minisat {

class Report;

// The options that some operators take, by their place in operatorOptions().
enum OperatorOptionId : int { optionPower, optionLexEncoding, optionQuota, optionOwa, nbOperatorOptions };

// An option of some operators: an integer in a range, one word of a list
// (its value the place of the word, from 0), or a comma-separated list of
// integers each in the range (its values in OperatorSettings::list).
struct OperatorOption {
    const char* word;                // on the command line
    const char* reportKey;           // its field among the report's options
    long long lowest, highest;       // an integer option's range, or that of each entry of a list
    std::vector<const char*> words;  // a word option's words; empty for an integer option
    int byDefault;                   // the value when the option is not given
    bool reportedByDefault;          // the report has its field also when the option is not given
    const char* help;                // its lines of the help text
    bool isList;                     // a list of integers
    bool required;                   // a merging run of an operator that takes it must give it
};

// Every operator option, by OperatorOptionId.
const std::vector<OperatorOption>& operatorOptions();

// The values of the operator options of a run: each its default until given.
struct OperatorSettings {
    long long value[nbOperatorOptions];
    bool given[nbOperatorOptions];
    std::vector<long long> list[nbOperatorOptions];  // a list option's values
    OperatorSettings();
};

// The place of `text` among the words of option `o`, -1 when it is none.
int optionWord(OperatorOptionId o, const char* text);
// Whether `value` is one of option `o`'s: in its range, or the place of a word.
bool optionValueAllowed(OperatorOptionId o, long long value);
// "c The value of -power must be an integer from 2 to 8: TEXT", or "...
// must be pairwise or compact: TEXT" for a word option, or "... must be a
// comma-separated list of integers from 0 to ...: TEXT" for a list (no line
// feed).
std::string optionValueRefusal(OperatorOptionId o, const std::string& text);
// The values of list option `o` in `text` ("3,2,1": decimal integers, each
// in the option's range, between them commas, at least one) into `values`;
// false when `text` is no such list.
bool optionListOf(OperatorOptionId o, const std::string& text, std::vector<long long>& values);

// The aggregate of an interpretation's distances: one number, or the
// distances sorted increasingly or decreasingly, each repeated as many times
// as its source weighs (compared lexicographically).  Smaller is better.
enum class AggregateKind { Number, Increasing, Decreasing };

// What an aggregator is built from.
struct AggregatorRequest {
    RunOptions options;
    int atoms = 0;  // N: the input variables that the projection lines of the result CNF name
    OperatorSettings settings;
    // The exact optimiser of utils/MaxSat solves each problem in the
    // process, in place of the external solver (core/encoding/InProcess.h).
    bool inProcess = false;
};

struct Operator {
    const char* name;
    std::vector<OperatorOptionId> options;  // the options it takes
    AggregateKind aggregate;
    // A number: its value for the distances `d` (one per source) and the
    // source weights `w` (1 past their end).  Null for a sorted vector.
    int64_t (*value)(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings& s);
    std::unique_ptr<Agregator> (*build)(const AggregatorRequest& request);
    // Without a solver it writes a result CNF, not optimised (a series of
    // problems); else the problem file alone.
    bool cnfWithoutSolver;
    // Its result CNF fixes a bound that caps every weighted distance, not
    // the distances themselves: the listing lowers each bit vector to its
    // least value in a model.
    bool boundsDistances;
    // A source of weight n merges as n copies of it (the weights are
    // multiplicities): the postulate checker's Maj raises a source's weight
    // instead of copying it.
    bool weightsRepeat;
    // The postulate checker takes it.
    bool postulates;
    // The one distance it takes ("drastic"), null for both.
    const char* onlyDistance;
    // The check of its options against the source weights `w` of the
    // instance read (the total weight is known only then): "" when they
    // agree, else the line of the usage error (no line feed).  Null: no
    // check.  The postulate checker's profiles skip it (see owaWeightsFor
    // and quotaOf).
    std::string (*refuseWeights)(const std::vector<int>& w, const OperatorSettings& s);

    bool takes(OperatorOptionId o) const;
    bool sorted() const { return aggregate != AggregateKind::Number; }
};

// Every operator, in the order the help and the messages list them.
const std::vector<Operator>& operators();
// The operator called `name`, or null.
const Operator* findOperator(const std::string& name);
// The names of all operators, between them `separator` ("|"), or ", " with
// " or " before the last.
std::string operatorNames(const char* separator);
std::string operatorNameList();
// The names of the operators that take option `o`, each after `prefix`
// ("-a "), with " or " before the last.
std::string operatorsTaking(OperatorOptionId o, const char* prefix);

// The weights of an ordered weighted average over a total source weight of
// `total`: the first `total` entries of the list of -owa, the last one
// repeated past its end (0 for an empty list).  A run takes exactly as many
// as the total weight; the postulate checker's profiles of other weights
// follow this rule.
std::vector<long long> owaWeightsFor(const std::vector<long long>& owa, int64_t total);
// The quota for a total source weight of `total`: that of -quota when it is
// given, else a strict majority, total / 2 + 1 (the postulate checker's
// rule; a run must give -quota).
int64_t quotaOf(const OperatorSettings& s, int64_t total);

// The operator's fields of the report's options: "aggregation", and each
// option it takes that is given or reported by default.
void recordOperator(Report& report, const Operator& op, const OperatorSettings& settings);

// The within-source aggregations of DA² merging (-within).
struct WithinEntry {
    const char* name;
    WithinAggregation kind;
};
const std::vector<WithinEntry>& withinAggregations();
// The within-source aggregation called `name`, or null.
const WithinEntry* findWithin(const std::string& name);
// Their names, as operatorNames and operatorNameList give them.
std::string withinNames(const char* separator);
std::string withinNameList();

}  // namespace Minisat

#endif
