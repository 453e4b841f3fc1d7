// vantrel::postulates: the postulate checker of core/merging in a library
// call, its verdicts as values.  The options are checked as the command line
// checks those of -postulates, with its lines.
#include <string>
#include <vector>

#include "core/encoding/BeliefChange.h"
#include "core/encoding/Operators.h"
#include "core/merging/ChangePostulates.h"
#include "core/merging/PostulateChecker.h"
#include "core/solving/CallContainment.h"
#include "lib/CallGuard.h"
#include "vantrel/vantrel.h"

namespace vantrel {

// Used for mergings alone; postulates calls it after changeOperatorOf has returned null. The
// operator is found early because the later checks ask it what it takes.
static void checkPostulateOptions(const PostulateOptions& o) {
    if (o.distance != "hamming" && o.distance != "drastic") throw UsageError("c Unknown distance: " + o.distance);
    const Minisat::Operator* op = Minisat::findOperator(o.aggregation);
    if (op == nullptr)
        throw UsageError("c Unknown aggregator: " + o.aggregation + " (" + Minisat::operatorNameList() + ")");
    // A known operator can still be refused here: each entry says for itself whether the checker
    // takes it.
    if (!op->postulates) throw UsageError("c The postulate checker does not take -a " + o.aggregation);
    if (!o.within.empty() && Minisat::findWithin(o.within) == nullptr)
        throw UsageError("c Unknown within-source aggregation: " + o.within);
    // As in a merge call, a quota of 0 and an empty owa list mean "not given".
    const bool given[] = {o.quota != 0, !o.owa.empty()};
    const Minisat::OperatorOptionId ids[] = {Minisat::optionQuota, Minisat::optionOwa};
    for (int k = 0; k < 2; ++k) {
        const Minisat::OperatorOption& option = Minisat::operatorOptions()[(size_t)ids[k]];
        if (given[k] && !op->takes(ids[k]))
            throw UsageError(std::string("c The option ") + option.word + " goes with " +
                             Minisat::operatorsTaking(ids[k], "-a ") + " only, not -a " + o.aggregation);
        // Unlike in a merge call, a missing value is refused just for an option that is a list.
        // Any other passes, and the request then carries its given flag as false.
        if (!given[k] && op->takes(ids[k]) && option.isList)
            throw UsageError(std::string("c The option ") + option.word + " is required with -a " + op->name);
    }
    const Minisat::OperatorOption& quota = Minisat::operatorOptions()[Minisat::optionQuota];
    if (o.quota != 0 && (o.quota < quota.lowest || o.quota > quota.highest))
        throw UsageError(Minisat::optionValueRefusal(Minisat::optionQuota, std::to_string(o.quota)));
    const Minisat::OperatorOption& owa = Minisat::operatorOptions()[Minisat::optionOwa];
    // Stops at the first weight out of range and names that one alone, where a merge call shows
    // the whole list.
    for (long long w : o.owa)
        if (w < owa.lowest || w > owa.highest)
            throw UsageError(Minisat::optionValueRefusal(Minisat::optionOwa, std::to_string(w)));
    if (op->onlyDistance != nullptr && o.distance != op->onlyDistance)
        throw UsageError("c -a " + o.aggregation + " takes -d " + op->onlyDistance + " only, not -d " + o.distance);
    if (o.count < 1 || o.count > 1000000)
        throw UsageError("c The value of -count must be a number of profiles from 1 to 1000000: " +
                         std::to_string(o.count));
    if (o.atoms < 1 || o.atoms > Minisat::maxProfileAtoms)
        throw UsageError("c The value of -atoms must be a number of atoms from 1 to 6: " + std::to_string(o.atoms));
}

// With revise or update: one of them, a known operator, the merging options
// at their defaults; the command line's lines.  Null for merging.
static const Minisat::ChangeOperator* changeOperatorOf(const PostulateOptions& o) {
    // A null result sends postulates on to the merging checks. Any other result is an operator
    // whose options have all been checked here, as checkPostulateOptions does not run for a
    // change.
    if (o.revise.empty() && o.update.empty()) return nullptr;
    if (!o.revise.empty() && !o.update.empty())
        throw UsageError("c The options -revise and -update name two changes: give one");
    const std::string word = !o.revise.empty() ? "-revise" : "-update";
    // Each flag says that an option differs from its default, the one sign that it was given:
    // distance "drastic" with a revision is refused as -d, while "hamming" passes. The first true
    // entry decides the message.
    const std::pair<const char*, bool> merging[] = {
        {"-d", o.distance != "hamming"}, {"-a", o.aggregation != "sum"}, {"-within", !o.within.empty()}};
    for (const auto& option : merging)
        if (option.second)
            throw UsageError(std::string("c The option ") + option.first + " goes with merging, not with " + word);
    // Exactly one of the two names is non-empty at this point, so testing revise settles both the
    // kind and the name.
    const Minisat::ChangeKind kind = !o.revise.empty() ? Minisat::ChangeKind::Revision : Minisat::ChangeKind::Update;
    const std::string& name = !o.revise.empty() ? o.revise : o.update;
    const Minisat::ChangeOperator* op = Minisat::findChangeOperator(kind, name);
    if (op == nullptr)
        throw UsageError(std::string("c Unknown ") + (kind == Minisat::ChangeKind::Revision ? "revision" : "update") +
                         " operator: " + name + " (" + Minisat::changeOperatorNames(kind, nullptr) + ")");
    if (o.count < 1 || o.count > 1000000)
        throw UsageError("c The value of -count must be a number of profiles from 1 to 1000000: " +
                         std::to_string(o.count));
    if (o.atoms < 1 || o.atoms > Minisat::maxProfileAtoms)
        throw UsageError("c The value of -atoms must be a number of atoms from 1 to 6: " + std::to_string(o.atoms));
    // Quota is tested first, so it is the one named when both are set.
    const char* given = o.quota != 0 ? "-quota" : !o.owa.empty() ? "-owa" : nullptr;
    if (given != nullptr)
        throw UsageError(std::string("c The option ") + given + " goes with merging, not with " + word);
    return op;
}

// A verdict of the checker of merging or of change, without its pieces.
template <class Verdict>
static PostulateVerdict verdictOf(const Verdict& v) {
    // Works for both checkers because their verdicts share these field names. The sense is turned
    // round: the checkers say failed, the library says holds. The counterexample is left empty for
    // the caller, since the pieces of the two differ in type.
    PostulateVerdict out;
    out.name = v.name;
    out.holds = !v.failed;
    out.hasPremise = v.hasPremise;
    out.premiseMet = v.premiseMet;
    out.why = v.why;
    return out;
}

// The merged interpretations of a model set, each as its true atoms a, b, ...
static std::vector<std::vector<std::string>> interpretationsOf(Minisat::ModelSet set, int atoms) {
    // The set is a bit mask: bit i stands for interpretation i, and bit v-1 of i for atom v. With
    // 2 atoms and the set 9 (binary 1001), i = 0 and i = 3 are in it, giving {} and {a, b}. An
    // empty inner list is the interpretation with all atoms false; an empty outer list means no
    // models.
    std::vector<std::vector<std::string>> all;
    // Visits all 2^atoms interpretations, 8 for 3 atoms, in rising order, which fixes the order of
    // the result.
    for (unsigned i = 0; i < (1u << atoms); ++i) {
        if (!((set >> i) & 1)) continue;
        std::vector<std::string> names;
        for (int v = 1; v <= atoms; ++v)
            if ((i >> (v - 1)) & 1) names.push_back(std::string(1, (char)('a' + v - 1)));
        all.push_back(std::move(names));
    }
    return all;
}

// The postulates of a revision or an update, each piece printed as the
// command line prints it.
static std::vector<PostulateVerdict> changePostulates(const Minisat::ChangeOperator& op,
                                                      const PostulateOptions& options) {
    std::vector<PostulateVerdict> verdicts;
    guardedCall(
        nullptr, nullptr,
        [&] {
            // For the interrupt only: the changes start no process.
            Minisat::CallContainment containment;
            const int N = options.atoms;
            // The callback below refers to this object, so it must stay alive through the whole
            // check.
            Minisat::InProcessChange change(op, N);
            for (const Minisat::ChangeVerdict& v : Minisat::changePostulateVerdicts(
                     op.kind,
                     [&change](const Minisat::SmallCnf&k, const Minisat::SmallCnf&phi) {
                         return change.change(k, phi);
                     },
                     N, options.count, options.seed, [] { return Minisat::CallContainment::interrupted(); })) {
                PostulateVerdict out = verdictOf(v);
                for (const Minisat::ChangePiece& p : v.pieces) {
                    // The pieces are copied into the library's own type, so the verdicts returned
                    // do not depend on the checker's objects.
                    PostulatePiece piece;
                    piece.label = p.label;
                    piece.profile = p.pair;
                    piece.text = Minisat::changePieceText(p, N);
                    // Just a pair has a changed model set to show; for any other piece merged
                    // stays empty, and profile is false.
                    if (p.pair) piece.merged = interpretationsOf(p.changed, N);
                    out.counterexample.push_back(std::move(piece));
                }
                verdicts.push_back(std::move(out));
            }
        },
        [] { return Minisat::CallContainment::interrupted(); });
    return verdicts;
}

// A revision or update is handled first and leaves at once. Both paths return the verdicts in the
// checker's order, and options are refused by exceptions before a check starts.
std::vector<PostulateVerdict> postulates(const PostulateOptions& options) {
    if (const Minisat::ChangeOperator* op = changeOperatorOf(options)) return changePostulates(*op, options);
    checkPostulateOptions(options);
    std::vector<PostulateVerdict> verdicts;
    guardedCall(
        nullptr, nullptr,
        [&] {
            // For the interrupt only: the merges start no process.
            Minisat::CallContainment containment;
            Minisat::PostulateRequest request;
            // These are pointers into the caller's strings, valid because options outlives the
            // request. A missing within is passed as null, not as an empty string.
            request.op = {options.distance.c_str(), options.aggregation.c_str(),
                          options.within.empty() ? nullptr : options.within.c_str()};
            // The values are passed along even when not given; the flags tell the checker whether
            // they count.
            request.settings.given[Minisat::optionQuota] = options.quota != 0;
            request.settings.value[Minisat::optionQuota] = options.quota;
            request.settings.given[Minisat::optionOwa] = !options.owa.empty();
            request.settings.list[Minisat::optionOwa] = options.owa;
            request.count = options.count;
            request.seed = options.seed;
            request.atoms = options.atoms;
            // The checker is given the interrupt test, so it can ask during a long run;
            // guardedCall gets the same test below.
            for (const Minisat::PostulateVerdict& v :
                 Minisat::checkPostulates(request, false, [] { return Minisat::CallContainment::interrupted(); })) {
                PostulateVerdict out = verdictOf(v);
                for (const Minisat::PostulatePiece& p : v.pieces) {
                    PostulatePiece piece;
                    piece.label = p.label;
                    piece.profile = p.profile;
                    piece.text = p.text;
                    // The merged set is decoded with the same number of atoms as the request,
                    // since the bit positions depend on it.
                    if (p.profile) piece.merged = interpretationsOf(p.merged, options.atoms);
                    out.counterexample.push_back(std::move(piece));
                }
                verdicts.push_back(std::move(out));
            }
        },
        [] { return Minisat::CallContainment::interrupted(); });
    return verdicts;
}

}  // namespace vantrel
