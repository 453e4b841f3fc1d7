// Random profiles and their text for the postulate checker.
#include "core/merging/PostulateProfiles.h"

#include <algorithm>
#include <cstdlib>

namespace Minisat {

ProfileGenerator::ProfileGenerator(int _N, unsigned seed, bool consistentSources)
    : N(_N), consistent(consistentSources), rng(seed) {}

int ProfileGenerator::pick(int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); }

unsigned ProfileGenerator::interpretation() { return (unsigned)pick(0, (1 << N) - 1); }

SmallClause ProfileGenerator::clause() {
    std::vector<int> atoms;
    for (int v = 1; v <= N; ++v) atoms.push_back(v);
    std::shuffle(atoms.begin(), atoms.end(), rng);
    SmallClause c;
    for (int j = pick(1, std::min(N, 3)); j > 0; --j)
        c.push_back(pick(0, 1) ? atoms[(size_t)j - 1] : -atoms[(size_t)j - 1]);
    return c;
}

SmallCnf ProfileGenerator::constraint() {
    for (;;) {
        SmallCnf cnf;
        for (int c = pick(0, 3); c > 0; --c) cnf.push_back(clause());
        if (modelsOf(cnf, N) != 0) return cnf;
    }
}

SmallCnf ProfileGenerator::anyCnf() {
    SmallCnf cnf;
    for (int c = pick(0, 2); c > 0; --c) cnf.push_back(clause());
    return cnf;
}

SmallCnf ProfileGenerator::source() {
    for (;;) {
        SmallCnf cnf;
        for (int c = pick(1, 3); c > 0; --c) cnf.push_back(clause());
        if (!consistent || modelsOf(cnf, N) != 0) return cnf;
    }
}

std::vector<SmallCnf> ProfileGenerator::sources(int count) {
    std::vector<SmallCnf> s;
    for (int k = 0; k < count; ++k) s.push_back(source());
    return s;
}

SmallCnf ProfileGenerator::rewrite(const SmallCnf& cnf) {
    SmallCnf r = cnf;
    if (!r.empty() && pick(0, 1)) {
        // Split a clause on an atom it does not mention.
        size_t at = (size_t)pick(0, (int)r.size() - 1);
        std::vector<int> outside;
        for (int v = 1; v <= N; ++v)
            if (std::none_of(r[at].begin(), r[at].end(), [v](int l) { return std::abs(l) == v; })) outside.push_back(v);
        if (!outside.empty()) {
            int x = outside[(size_t)pick(0, (int)outside.size() - 1)];
            SmallClause other = r[at];
            r[at].push_back(x);
            other.push_back(-x);
            r.push_back(other);
        }
    }
    if (!r.empty() && pick(0, 1)) r.push_back(r[(size_t)pick(0, (int)r.size() - 1)]);
    for (SmallClause& c : r) std::shuffle(c.begin(), c.end(), rng);
    std::shuffle(r.begin(), r.end(), rng);
    return r;
}

std::vector<SmallCnf> ProfileGenerator::rewrite(const std::vector<SmallCnf>& sources) {
    std::vector<SmallCnf> r;
    for (const SmallCnf& s : sources) r.push_back(rewrite(s));
    std::shuffle(r.begin(), r.end(), rng);
    return r;
}

SmallCnf ProfileGenerator::cnfOf(ModelSet models) const {
    SmallCnf cnf;
    for (unsigned i = 0; i < (1u << N); ++i) {
        if ((models >> i) & 1) continue;
        SmallClause c;
        for (int v = 1; v <= N; ++v) c.push_back(((i >> (v - 1)) & 1) ? -v : v);
        cnf.push_back(c);
    }
    return cnf;
}

static std::string atomName(int v) { return std::string(1, (char)('a' + v - 1)); }

std::string formulaLines(const SmallCnf& cnf, int) {
    std::string t;
    for (const SmallClause& c : cnf) {
        t += "  ";
        if (c.empty()) t += "false";
        for (size_t j = 0; j < c.size(); ++j)
            t += (j ? " | " : "") + std::string(c[j] < 0 ? "!" : "") + atomName(std::abs(c[j]));
        t += "\n";
    }
    return t;
}

std::string profileText(const SmallProfile& p, int N) {
    std::string t = "atoms";
    for (int v = 1; v <= N; ++v) t += " " + atomName(v);
    t += "\n";
    if (!p.constraint.empty()) t += "constraint\n" + formulaLines(p.constraint, N);
    for (size_t k = 0; k < p.sources.size(); ++k) {
        const int w = p.weights.empty() ? 1 : p.weights[k];
        t += "source s" + std::to_string(k + 1) + (w != 1 ? " " + std::to_string(w) : "") + "\n";
        t += p.sources[k].empty() ? "  true\n" : formulaLines(p.sources[k], N);
    }
    return t;
}

std::string interpretationText(unsigned i, int N) {
    std::string t = "{";
    for (int v = 1; v <= N; ++v)
        if ((i >> (v - 1)) & 1) t += (t.size() > 1 ? ", " : "") + atomName(v);
    return t + "}";
}

std::string modelSetText(ModelSet set, int N) {
    std::string t;
    for (unsigned i = 0; i < (1u << N); ++i)
        if ((set >> i) & 1) t += (t.empty() ? "" : " ") + interpretationText(i, N);
    return t.empty() ? "none" : t;
}

size_t sizeOf(const SmallCnf& cnf) {
    size_t s = cnf.size();
    for (const SmallClause& c : cnf) s += c.size();
    return s;
}

size_t sizeOf(const SmallProfile& p) {
    size_t s = sizeOf(p.constraint);
    for (const SmallCnf& src : p.sources) s += sizeOf(src);
    return s;
}

}  // namespace Minisat
