// Texts of atoms, literals, interpretations and sources.
#include "core/QuestionScope.h"

#include <cstdlib>

namespace Minisat {

// Names are indexed by the variable itself, so slot 0 is never read for v from 1. A missing or
// empty name falls back to the number.
std::string QuestionScope::atom(int v) const {
    if ((size_t)v < atomNames.size() && !atomNames[(size_t)v].empty()) return atomNames[(size_t)v];
    return std::to_string(v);
}

std::string QuestionScope::literal(int l) const { return (l < 0 ? "-" : "") + atom(std::abs(l)); }

std::string QuestionScope::trueAtoms(const Interpretation& i) const {
    std::string s = "{";
    for (size_t v = 0; v < i.size(); ++v)
        if (i[v]) s += (s.size() > 1 ? ", " : "") + atom((int)v + 1);
    return s + "}";
}

std::string QuestionScope::source(int k) const {
    // Unlike atom names, source k sits at k - 1.
    if ((size_t)k - 1 < sourceNames.size() && !sourceNames[(size_t)k - 1].empty()) return sourceNames[(size_t)k - 1];
    return std::to_string(k);
}

int QuestionScope::atomOf(const std::string& word) const {
    // Names are tried before numbers, so an atom named "3" hides variable 3.
    for (size_t v = 1; v < atomNames.size() && (int)v <= atoms; ++v)
        if (atomNames[v] == word) return (int)v;
    if (word.empty() || word.size() > 10) return 0;
    for (char c : word)
        if (c < '0' || c > '9') return 0;
    // At most ten digits, no sign: atoll cannot overflow, and the range check sees the true value.
    const long long v = std::atoll(word.c_str());
    return v >= 1 && v <= atoms ? (int)v : 0;
}

}  // namespace Minisat
