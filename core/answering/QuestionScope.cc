// Texts of atoms, literals, interpretations and sources.
#include "core/answering/QuestionScope.h"

#include <cstdlib>
#include <vector>

#include "core/encoding/MergingRemoved.h"

namespace Minisat {

// Entry v of the table belongs to atom v itself, not v-1, so entry 0 names no atom. A v past the
// end and an empty entry both fall back to the number.
std::string QuestionScope::atom(int v) const {
    if ((size_t)v < atomNames.size() && !atomNames[(size_t)v].empty()) return atomNames[(size_t)v];
    return std::to_string(v);
}

const char* QuestionScope::aggregateName() const { return removed != nullptr ? removed->name : op->name; }

std::string QuestionScope::literal(int l) const { return (l < 0 ? "-" : "") + atom(std::abs(l)); }

std::string QuestionScope::trueAtoms(const Interpretation& i) const {
    std::string s = "{";
    // Position v stands for atom v+1. The size test asks whether anything follows the opening
    // brace, so no comma precedes the first atom.
    for (size_t v = 0; v < i.size(); ++v)
        if (i[v]) s += (s.size() > 1 ? ", " : "") + atom((int)v + 1);
    return s + "}";
}

std::string QuestionScope::source(int k) const {
    if ((size_t)k - 1 < sourceNames.size() && !sourceNames[(size_t)k - 1].empty()) return sourceNames[(size_t)k - 1];
    return std::to_string(k);
}

int QuestionScope::atomOf(std::string_view word, std::string& why) const {
    std::vector<int> named;
    for (size_t v = 1; v < atomNames.size() && (int)v <= atoms; ++v)
        if (atomNames[v] == word) named.push_back((int)v);
    int number = 0;
    // The cap of ten digits keeps the conversion within long long. Leading zeros pass, so "007"
    // reads as 7.
    if (!word.empty() && word.size() <= 10 && word.find_first_not_of("0123456789") == std::string_view::npos) {
        const long long k = std::atoll(std::string(word).c_str());
        if (k >= 1 && k <= atoms) number = (int)k;
    }
    // A number that is also a name is accepted only if both denote the same atom. If atom 2 is
    // named "3", the word "3" falls through to -1.
    if (number > 0 && (named.empty() || (named.size() == 1 && named[0] == number))) return number;
    if (number == 0 && named.size() == 1) return named[0];
    if (number == 0 && named.empty()) return 0;
    why = named.size() == 1 ? "the name of variable " : "the name of variables ";
    // Variables 2, 3 and 5 come out as "2, 3 and 5".
    for (size_t j = 0; j < named.size(); ++j)
        why += (j == 0 ? "" : j + 1 == named.size() ? " and " : ", ") + std::to_string(named[j]);
    if (number > 0) why += " and the number of variable " + std::to_string(number);
    return -1;
}

}  // namespace Minisat
