// The operator table, the operator options and the within-source
// aggregations, and what is read from them: names, checks, report fields.
#include "core/encoding/Operators.h"

#include <algorithm>

#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorPsum.h"
#include "core/encoding/AgregatorSum.h"
#include "core/encoding/InProcess.h"
#include "core/run/Report.h"

namespace Minisat {

const std::vector<OperatorOption>& operatorOptions() {
    // word, report key, lowest, highest, words, default, reported by default, help
    static const std::vector<OperatorOption> table = {
        {"-power",
         "power",
         AgregatorPsum::minPower,
         AgregatorPsum::maxPower,
         {},
         AgregatorPsum::minPower,
         true,
         "  -power P               the power of -a psum, 2 to 8 (default 2; psum only)\n"},
        // The words in the order of LexEncoding.
        {"-lex-encoding",
         "lex_encoding",
         0,
         0,
         {"pairwise", "compact"},
         (int)LexEncoding::pairwise,
         false,
         "  -lex-encoding pairwise|compact\n"
         "                         the sorting of -a leximin and -a leximax: pairwise exactly-one constraints,\n"
         "                         clauses growing with n^3, or a sorting network, with n^2 (default pairwise)\n"},
    };
    static_assert((int)LexEncoding::pairwise == 0 && (int)LexEncoding::compact == 1, "the words' order");
    return table;
}

OperatorSettings::OperatorSettings() {
    for (int o = 0; o < nbOperatorOptions; ++o) {
        value[o] = operatorOptions()[(size_t)o].byDefault;
        given[o] = false;
    }
}

int optionWord(OperatorOptionId o, const char* text) {
    const std::vector<const char*>& words = operatorOptions()[(size_t)o].words;
    for (size_t i = 0; i < words.size(); ++i)
        if (std::string(text) == words[i]) return (int)i;
    return -1;
}

bool optionValueAllowed(OperatorOptionId o, long long value) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    if (!option.words.empty()) return value >= 0 && value < (long long)option.words.size();
    return value >= option.lowest && value <= option.highest;
}

// `names` between them `separator`; with `last` non-null, `last` before
// the last name instead.
static std::string joined(const std::vector<std::string>& names, const char* separator, const char* last = nullptr) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) s += last != nullptr && i + 1 == names.size() ? last : separator;
        s += names[i];
    }
    return s;
}

std::string optionValueRefusal(OperatorOptionId o, const std::string& text) {
    const OperatorOption& option = operatorOptions()[(size_t)o];
    std::string values = "an integer from " + std::to_string(option.lowest) + " to " + std::to_string(option.highest);
    if (!option.words.empty()) values = joined({option.words.begin(), option.words.end()}, ", ", " or ");
    return std::string("c The value of ") + option.word + " must be " + values + ": " + text;
}

namespace {

int64_t weightOf(const std::vector<int>& w, size_t k) { return k < w.size() ? w[k] : 1; }

// sum: the sum of w_k * d_k.
int64_t sumValue(const std::vector<int64_t>& d, const std::vector<int>& w, const OperatorSettings&) {
    int64_t value = 0;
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
        int64_t term = weightOf(w, k);
        for (int p = 0; p < s.value[optionPower]; ++p) term *= d[k];
        value += term;
    }
    return value;
}

// The aggregator A made from the request and the arguments that follow N.
template <class A, class... Args>
std::unique_ptr<Agregator> made(const AggregatorRequest& r, Args... args) {
    if (r.inProcess) return std::unique_ptr<Agregator>(new InProcess<A>(r.options, r.atoms, args...));
    return std::unique_ptr<Agregator>(new A(r.options, r.atoms, args...));
}

std::unique_ptr<Agregator> buildSum(const AggregatorRequest& r) { return made<AgregatorSum>(r); }
std::unique_ptr<Agregator> buildMax(const AggregatorRequest& r) { return made<AgregatorMax>(r); }
std::unique_ptr<Agregator> buildPsum(const AggregatorRequest& r) {
    return made<AgregatorPsum>(r, r.settings.value[optionPower]);
}
std::unique_ptr<Agregator> buildLeximin(const AggregatorRequest& r) {
    return made<AgregatorLexico>(r, true, (LexEncoding)r.settings.value[optionLexEncoding]);
}
std::unique_ptr<Agregator> buildLeximax(const AggregatorRequest& r) {
    return made<AgregatorLexico>(r, false, (LexEncoding)r.settings.value[optionLexEncoding]);
}

}  // namespace

const std::vector<Operator>& operators() {
    using K = AggregateKind;
    // name, options, aggregate, its value, build, cnfWithoutSolver, boundsDistances, weightsRepeat, postulates
    static const std::vector<Operator> table = {
        {"sum", {}, K::Number, sumValue, buildSum, false, false, true, true},
        {"max", {}, K::Number, maxValue, buildMax, false, true, false, true},
        {"psum", {optionPower}, K::Number, psumValue, buildPsum, false, false, true, true},
        {"leximin", {optionLexEncoding}, K::Increasing, nullptr, buildLeximin, true, false, true, true},
        {"leximax", {optionLexEncoding}, K::Decreasing, nullptr, buildLeximax, true, false, true, true},
    };
    return table;
}

bool Operator::takes(OperatorOptionId o) const { return std::find(options.begin(), options.end(), o) != options.end(); }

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

std::string operatorsTaking(OperatorOptionId o, const char* prefix) {
    std::vector<std::string> names;
    for (const Operator& op : operators())
        if (op.takes(o)) names.push_back(prefix + std::string(op.name));
    return joined(names, ", ", " or ");
}

void recordOperator(Report& report, const Operator& op, const OperatorSettings& settings) {
    report.option("aggregation", std::string(op.name));
    for (OperatorOptionId o : op.options) {
        const OperatorOption& option = operatorOptions()[(size_t)o];
        if (!settings.given[o] && !option.reportedByDefault) continue;
        if (option.words.empty())
            report.option(option.reportKey, (long long)settings.value[o]);
        else
            report.option(option.reportKey, std::string(option.words[(size_t)settings.value[o]]));
    }
}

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
