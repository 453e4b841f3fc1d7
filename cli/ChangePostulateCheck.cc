// The verdicts of the revision and update postulates, printed.
#include "cli/ChangePostulateCheck.h"

#include <cstdio>
#include <string>

#include "core/merging/ChangePostulates.h"
#include "core/merging/PostulateProfiles.h"
#include "utils/Fatal.h"

namespace Minisat {

// Runs the operator of `p.change` in the process on `p.count` cases drawn from `p.seed`, and
// prints one verdict per postulate. The verdicts are all computed before the first line is
// printed; the lambda hands each base and information to `op`. A failed postulate is followed by
// its counterexample, piece by piece, and by the reason. The call then ends the process with
// success, whatever the verdicts.
void checkChangePostulates(const PostulateParameters& p) {
    const int N = p.atoms;
    InProcessChange op(*p.change, N);
    const std::vector<ChangeVerdict> verdicts = changePostulateVerdicts(
        p.change->kind, [&op](const SmallCnf& k, const SmallCnf& phi) { return op.change(k, phi); }, N, p.count,
        p.seed);
    const char* changed = p.change->kind == ChangeKind::Revision ? "revised" : "updated";
    for (const ChangeVerdict& v : verdicts) {
        if (!v.failed) {
            printf("%s holds on %d profiles", v.name, p.count);
            if (v.hasPremise) printf(" (premise met on %d)", v.premiseMet);
            printf("\n");
            continue;
        }
        printf("%s fails\n", v.name);
        for (const ChangePiece& piece : v.pieces) {
            // A pair has a changed base to show after it; a lone formula has none.
            if (piece.pair) {
                printf("# profile %s\n%s", piece.label.c_str(), changePieceText(piece, N).c_str());
                printf("# %s base: %s\n", changed, modelSetText(piece.changed, N).c_str());
            } else {
                printf("# formula %s\n%s", piece.label.c_str(), changePieceText(piece, N).c_str());
            }
        }
        printf("# %s\n", v.why.c_str());
    }
    exitSuccess();
}

}  // namespace Minisat
