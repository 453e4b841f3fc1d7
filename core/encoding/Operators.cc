// The operator table, the operator options and the within-source
// aggregations, and what is read from them: names, checks, report fields.
#include "core/encoding/Operators.h"

#include <algorithm>

#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorOwa.h"
#include "core/encoding/AgregatorPsum.h"
#include "core/encoding/AgregatorQuota.h"
#include "core/encoding/AgregatorSum.h"
#include "core/encoding/InProcess.h"
#include "core/run/Report.h"

namespace Minisat {

// The largest value of -quota and of an entry of -owa: 2^62 - 1.
static constexpr long long maxOperatorInteger = ((long long)1 << 62) - 1;

// The table lives inside the function, so it is made on first call and is ready even for an
// OperatorSettings constructed during static initialisation elsewhere. Rows are found by casting
// an OperatorOptionId to an index, so their order must follow that enum; a row out of place would
// give an option another one's range and words.
const std::vector<OperatorOption>& operatorOptions() {
    // word, report key, lowest, highest, words, default, reported by default, help, list, required
    static const std::vector<OperatorOption> table = {
        {"-power",
         "power",
         AgregatorPsum::minPower,
         AgregatorPsum::maxPower,
         {},
         AgregatorPsum::minPower,
         true,
         "  -power P               the power of -a psum, 2 to 8 (default 2; psum only)\n",
         false,
         false},
        // The words in the order of LexEncoding.
        {"-lex-encoding",
         "lex_encoding",
         0,
         0,
         {"pairwise", "compact"},
         (int)LexEncoding::pairwise,
         false,
         "  -lex-encoding pairwise|compact\n"
         "                         the sorting of -a leximin, -a leximax and -a owa: pairwise exactly-one\n"
         "                         constraints, clauses growing with n^3, or a sorting network, with n^2\n"
         "                         (default pairwise)\n",
         false,
         false},
        {"-quota",
         "quota",
         1,
         maxOperatorInteger,
         {},
         0,
         false,
         "  -quota K               the quota of -a quota (required there, with -d drastic): the models of the\n"
         "                         constraint that satisfy sources of total weight K or more, when there is\n"
         "                         one, else every model of the constraint; K from 1 to the total weight\n",
         false,
         true},
        {"-owa",
         "owa",
         0,
         maxOperatorInteger,
         {},
         0,
         false,
         "  -owa W1,W2,...,Wm      the weights of -a owa (required there): the distances, each repeated as\n"
         "                         often as its source weighs, sorted decreasingly d1 >= d2 >= ..., weigh\n"
         "                         W1*d1 + W2*d2 + ...; m the total source weight, each Wj >= 0\n",
         true,
         true},
    };
    // The build functions cast the stored word index straight to LexEncoding, so renumbering that
    // enum has to stop compilation here. The words in the table must be kept in the same order by
    // hand.
    static_assert((int)LexEncoding::pairwise == 0 && (int)LexEncoding::compact == 1, "the words' order");
    return table;
}

// The lists start empty. The default 0 of -quota lies below its lowest value 1 and means nothing
// by itself, which is why quotaOf looks at given and not at the value.
OperatorSettings::OperatorSettings() {
    for (int o = 0; o < nbOperatorOptions; ++o) {
        value[o] = operatorOptions()[(size_t)o].byDefault;
        given[o] = false;
    }
}

// An integer or list option has no words, so any text gives -1 for it. The match is exact,
// including case, and text must not be null.
int optionWord(OperatorOptionId o, const char* text) {
    const std::vector<const char*>& words = operatorOptions()[(size_t)o].words;
    for (size_t i = 0; i < words.size(); ++i)
        if (std::string(text) == words[i]) return (int)i;
    return -1;
}

bool optionValueAllowed(OperatorOptionId o, long long value) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    // A word option is bounded by its number of words, and its lowest and highest columns are
    // ignored: -lex-encoding has 0 and 0 there, yet accepts 0 and 1.
    if (!option.words.empty()) return value >= 0 && value < (long long)option.words.size();
    return value >= option.lowest && value <= option.highest;
}

// `names` between them `separator`; with `last` non-null, `last` before
// the last name instead.
static std::string joined(const std::vector<std::string>& names, const char* separator, const char* last = nullptr) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        // The conditional as a whole is what gets appended. With ", " and " or ", three names give
        // "a, b or c" and two give "a or b"; a single name stands alone and no name gives the
        // empty string.
        if (i > 0) s += last != nullptr && i + 1 == names.size() ? last : separator;
        s += names[i];
    }
    return s;
}

std::string optionValueRefusal(OperatorOptionId o, const std::string& text) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    // The integer wording is the starting point, replaced below for a word option or a list, so
    // the order of the tests decides which wording stays.
    std::string values = "an integer from " + std::to_string(option.lowest) + " to " + std::to_string(option.highest);
    if (!option.words.empty()) values = joined({option.words.begin(), option.words.end()}, ", ", " or ");
    if (option.isList)
        values = "a comma-separated list of integers from " + std::to_string(option.lowest) + " to " +
                 std::to_string(option.highest);
    return std::string("c The value of ") + option.word + " must be " + values + ": " + text;
}

// Entries are stored as they are accepted, so after a false return values may hold the beginning
// of the list: "3,x" leaves 3 in it. Callers must use it only on true. Repeated entries and
// leading zeros are accepted.
bool optionListOf(OperatorOptionId o, const std::string& text, std::vector<long long>& values) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    values.clear();
    size_t at = 0;
    for (;;) {
        // Without a further comma find gives npos, the largest size_t, and the minimum turns it
        // into the end of the text. After a trailing comma, as in "3,2,", at equals the size,
        // which substr allows; the entry is then empty and refused, as is an empty text.
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string entry = text.substr(at, end - at);
        // Digits only, no sign; the value grows digit by digit while it stays
        // within the range.
        if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos) return false;
        long long v = 0;
        for (char c : entry) {
            // This is v * 10 + digit <= highest rearranged so that nothing overflows before the
            // test. With a highest of 25 and v = 2, the digit 5 gives (25 - 5) / 10 = 2 and
            // passes, while 6 gives 19 / 10 = 1 and is refused.
            if (v > (option.highest - (c - '0')) / 10) return false;
            v = v * 10 + (c - '0');
        }
        if (v < option.lowest) return false;
        values.push_back(v);
        if (end == text.size()) return true;
        at = end + 1;
    }
}

int64_t quotaOf(const OperatorSettings& s, int64_t total) {
    // The division rounds down, so totals of 4 and 5 both need 3, and a total of 0 still needs 1.
    return s.given[optionQuota] ? (int64_t)s.value[optionQuota] : total / 2 + 1;
}

// The result has exactly total entries, which lets owaValue index it without a check. The list 3,1
// becomes 3,1,1,1 for a total of 4 and just 3 for a total of 1.
std::vector<long long> owaWeightsFor(const std::vector<long long>& owa, int64_t total) {
    std::vector<long long> w;
    for (int64_t j = 0; j < total; ++j)
        w.push_back(j < (int64_t)owa.size() ? owa[(size_t)j] : owa.empty() ? 0 : owa.back());
    return w;
}

namespace {

// Returning int64_t makes the products with distances below 64-bit ones.
int64_t weightOf(const std::vector<int>& w, size_t k) { return k < w.size() ? w[k] : 1; }

// sum: the sum of w_k * d_k.
int64_t sumValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings&) {
    int64_t value = 0;
    // Distances 2, 0, 3 with weights 1, 4 give 2 + 0 + 3 = 5, the third source weighing 1 for lack
    // of an entry.
    for (size_t k = 0; k < d.size(); ++k) value += weightOf(w, k) * d[k];
    return value;
}

// max: the largest w_k * d_k, 0 without source.
int64_t maxValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings&) {
    int64_t value = 0;
    for (size_t k = 0; k < d.size(); ++k) value = std::max(value, weightOf(w, k) * d[k]);
    return value;
}

// psum: the sum of w_k * d_k^P.
int64_t psumValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings& s) {
    int64_t value = 0;
    for (size_t k = 0; k < d.size(); ++k) {
        // The weight is the starting factor and is not raised to the power: weight 3, distance 2
        // and power 2 give 3 * 2 * 2 = 12, not 36.
        int64_t term = weightOf(w, k);
        for (int p = 0; p < s.value[optionPower]; ++p) term *= d[k];
        value += term;
    }
    return value;
}

// Only the entries present are added, with no 1 for sources past the end as in weightOf. The
// checks refuseQuota and refuseOwa therefore need one entry per source to see the true total.
int64_t totalWeight(const std::vector<int>& w) {
    int64_t total = 0;
    for (int wk : w) total += wk;
    return total;
}

// quota: 0 when the sources the interpretation satisfies (distance 0) weigh
// the quota or more, else 1.  The least aggregate is 0 when some model of
// the constraint meets the quota, and every model has 1 otherwise: the
// merged base of the least aggregate is the quota rule's.
int64_t quotaValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings& s) {
    // The total is gathered in the same pass because quotaOf needs it when -quota is not given.
    // Weights 2, 1, 1 with distances 0, 1, 0 satisfy 3 of 4; the majority of 4 is 3, so the value
    // is 0.
    int64_t satisfied = 0, total = 0;
    for (size_t k = 0; k < d.size(); ++k) {
        total += weightOf(w, k);
        satisfied += d[k] == 0 ? weightOf(w, k) : 0;
    }
    return satisfied >= quotaOf(s, total) ? 0 : 1;
}

// owa: the distances, each repeated as often as its source weighs, sorted
// decreasingly, weighed by the list of -owa (owaWeightsFor the total weight).
int64_t owaValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings& s) {
    std::vector<int64_t> repeated;
    // The weight becomes a repeat count, so it must not be negative, and a source of weight 0
    // leaves no entry. Distances 1 and 3 with weights 2 and 1 give 1, 1, 3, sorted to 3, 1, 1; the
    // list 3,2,1 then yields 9 + 2 + 1 = 12.
    for (size_t k = 0; k < d.size(); ++k) repeated.insert(repeated.end(), (size_t)weightOf(w, k), d[k]);
    std::sort(repeated.begin(), repeated.end(), [](int64_t x, int64_t y) { return x > y; });
    const std::vector<long long> weights = owaWeightsFor(s.list[optionOwa], (int64_t)repeated.size());
    int64_t value = 0;
    for (size_t j = 0; j < repeated.size(); ++j) value += weights[j] * repeated[j];
    return value;
}

std::string refuseQuota(const std::vector<int>& w, const OperatorSettings& s) {
    const int64_t total = totalWeight(w);
    // Only the upper end is tested here, since the lower end 1 does not depend on the instance and
    // belongs to optionValueAllowed.
    if (s.value[optionQuota] <= total) return "";
    return "c The quota " + std::to_string(s.value[optionQuota]) + " of -quota passes the total source weight " +
           std::to_string(total) + ": it must be from 1 to " + std::to_string(total);
}

std::string refuseOwa(const std::vector<int>& w, const OperatorSettings& s) {
    const int64_t total = totalWeight(w);
    // The lengths must be equal, not merely sufficient: owaWeightsFor would otherwise quietly cut
    // the list or repeat its last weight.
    if ((int64_t)s.list[optionOwa].size() == total) return "";
    return "c The option -owa gives " + std::to_string(s.list[optionOwa].size()) + " weights, the sources weigh " +
           std::to_string(total) + ": it needs one weight per unit of source weight";
}

// The aggregator A made from the request and the arguments that follow N.
template <class A, class... Args>
std::unique_ptr<Agregator> made(const AggregatorRequest& r, Args... args) {
    // InProcess<A> is constructed from the same argument list as A, so one call serves both ways
    // of solving. The arguments are copies that end with this call, so an aggregator must not keep
    // references to them.
    if (r.inProcess) return std::unique_ptr<Agregator>(new InProcess<A>(r.options, r.atoms, args...));
    return std::unique_ptr<Agregator>(new A(r.options, r.atoms, args...));
}

std::unique_ptr<Agregator> buildSum(const AggregatorRequest& r) { return made<AgregatorSum>(r); }
std::unique_ptr<Agregator> buildMax(const AggregatorRequest& r) { return made<AgregatorMax>(r); }
std::unique_ptr<Agregator> buildPsum(const AggregatorRequest& r) {
    return made<AgregatorPsum>(r, (int)r.settings.value[optionPower]);
}
std::unique_ptr<Agregator> buildLeximin(const AggregatorRequest& r) {
    // The flag true, against false in buildLeximax, is all that separates the two builds; it goes
    // with the Increasing kind in the operator table.
    return made<AgregatorLexico>(r, true, (LexEncoding)r.settings.value[optionLexEncoding]);
}
std::unique_ptr<Agregator> buildLeximax(const AggregatorRequest& r) {
    return made<AgregatorLexico>(r, false, (LexEncoding)r.settings.value[optionLexEncoding]);
}
// Both take the source weights when they aggregate: the quota and the
// weights of -owa follow them (quotaOf, owaWeightsFor), which a run checked
// against its options after reading the instance (refuseWeights).
std::unique_ptr<Agregator> buildQuota(const AggregatorRequest& r) { return made<AgregatorQuota>(r, r.settings); }
std::unique_ptr<Agregator> buildOwa(const AggregatorRequest& r) {
    const LexEncoding sorting = (LexEncoding)r.settings.value[optionLexEncoding];
    // This branch has to come before made, which would wrap the aggregator in InProcess instead of
    // InProcessEngine. The call after it therefore only ever takes the plain path.
    if (r.inProcess)
        return std::unique_ptr<Agregator>(
            new InProcessEngine<AgregatorOwa>(r.options, r.atoms, r.settings.list[optionOwa], sorting));
    return made<AgregatorOwa>(r, r.settings.list[optionOwa], sorting);
}

}  // namespace

// Order matters to users, as the name lists follow it. An entry with a sorted aggregate has a null
// value function, so test sorted() before calling value, and test refuseWeights for null likewise.
const std::vector<Operator>& operators() {
    using K = AggregateKind;
    // name, options, aggregate, its value, build, cnfWithoutSolver, boundsDistances, weightsRepeat, postulates,
    // onlyDistance, refuseWeights
    static const std::vector<Operator> table = {
        {"sum", {}, K::Number, sumValue, buildSum, false, false, true, true, nullptr, nullptr},
        {"max", {}, K::Number, maxValue, buildMax, false, true, false, true, nullptr, nullptr},
        {"psum", {optionPower}, K::Number, psumValue, buildPsum, false, false, true, true, nullptr, nullptr},
        {"leximin",
         {optionLexEncoding},
         K::Increasing,
         nullptr,
         buildLeximin,
         true,
         false,
         true,
         true,
         nullptr,
         nullptr},
        {"leximax",
         {optionLexEncoding},
         K::Decreasing,
         nullptr,
         buildLeximax,
         true,
         false,
         true,
         true,
         nullptr,
         nullptr},
        {"quota", {optionQuota}, K::Number, quotaValue, buildQuota, false, true, true, true, "drastic", refuseQuota},
        {"owa",
         {optionOwa, optionLexEncoding},
         K::Number,
         owaValue,
         buildOwa,
         false,
         true,
         true,
         true,
         nullptr,
         refuseOwa},
    };
    return table;
}

bool Operator::takes(OperatorOptionId o) const { return std::find(options.begin(), options.end(), o) != options.end(); }

// The pointer leads into the constant static table, so it stays valid after the call and must not
// be deleted.
const Operator* findOperator(const std::string& name) {
    for (const Operator& op : operators())
        if (name == op.name) return &op;
    return nullptr;
}

static std::vector<std::string> namesOf(const std::vector<Operator>& ops) {
    std::vector<std::string> names;
    for (const Operator& op : ops) names.push_back(op.name);
    return names;
}

std::string operatorNames(const char* separator) { return joined(namesOf(operators()), separator); }
std::string operatorNameList() { return joined(namesOf(operators()), ", ", " or "); }

// With the prefix "-a " and optionLexEncoding this gives "-a leximin, -a leximax or -a owa".
std::string operatorsTaking(OperatorOptionId o, const char* prefix) {
    std::vector<std::string> names;
    for (const Operator& op : operators())
        if (op.takes(o)) names.push_back(prefix + std::string(op.name));
    return joined(names, ", ", " or ");
}

// A word option's value is used as an index into its words, so settings must hold values that
// optionValueAllowed accepts.
void recordOperator(Report& report, const Operator& op, const OperatorSettings& settings) {
    report.option("aggregation", std::string(op.name));
    for (OperatorOptionId o : op.options) {
        const OperatorOption& option = operatorOptions()[(size_t)o];
        if (!settings.given[o] && !option.reportedByDefault) continue;
        // The list test comes first because a list option has no words either and would otherwise
        // be reported as an integer, with its unused value in place of its entries.
        if (option.isList)
            report.option(option.reportKey, settings.list[o]);
        else if (option.words.empty())
            report.option(option.reportKey, (long long)settings.value[o]);
        else
            report.option(option.reportKey, std::string(option.words[(size_t)settings.value[o]]));
    }
}

// The names in messages follow the order of this table, and findWithin hands out pointers into it.
const std::vector<WithinEntry>& withinAggregations() {
    static const std::vector<WithinEntry> table = {{"sum", WithinAggregation::Sum}, {"max", WithinAggregation::Max}};
    return table;
}

const WithinEntry* findWithin(const std::string& name) {
    for (const WithinEntry& w : withinAggregations())
        if (name == w.name) return &w;
    return nullptr;
}

static std::vector<std::string> withinNameVector() {
    std::vector<std::string> names;
    for (const WithinEntry& w : withinAggregations()) names.push_back(w.name);
    return names;
}

std::string withinNames(const char* separator) { return joined(withinNameVector(), separator); }
std::string withinNameList() { return joined(withinNameVector(), ", ", " or "); }

}  // namespace Minisat
