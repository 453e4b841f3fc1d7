// Random profiles and their text for the postulate checker.
#include "core/merging/PostulateProfiles.h"

#include <algorithm>
#include <cstdlib>

namespace Minisat {

// Every draw comes from this one engine, so a seed reproduces its profiles only while the calls
// keep their order: an added or moved draw changes those after it.
ProfileGenerator::ProfileGenerator(int _N, unsigned seed, bool consistentSources)
    : N(_N), consistent(consistentSources), rng(seed) {}

// Both ends are included, and lo must not exceed hi: pick(1, 3) adds 0, 1 or 2 to 1, while hi ==
// lo - 1 would divide by zero.
int ProfileGenerator::pick(int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); }

// Bit v-1 holds the truth of atom v, the encoding used throughout here: with N = 3, 5 makes a and
// c true.
unsigned ProfileGenerator::interpretation() { return (unsigned)pick(0, (1 << N) - 1); }

SmallClause ProfileGenerator::clause() {
    std::vector<int> atoms;
    for (int v = 1; v <= N; ++v) atoms.push_back(v);
    std::shuffle(atoms.begin(), atoms.end(), rng);
    SmallClause c;
    // Taking the first j shuffled atoms keeps them distinct, so no clause repeats a literal or
    // holds both x and !x.
    for (int j = pick(1, std::min(N, 3)); j > 0; --j)
        c.push_back(pick(0, 1) ? atoms[(size_t)j - 1] : -atoms[(size_t)j - 1]);
    return c;
}

SmallCnf ProfileGenerator::constraint() {
    // Redrawing must end: a draw of no clauses has every interpretation as a model.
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
        // A single clause always has a model, so the redrawing ends here too; without `consistent`
        // the first draw is returned.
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
        // A clause on all N atoms cannot be split and stays as it is.
        if (!outside.empty()) {
            int x = outside[(size_t)pick(0, (int)outside.size() - 1)];
            // Copied before x is added, so that one half gets x and the other !x; together they
            // have exactly the models of the old clause.
            SmallClause other = r[at];
            r[at].push_back(x);
            other.push_back(-x);
            r.push_back(other);
        }
    }
    // The repeated clause may be one half of the split, which leaves the models unchanged as well.
    if (!r.empty() && pick(0, 1)) r.push_back(r[(size_t)pick(0, (int)r.size() - 1)]);
    for (SmallClause& c : r) std::shuffle(c.begin(), c.end(), rng);
    std::shuffle(r.begin(), r.end(), rng);
    return r;
}

// Weights are not taken along in the shuffle, so the result stands for the same profile only when
// all sources weigh the same.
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
        // The clause is false at interpretation i alone: with N = 2, i = 1 (a true, b false) gives
        // !a | b. All models therefore give no clause, and no model gives 2^N clauses.
        for (int v = 1; v <= N; ++v) c.push_back(((i >> (v - 1)) & 1) ? -v : v);
        cnf.push_back(c);
    }
    return cnf;
}

static std::string atomName(int v) { return std::string(1, (char)('a' + v - 1)); }

// An empty conjunction gives empty text; callers write "true" for it themselves.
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

namespace {

// A cube: the atoms of `mask` (bit v-1 for atom v) fixed to their bits in
// `value`, the others free.
struct Cube {
    // `value` must stay within `mask`, or no interpretation matches. With N = 3, mask 5 and value
    // 1 mean a & !c, whose models are 1 and 3.
    unsigned mask = 0, value = 0;
    int literals() const { return __builtin_popcount(mask); }
};

ModelSet modelsOfCube(const Cube& c, int N) {
    ModelSet s = 0;
    for (unsigned i = 0; i < (1u << N); ++i)
        if ((i & c.mask) == c.value) s |= (ModelSet)1 << i;
    return s;
}

// A small cover of `models` (neither empty nor every interpretation) by
// prime implicants: each step takes the prime cube covering the most models
// still uncovered, the one with fewer literals on a tie.  Over at most six
// atoms the 3^N cubes are few.
std::vector<Cube> primeCover(ModelSet models, int N) {
    std::vector<Cube> primes;
    std::vector<ModelSet> covered;
    // Runs through the submasks of `mask` downwards, 5, 4, 1, 0 for mask 5. Zero is handled before
    // the break, since 0 - 1 would wrap round to `mask` again.
    for (unsigned mask = 0; mask < (1u << N); ++mask)
        for (unsigned value = mask;; value = (value - 1) & mask) {
            const Cube c{mask, value};
            const ModelSet s = modelsOfCube(c, N);
            // Prime means the cube lies within `models` and dropping any one literal leaves them.
            // Single drops suffice, because dropping more only widens the cube further.
            bool prime = (s & ~models) == 0;
            for (int v = 0; prime && v < N; ++v)
                if ((mask >> v) & 1) {
                    const Cube wider{mask & ~(1u << v), value & ~(1u << v)};
                    prime = (modelsOfCube(wider, N) & ~models) != 0;
                }
            if (prime) {
                primes.push_back(c);
                covered.push_back(s);
            }
            if (value == 0) break;
        }
    std::vector<Cube> cover;
    // Each model left lies in some prime cube, so every step covers at least one and the loop
    // ends.
    for (ModelSet left = models; left != 0;) {
        size_t best = 0;
        int bestCount = -1;
        for (size_t k = 0; k < primes.size(); ++k) {
            const int count = __builtin_popcountll(covered[k] & left);
            if (count > bestCount || (count == bestCount && primes[k].literals() < primes[best].literals())) {
                best = k;
                bestCount = count;
            }
        }
        cover.push_back(primes[best]);
        left &= ~covered[best];
    }
    // In the order of their first interpretations, as sets of models are listed.
    std::stable_sort(cover.begin(), cover.end(), [N](const Cube& x, const Cube& y) {
        // The count of trailing zeros is undefined for 0, but a cube with `value` within `mask`
        // always has a model.
        return __builtin_ctzll(modelsOfCube(x, N)) < __builtin_ctzll(modelsOfCube(y, N));
    });
    return cover;
}

// The literals of a cube in atom order, negated when `negate` (a clause
// excluding the cube), joined by `op`.
std::string cubeText(const Cube& c, int N, bool negate, const char* op) {
    std::string t;
    for (int v = 1; v <= N; ++v) {
        if (!((c.mask >> (v - 1)) & 1)) continue;
        // Negation flips each sign: the cube a & !b becomes the clause !a | b.
        const bool positive = ((c.value >> (v - 1)) & 1) != negate;
        t += (t.empty() ? "" : op) + std::string(positive ? "" : "!") + atomName(v);
    }
    return t;
}

int literalsOf(const std::vector<Cube>& cubes) {
    int n = 0;
    for (const Cube& c : cubes) n += c.literals();
    return n;
}

}  // namespace

std::string modelsFormula(ModelSet models, int N) {
    models &= allModels(N);
    // Both extremes must return here, since primeCover needs a set and a complement that are not
    // empty.
    if (models == allModels(N)) return "  true\n";
    if (models == 0) return "  false\n";
    const std::vector<Cube> terms = primeCover(models, N);
    const std::vector<Cube> excluded = primeCover(allModels(N) & ~models, N);
    // For a & (b | c), the terms a & b and a & c take 4 literals, the excluded cubes !a and !b &
    // !c only 3, so the lines "a" and "b | c" are written. A tie keeps the disjunction.
    if (literalsOf(excluded) < literalsOf(terms)) {
        std::string t;
        for (const Cube& c : excluded) t += "  " + cubeText(c, N, true, " | ") + "\n";
        return t;
    }
    std::string t;
    for (const Cube& c : terms) {
        const std::string term = cubeText(c, N, false, " & ");
        t += (t.empty() ? "" : " | ") + (terms.size() > 1 && c.literals() > 1 ? "(" + term + ")" : term);
    }
    return "  " + t + "\n";
}

std::string profileText(const SmallProfile& p, int N, bool byModels) {
    std::string t = "atoms";
    for (int v = 1; v <= N; ++v) t += " " + atomName(v);
    t += "\n";
    t += "constraint\n";
    if (byModels)
        t += modelsFormula(modelsOf(p.constraint, N), N);
    else
        t += p.constraint.empty() ? "  true\n" : formulaLines(p.constraint, N);
    for (size_t k = 0; k < p.sources.size(); ++k) {
        // Empty weights mean 1 for each source; otherwise there must be one entry per source.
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
    // "none" is the empty set, whereas "{}" is the one interpretation with all atoms false.
    return t.empty() ? "none" : t;
}

size_t sizeOf(const SmallCnf& cnf) {
    size_t s = cnf.size();
    for (const SmallClause& c : cnf) s += c.size();
    return s;
}

// Weights do not count, so a source of weight n is as large as one of weight 1, while written-out
// copies each add their size.
size_t sizeOf(const SmallProfile& p) {
    size_t s = sizeOf(p.constraint);
    for (const SmallCnf& src : p.sources) s += sizeOf(src);
    return s;
}

}  // namespace Minisat
