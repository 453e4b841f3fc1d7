// The rounds of the revision and update postulates, and the program's own
// change of small bases.
#include "core/merging/ChangePostulates.h"

#include "core/answering/ProjectedSearch.h"
#include "core/merging/PostulateProfiles.h"

namespace Minisat {

// Unless asWritten is set, the text is made from the models of cnf, so two clause lists with the
// same models print alike. An empty clause list is the formula true and has no line of its own,
// hence the explicit word.
static std::string formulaText(const SmallCnf& cnf, bool asWritten, int N) {
    if (!asWritten) return modelsFormula(modelsOf(cnf, N), N);
    return cnf.empty() ? "  true\n" : formulaLines(cnf, N);
}

std::string changePieceText(const ChangePiece& piece, int N) {
    if (!piece.pair) return formulaText(piece.information, piece.asWritten, N);
    std::string t = "atoms";
    // Atom v is printed as the v-th lowercase letter: N = 3 gives "atoms a b c".
    for (int v = 1; v <= N; ++v) t += " " + std::string(1, (char)('a' + v - 1));
    return t + "\nconstraint\n" + formulaText(piece.information, piece.asWritten, N) + "source K\n" +
           formulaText(piece.base, piece.asWritten, N);
}

namespace {

// The clauses of a come first, then those of b, with nothing simplified or dropped, so the change
// function sees phi exactly as it was drawn, followed by psi.
SmallCnf conjunction(const SmallCnf& a, const SmallCnf& b) {
    SmallCnf c = a;
    c.insert(c.end(), b.begin(), b.end());
    return c;
}

// Plays rounds for one kind of change and keeps one verdict per postulate. The draws all come from
// gen, so a draw added, removed or moved alters the later ones under the same seed. The change
// function is held by reference and has to outlive the object.
class Rounds {
   public:
    Rounds(ChangeKind k, const ChangeFunction& f, int n, unsigned seed)
        : kind(k), change(f), N(n), gen(n, seed, false) {
        static const char* const revision[] = {"R1", "R2", "R3", "R4", "R5", "R6"};
        static const char* const update[] = {"U1", "U2", "U3", "U4", "U5", "U6", "U7", "U8"};
        // Entry q belongs to postulate q + 1. The true entries are R2, R3 and R6 here, and U2, U3,
        // U6 and U7 below; these are the ones whose premiseMet the rounds count.
        static const bool revisionPremise[] = {false, true, true, false, false, true};
        static const bool updatePremise[] = {false, true, true, false, false, true, true, false};
        const bool isRevision = kind == ChangeKind::Revision;
        verdicts.resize(isRevision ? 6 : 8);
        for (size_t q = 0; q < verdicts.size(); ++q) {
            verdicts[q].name = isRevision ? revision[q] : update[q];
            verdicts[q].hasPremise = isRevision ? revisionPremise[q] : updatePremise[q];
        }
    }

    void round();
    std::vector<ChangeVerdict> verdicts;

   private:
    // A base: complete one time in four, inconsistent one time in twelve,
    // else random clauses (with or without model) or a random set of
    // models.
    SmallCnf base() {
        // 0 to 2 give a single model, 3 none, 4 to 6 clauses from the generator, and 7 to 11 a
        // random set, which may itself turn out empty or hold one model.
        const int choice = gen.pick(0, 11);
        if (choice < 3) return gen.cnfOf((ModelSet)1 << gen.interpretation());
        if (choice == 3) return gen.cnfOf(0);
        if (choice < 7) return gen.source();
        return gen.cnfOf(randomSet());
    }
    // An information: inconsistent one time in twelve, else random clauses
    // or a random set of models.
    SmallCnf information() {
        const int choice = gen.pick(0, 11);
        if (choice == 0) return gen.cnfOf(0);
        if (choice < 4) return gen.anyCnf();
        return gen.cnfOf(randomSet());
    }
    // Each model set included in `set`, the empty one and `set` too; past
    // 2^8 of them (φ with more than 8 models, from 4 atoms on), `set`, the
    // empty set and 254 random ones.
    std::vector<ModelSet> subsetsOf(ModelSet set) {
        std::vector<ModelSet> all;
        // Eight models have 2^8 = 256 subsets, which the walk below still lists in full. The
        // sampled list stops at the same length and may contain repeats.
        if (__builtin_popcountll(set) > 8) {
            all = {set, 0};
            while (all.size() < 256) all.push_back(set & randomSet());
            return all;
        }
        // Subtracting 1 and masking steps to the next smaller subset: 101 gives 101, 100, 001,
        // 000. The test for zero comes after the push so that the empty set is listed, and it has
        // to end the loop, because the step from 0 leads back to the full set.
        for (ModelSet s = set;; s = (s - 1) & set) {
            all.push_back(s);
            if (s == 0) break;
        }
        return all;
    }
    ModelSet randomSet() {
        ModelSet s = 0;
        // One draw per interpretation, each kept or left out: N = 2 takes four draws.
        for (unsigned i = 0; i < (1u << N); ++i)
            if (gen.pick(0, 1)) s |= (ModelSet)1 << i;
        return s;
    }
    ChangePiece pair(const std::string& label, const SmallCnf& k, const SmallCnf& phi, bool asWritten = false) {
        ChangePiece piece;
        piece.label = label;
        piece.base = k;
        piece.information = phi;
        // The change is asked for again rather than passed in; a function that remembers its
        // results, as InProcessChange does, answers without a new run.
        piece.changed = change(k, phi);
        piece.asWritten = asWritten;
        return piece;
    }
    ChangePiece formula(const std::string& label, const SmallCnf& f) {
        ChangePiece piece;
        piece.label = label;
        piece.pair = false;
        piece.information = f;
        return piece;
    }
    std::string set(ModelSet s) const { return modelSetText(s, N); }
    // Postulates are numbered from 1 and the index is not checked; 7 and 8 exist only for an
    // update.
    ChangeVerdict& verdict(int number) { return verdicts[(size_t)number - 1]; }
    void fail(int number, std::vector<ChangePiece> pieces, const std::string& why);
    void revisionRound(const SmallCnf& k, const SmallCnf& phi);
    void updateRound(const SmallCnf& k, const SmallCnf& phi, bool premise6);

    ChangeKind kind;
    const ChangeFunction& change;
    int N;
    ProfileGenerator gen;
    const char* sign() const { return kind == ChangeKind::Revision ? "o" : "<>"; }
    // Initialised from kind, so it has to stay declared after it.
    const char* done = kind == ChangeKind::Revision ? "revised" : "updated";
};

void Rounds::fail(int number, std::vector<ChangePiece> pieces, const std::string& why) {
    ChangeVerdict& v = verdict(number);
    size_t size = 0;
    for (const ChangePiece& piece : pieces) size += sizeOf(piece.base) + sizeOf(piece.information);
    // The smallest counterexample wins, and on a tie the earlier one stays: after sizes 9, 9 and 7
    // the first is kept until the third replaces it.
    if (v.failed && size >= v.size) return;
    v.failed = true;
    v.size = size;
    v.pieces = std::move(pieces);
    v.why = v.name + std::string(": ") + why;
}

void Rounds::round() {
    const SmallCnf k = base(), phi = information();
    // Bit i of a model set stands for interpretation i, so "a entails b" is tested as (a & ~b) ==
    // 0. With changed = 0110 and models = 0011 the rest is 0100, a model outside phi.
    const ModelSet models = modelsOf(phi, N), changed = change(k, phi);
    const std::string changedLabel = std::string("K ") + sign() + " phi";
    // R1 / U1: the result entails the information.
    if (changed & ~models)
        fail(1, {pair(changedLabel, k, phi)}, std::string(done) + " models outside phi: " + set(changed & ~models));

    // R4 / U4: the same base and information written otherwise.
    const SmallCnf kRewritten = gen.rewrite(k), phiRewritten = gen.rewrite(phi);
    // The results are compared as model sets, so a different wording of the same result does not
    // count as a failure.
    if (change(kRewritten, phiRewritten) != changed)
        fail(4,
             {pair(changedLabel, k, phi, true),
              pair("K' " + std::string(sign()) + " phi'", kRewritten, phiRewritten, true)},
             "K' and phi' are K and phi written otherwise (clauses reordered, repeated or split), and the changed "
             "bases differ");

    // R5, R6 / U5: ψ over every set of φ's models, φ ∧ ψ as written.
    bool premise6 = false;
    // Only the models that psi shares with phi affect phi & psi, so subsets of phi's models stand
    // for all psi. Here psi has exactly the models chi, and so has phi & psi.
    for (ModelSet chi : subsetsOf(models)) {
        const SmallCnf psi = gen.cnfOf(chi), both = conjunction(phi, psi);
        // narrowed holds the models of K changed by phi & psi, kept those of K changed by phi that
        // also satisfy psi. The fifth postulate wants kept inside narrowed, R6 the reverse.
        const ModelSet narrowed = change(k, both), kept = changed & chi;
        // Called only on a failure, because building the pieces runs the change function again for
        // both pairs.
        auto pieces = [&]() {
            return std::vector<ChangePiece>{pair(changedLabel, k, phi), formula("psi", psi),
                                            pair(std::string("K ") + sign() + " (phi & psi)", k, both)};
        };
        if (kept & ~narrowed)
            fail(5, pieces(),
                 std::string(done) + " by phi and models of psi, not " + done +
                     " by phi & psi: " + set(kept & ~narrowed));
        // The premise is that kept is not empty. With kept = 001 and narrowed = 011, the extra
        // model 010 breaks R6.
        if (kind == ChangeKind::Revision && kept != 0) {
            premise6 = true;
            if (narrowed & ~kept)
                fail(6, pieces(),
                     "the base revised by phi meets psi; revised by phi & psi but not (revised by phi) & psi: " +
                         set(narrowed & ~kept));
        }
        // U6 with phi as the first information and phi & psi as the second: changed has to lie
        // within chi, and narrowed within phi's models.
        if (kind == ChangeKind::Update && (changed & ~chi) == 0 && (narrowed & ~models) == 0) {
            premise6 = premise6 || chi != models;  // ψ ≡ φ meets it at once
            if (narrowed != changed)
                fail(6, pieces(),
                     "K <> phi entails phi & psi, K <> (phi & psi) entails phi, and they differ: " + set(changed) +
                         " and " + set(narrowed));
        }
    }
    // R6 is counted at most once per round, however many psi met its premise. For an update the
    // flag is passed on, since the second information drawn there may meet U6's premise too.
    if (kind == ChangeKind::Revision) {
        if (premise6) ++verdict(6).premiseMet;
        revisionRound(k, phi);
    } else {
        updateRound(k, phi, premise6);
    }
}

void Rounds::revisionRound(const SmallCnf& k, const SmallCnf& phi) {
    const ModelSet kModels = modelsOf(k, N), models = modelsOf(phi, N), changed = change(k, phi);
    // The shared models are the intersection of the two sets: K = 0110 and phi = 0011 require
    // exactly 0010.
    if (kModels & models) {
        ++verdict(2).premiseMet;
        if (changed != (kModels & models))
            fail(2, {pair("K o phi", k, phi)},
                 "K and phi share " + set(kModels & models) + ", the revised base is " + set(changed));
    }
    if (models != 0) {
        ++verdict(3).premiseMet;
        if (changed == 0) fail(3, {pair("K o phi", k, phi)}, "phi has a model, the revised base none");
    }
}

// `premise6`: U6's premise met by some φ ∧ ψ already.
void Rounds::updateRound(const SmallCnf& k, const SmallCnf& phi, bool premise6) {
    const ModelSet kModels = modelsOf(k, N), models = modelsOf(phi, N), changed = change(k, phi);
    // U2 on K ∨ φ, which K entails.
    const SmallCnf wider = gen.cnfOf(kModels | models);
    // The premise holds by construction, so it is counted in each update round. This includes a K
    // without model: the information is then equivalent to phi, and the result still has to be
    // empty.
    ++verdict(2).premiseMet;
    const ModelSet widened = change(k, wider);
    if (widened != kModels)
        fail(2, {pair("K <> (K | phi)", k, wider)},
             "K entails the information; K has the models " + set(kModels) + ", the updated base " + set(widened));
    if (kModels != 0 && models != 0) {
        ++verdict(3).premiseMet;
        if (changed == 0) fail(3, {pair("K <> phi", k, phi)}, "K and phi have models, the updated base none");
    }

    // U6 on a second information.
    const SmallCnf phi2 = information();
    const ModelSet models2 = modelsOf(phi2, N), changed2 = change(k, phi2);
    if ((changed & ~models2) == 0 && (changed2 & ~models) == 0) {
        premise6 = true;
        if (changed != changed2)
            fail(6, {pair("K <> phi", k, phi), pair("K <> phi2", k, phi2)},
                 "K <> phi entails phi2, K <> phi2 entails phi, and they differ");
    }
    // Counted once, whether a psi, the second information or both met the premise.
    if (premise6) ++verdict(6).premiseMet;
    // U7 when K is complete.
    if (__builtin_popcountll(kModels) == 1) {
        // A single bit in kModels means that K is complete. Models reached both by phi and by phi2
        // then have to be reached by their disjunction.
        ++verdict(7).premiseMet;
        const SmallCnf either = gen.cnfOf(models | models2);
        const ModelSet joint = change(k, either), common = changed & changed2;
        if (common & ~joint)
            fail(7, {pair("K <> phi", k, phi), pair("K <> phi2", k, phi2), pair("K <> (phi | phi2)", k, either)},
                 "K is complete; updated by phi and by phi2, not by phi | phi2: " + set(common & ~joint));
    }
    // U8 with a second base.
    const SmallCnf k2 = base(), eitherBase = gen.cnfOf(kModels | modelsOf(k2, N));
    // Disjunction is the union of model sets: results 001 and 100 require 101 from the joined
    // base.
    const ModelSet separately = changed | change(k2, phi), together = change(eitherBase, phi);
    if (separately != together)
        fail(8, {pair("K <> phi", k, phi), pair("K2 <> phi", k2, phi), pair("(K | K2) <> phi", eitherBase, phi)},
             "updated separately and joined: " + set(separately) + "; the join updated: " + set(together));
}

}  // namespace

std::vector<ChangeVerdict> changePostulateVerdicts(ChangeKind kind, const ChangeFunction& change, int N, int count,
                                                   unsigned seed, const std::function<bool()>& stop) {
    // With a count of 0, or a stop on the first question, the verdicts come back named but with no
    // failure and no premise met.
    Rounds rounds(kind, change, N, seed);
    for (int r = 0; r < count && !(stop && stop()); ++r) rounds.round();
    return rounds.verdicts;
}

InProcessChange::InProcessChange(const ChangeOperator& _op, int _N) : op(_op), N(_N) {
    // Only an operator that merges as a sum gets a merger; run() takes its path from whether one
    // exists.
    if (op.mergesAsSum) merger.reset(new InProcessMerge({"hamming", "sum", nullptr}, N));
}

InProcessChange::~InProcessChange() = default;

ModelSet InProcessChange::change(const SmallCnf& base, const SmallCnf& information) {
    // The key is the clauses' text and not their models, so a rewritten base is computed anew and
    // R4 and U4 compare two real runs. A 0 ends each clause and a bar each formula, which keeps an
    // empty clause apart from an empty list.
    std::string key;
    for (const SmallCnf* cnf : {&base, &information}) {
        for (const SmallClause& c : *cnf) {
            for (int l : c) key += std::to_string(l) + " ";
            key += "0\n";
        }
        key += "|\n";
    }
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    const ModelSet m = run(base, information);
    cache.emplace(key, m);
    return m;
}

ModelSet InProcessChange::run(const SmallCnf& base, const SmallCnf& information) {
    ++nbRuns;
    if (merger) {
        // Model-based merging takes no source without model: an inconsistent
        // base revised gives the information, as the revision run makes it.
        if (modelsOf(base, N) == 0) return modelsOf(information, N);
        return merger->merge(SmallProfile{information, {base}, {}});
    }
    ClauseSet k, phi;
    for (const SmallClause& c : base) k.add(0, c);
    for (const SmallClause& c : information) phi.add(0, c);
    // Indexed by variable, with slot 0 unused: N = 3 gives 0, 1, 1, 1.
    std::vector<int> weights((size_t)N + 1, 1);
    weights[0] = 0;
    ChangeInput in;
    in.base = &k;
    in.information = &phi;
    in.weightVariable = &weights;
    in.atoms = N;
    in.variables = N;
    const ChangeOutcome out = changeBase(op, in);
    ModelSet changed = 0;
    // The result may use variables beyond the atoms, so its models are enumerated projected on the
    // first N.
    ProjectedModels search(out.clauses, N);
    while (search.next()) {
        unsigned i = 0;
        // Position v of the model is atom v + 1 and becomes bit v of the index: atoms 1 and 3 true
        // give i = 5, hence bit 5 of the set. A value other than l_True counts as false.
        for (int v = 0; v < N; ++v)
            if (search.model()[v] == l_True) i |= 1u << v;
        changed |= (ModelSet)1 << i;
    }
    return changed;
}

}  // namespace Minisat
