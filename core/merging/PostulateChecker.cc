// The postulate checker: the postulates, each checked on the merged bases as sets of models.  Every
// round draws a constraint mu, two profiles E1 and E2 (four sources at most
// together), a formula mu2, and rewrites of mu and E1; Arb draws its own
// pairs.  With Delta the operator:
//   IC0  Delta_mu(E1) |= mu
//   IC1  mu consistent (always here): Delta_mu(E1) consistent
//   IC2  if E1 & mu is consistent: Delta_mu(E1) == E1 & mu
//   IC3  E1' and mu' equivalent to E1 and mu: Delta_mu'(E1') == Delta_mu(E1)
//   IC4  K1, K2 |= mu, both consistent: Delta_mu({K1, K2}) is consistent
//        with K1 iff with K2
//   IC5  Delta_mu(E1) & Delta_mu(E2) |= Delta_mu(E1 + E2)
//   IC6  if Delta_mu(E1) & Delta_mu(E2) is consistent: Delta_mu(E1 + E2) |=
//        Delta_mu(E1) & Delta_mu(E2)
//   IC7  Delta_mu(E1) & mu2 |= Delta_{mu & mu2}(E1)
//   IC8  if Delta_mu(E1) & mu2 is consistent: Delta_{mu & mu2}(E1) |=
//        Delta_mu(E1) & mu2
//   Maj  for some n: Delta_mu(E1 + E2^n) |= Delta_mu(E2), n tried from 1 to
//        1 + |E1| * A(D) (D the largest distance to a source, A(D) the
//        aggregate of one source at distance D for an operator whose
//        aggregate is a number, D for a sorted vector); E2^n is E2 with
//        source weight n where the operator's weights are multiplicities
//        (Operator::weightsRepeat), else E2 written out n times
//   Arb  if Delta_mu1(K1) == Delta_mu2(K2), Delta_{mu1 xor mu2}({K1, K2}) ==
//        mu1 xor mu2, mu1 |/= mu2 and mu2 |/= mu1: Delta_{mu1 | mu2}({K1,
//        K2}) == Delta_mu1(K1); up to 12 draws per round to meet the premise,
//        mu1 and mu2 mostly sharing one model.
// An unsatisfiable constraint gives the empty merged base.
#include "core/merging/PostulateChecker.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/encoding/MergingRemoved.h"
#include "core/encoding/Operators.h"
#include "core/merging/PostulateProfiles.h"

namespace Minisat {

namespace {

enum : int { IC0, IC1, IC2, IC3, IC4, IC5, IC6, IC7, IC8, Maj, Arb, nbPostulates };
const char* const postulateNames[] = {"IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC6", "IC7", "IC8", "Maj", "Arb"};
const bool hasPremise[] = {false, false, true, false, true, false, true, false, true, false, true};
constexpr int arbDraws = 12;

// A profile with its merged base, or a formula, in a counterexample.
struct Piece {
    std::string label;
    bool profile = true;
    SmallProfile p;
    ModelSet merged = 0;
    bool byModels = false;  // the constraint was drawn by its models: printed as a formula of them
};

Piece byModels(Piece piece) {
    piece.byModels = true;
    return piece;
}

struct Verdict {
    int premiseMet = 0;
    bool failed = false;
    size_t size = 0;
    std::vector<Piece> pieces;
    std::string why;
};

SmallCnf conjunction(const SmallCnf& a, const SmallCnf& b) {
    SmallCnf c = a;
    c.insert(c.end(), b.begin(), b.end());
    return c;
}

std::vector<SmallCnf> joined(const std::vector<SmallCnf>& a, const std::vector<SmallCnf>& b) {
    std::vector<SmallCnf> c = a;
    c.insert(c.end(), b.begin(), b.end());
    return c;
}

class Checker {
   public:
    Checker(const PostulateRequest& p, bool silence)
        : params(p),
          N(p.atoms),
          merger(p.op, p.atoms, p.settings, silence),
          gen(p.atoms, p.seed, p.op.within == nullptr && p.op.removed == nullptr) {}

    void round();
    std::vector<PostulateVerdict> verdictsOf() const;

   private:
    ModelSet merged(const SmallCnf& mu, const std::vector<SmallCnf>& sources, const std::vector<int>& weights = {}) {
        return merger.merge(SmallProfile{mu, sources, weights});
    }
    Piece profile(const std::string& label, const SmallCnf& mu, const std::vector<SmallCnf>& sources,
                  const std::vector<int>& weights = {}) {
        Piece piece;
        piece.label = label;
        piece.p = SmallProfile{mu, sources, weights};
        piece.merged = merger.merge(piece.p);
        return piece;
    }
    Piece formula(const std::string& label, const SmallCnf& f) {
        Piece piece;
        piece.label = label;
        piece.profile = false;
        piece.p.constraint = f;
        return piece;
    }
    std::string set(ModelSet s) const { return modelSetText(s, N); }
    void fail(int postulate, std::vector<Piece> pieces, const std::string& why);
    void majority(const SmallCnf& mu, const std::vector<SmallCnf>& e1, const std::vector<SmallCnf>& e2, ModelSet d2);
    void arbitration();

    PostulateRequest params;
    int N;
    InProcessMerge merger;
    ProfileGenerator gen;
    Verdict verdicts[nbPostulates];
};

void Checker::fail(int postulate, std::vector<Piece> pieces, const std::string& why) {
    Verdict& v = verdicts[postulate];
    size_t size = 0;
    for (const Piece& piece : pieces) size += sizeOf(piece.p);
    if (v.failed && size >= v.size) return;
    v.failed = true;
    v.size = size;
    v.pieces = std::move(pieces);
    v.why = why;
}

void Checker::round() {
    const SmallCnf mu = gen.constraint();
    const int n1 = gen.pick(1, 3);
    const std::vector<SmallCnf> e1 = gen.sources(n1), e2 = gen.sources(gen.pick(1, 4 - n1));
    const SmallCnf mu2 = gen.anyCnf();
    const ModelSet models = modelsOf(mu, N);

    const ModelSet d1 = merged(mu, e1);
    if (d1 & ~models) {
        fail(IC0, {profile("E1 under mu", mu, e1)}, "IC0: merged models outside the constraint: " + set(d1 & ~models));
    }
    if (d1 == 0) fail(IC1, {profile("E1 under mu", mu, e1)}, "IC1: the constraint has a model, the merged base none");

    ModelSet agreed = models;
    for (const SmallCnf& s : e1) agreed &= modelsOf(s, N);
    if (agreed != 0) {
        ++verdicts[IC2].premiseMet;
        if (d1 != agreed)
            fail(IC2, {profile("E1 under mu", mu, e1)},
                 "IC2: the sources and the constraint share " + set(agreed) + ", the merged base is " + set(d1));
    }

    const SmallCnf muRewritten = gen.rewrite(mu);
    const std::vector<SmallCnf> e1Rewritten = gen.rewrite(e1);
    if (merged(muRewritten, e1Rewritten) != d1)
        fail(IC3, {profile("E1 under mu", mu, e1), profile("E1' under mu'", muRewritten, e1Rewritten)},
             "IC3: E1' and mu' are E1 and mu written otherwise (clauses reordered, repeated or split), and the "
             "merged bases differ");

    const std::vector<SmallCnf> pair = {conjunction(e1[0], mu), conjunction(e2[0], mu)};
    const ModelSet k1 = modelsOf(pair[0], N), k2 = modelsOf(pair[1], N);
    if (k1 != 0 && k2 != 0) {
        ++verdicts[IC4].premiseMet;
        const ModelSet d = merged(mu, pair);
        if (((d & k1) != 0) != ((d & k2) != 0))
            fail(IC4, {profile("K1+K2 under mu", mu, pair)},
                 std::string("IC4: K1 (s1) and K2 (s2) entail mu; the merged base meets ") +
                     ((d & k1) ? "K1 but not K2" : "K2 but not K1"));
    }

    const ModelSet d2 = merged(mu, e2), d12 = merged(mu, joined(e1, e2));
    auto pieces56 = [&]() {
        return std::vector<Piece>{profile("E1 under mu", mu, e1), profile("E2 under mu", mu, e2),
                                  profile("E1+E2 under mu", mu, joined(e1, e2))};
    };
    if (d1 & d2 & ~d12) fail(IC5, pieces56(), "IC5: merged for E1 and for E2, not for E1+E2: " + set(d1 & d2 & ~d12));
    if (d1 & d2) {
        ++verdicts[IC6].premiseMet;
        if (d12 & ~(d1 & d2))
            fail(
                IC6, pieces56(),
                "IC6: the merged bases of E1 and E2 meet; merged for E1+E2 but not for both: " + set(d12 & ~(d1 & d2)));
    }

    const ModelSet m2 = modelsOf(mu2, N), dm = merged(conjunction(mu, mu2), e1);
    auto pieces78 = [&]() {
        return std::vector<Piece>{profile("E1 under mu", mu, e1), formula("mu2", mu2),
                                  profile("E1 under mu & mu2", conjunction(mu, mu2), e1)};
    };
    if (d1 & m2 & ~dm)
        fail(IC7, pieces78(),
             "IC7: merged under mu and models of mu2, not merged under mu & mu2: " + set(d1 & m2 & ~dm));
    if (d1 & m2) {
        ++verdicts[IC8].premiseMet;
        if (dm & ~(d1 & m2))
            fail(IC8, pieces78(),
                 "IC8: the merged base under mu meets mu2; merged under mu & mu2 but not under mu: " +
                     set(dm & ~(d1 & m2)));
    }

    majority(mu, e1, e2, d2);
    arbitration();
}

void Checker::majority(const SmallCnf& mu, const std::vector<SmallCnf>& e1, const std::vector<SmallCnf>& e2,
                       ModelSet d2) {
    // Removed sets: the distance of a source is its count of falsified
    // clauses; card and inclusion read no weight, so E2 is written out.
    const RemovedEntry* removed = params.op.removed != nullptr ? findRemoved(params.op.removed) : nullptr;
    long largest = 1;  // the largest distance to one source
    if (removed == nullptr && params.op.within == nullptr && strcmp(params.op.distance, "hamming") == 0) largest = N;
    if (removed != nullptr ||
        (params.op.within != nullptr && findWithin(params.op.within)->kind == WithinAggregation::Sum))
        for (const SmallCnf& s : e1) largest = std::max(largest, (long)s.size());
    const char* aggregation = params.op.aggregation;
    if (removed != nullptr) aggregation = removed->aggregation != nullptr ? removed->aggregation : "sum";
    const Operator& op = *findOperator(aggregation);
    // OWA tries as many n as sum: its weights would make the bound, and
    // the repeated distances of each run, grow with them.
    const bool owa = removed == nullptr && op.takes(optionOwa);
    const long one = op.sorted() || owa ? largest : (long)op.value({largest}, {1}, params.settings);
    const int top = (int)(1 + (long)e1.size() * one);
    const bool copies =
        !op.weightsRepeat || (removed != nullptr && (removed->unweighted || removed->aggregation == nullptr));
    auto repeated = [&](int n, std::vector<SmallCnf>& sources, std::vector<int>& weights) {
        sources = e1;
        weights.assign(e1.size(), 1);
        for (int c = 0; c < (copies ? n : 1); ++c)
            for (const SmallCnf& s : e2) {
                sources.push_back(s);
                weights.push_back(copies ? 1 : n);
            }
    };
    std::vector<SmallCnf> sources;
    std::vector<int> weights;
    for (int n = 1; n <= top; ++n) {
        repeated(n, sources, weights);
        if ((merged(mu, sources, weights) & ~d2) == 0) return;
    }
    Piece last = profile("E1+E2^" + std::to_string(top) + " under mu", mu, sources, weights);
    fail(Maj, {profile("E1 under mu", mu, e1), profile("E2 under mu", mu, e2), last},
         "Maj: for every n from 1 to " + std::to_string(top) +
             " the merged base of E1+E2^n has a model outside that of E2; for n = " + std::to_string(top) + ": " +
             set(last.merged & ~d2));
}

void Checker::arbitration() {
    const unsigned count = 1u << N;
    for (int draw = 0; draw < arbDraws; ++draw) {
        ModelSet m1 = 0, m2 = 0;
        if (gen.pick(0, 2) != 0 && count >= 3) {
            // One shared model c, then one or two models on each side.
            const unsigned c = gen.interpretation();
            m1 = m2 = (ModelSet)1 << c;
            for (ModelSet* side : {&m1, &m2})
                for (int j = gen.pick(1, 2); j > 0; --j) {
                    unsigned i = gen.interpretation();
                    if (((m1 | m2) >> i) & 1) continue;
                    *side |= (ModelSet)1 << i;
                }
        } else {
            for (unsigned i = 0; i < count; ++i) {
                if (gen.pick(0, 1)) m1 |= (ModelSet)1 << i;
                if (gen.pick(0, 1)) m2 |= (ModelSet)1 << i;
            }
        }
        if ((m1 & ~m2) == 0 || (m2 & ~m1) == 0) continue;
        const SmallCnf k1 = gen.source(), k2 = gen.source();
        const SmallCnf mu1 = gen.cnfOf(m1), mu2 = gen.cnfOf(m2);
        const ModelSet r1 = merged(mu1, {k1});
        if (r1 != merged(mu2, {k2})) continue;
        const ModelSet x = m1 ^ m2;
        if (merged(gen.cnfOf(x), {k1, k2}) != x) continue;
        ++verdicts[Arb].premiseMet;
        const ModelSet r = merged(gen.cnfOf(m1 | m2), {k1, k2});
        if (r != r1)
            fail(Arb,
                 {byModels(profile("K1 under mu1", mu1, {k1})), byModels(profile("K2 under mu2", mu2, {k2})),
                  byModels(profile("K1+K2 under mu1 xor mu2", gen.cnfOf(x), {k1, k2})),
                  byModels(profile("K1+K2 under mu1 | mu2", gen.cnfOf(m1 | m2), {k1, k2}))},
                 "Arb: K1 under mu1 and K2 under mu2 merge to the same base, every model of mu1 xor mu2 is merged "
                 "for K1+K2 under it, neither of mu1, mu2 entails the other; under mu1 | mu2 the merged base is " +
                     set(r) + ", not " + set(r1));
        return;
    }
}

std::vector<PostulateVerdict> Checker::verdictsOf() const {
    std::vector<PostulateVerdict> all;
    for (int q = 0; q < nbPostulates; ++q) {
        const Verdict& v = verdicts[q];
        PostulateVerdict out;
        out.name = postulateNames[q];
        out.hasPremise = hasPremise[q];
        out.premiseMet = v.premiseMet;
        out.failed = v.failed;
        out.why = v.why;
        for (const Piece& piece : v.pieces) {
            PostulatePiece p;
            p.label = piece.label;
            p.profile = piece.profile;
            p.merged = piece.merged;
            if (piece.profile)
                p.text = profileText(piece.p, N, piece.byModels);
            else
                p.text = piece.p.constraint.empty() ? "  true\n" : formulaLines(piece.p.constraint, N);
            out.pieces.push_back(std::move(p));
        }
        all.push_back(std::move(out));
    }
    return all;
}

}  // namespace

std::vector<PostulateVerdict> checkPostulates(const PostulateRequest& request, bool silence,
                                              const std::function<bool()>& stop) {
    Checker checker(request, silence);
    for (int r = 0; r < request.count; ++r) {
        if (stop && stop()) break;
        checker.round();
    }
    return checker.verdictsOf();
}

}  // namespace Minisat
