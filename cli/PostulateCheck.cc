// The postulate mode: the verdicts of the postulate checker
// (core/merging/PostulateChecker.cc, where each postulate is stated) in
// lines and counterexamples.
#include "cli/PostulateCheck.h"

#include <cstdio>

#include "core/merging/PostulateChecker.h"
#include "core/merging/PostulateProfiles.h"
#include "utils/Fatal.h"

namespace Minisat {

// Copies the command-line parameters into a request, has the checker judge it, and prints the
// verdicts in the order they come back, a failed one with its counterexample pieces and the
// reason.
void checkPostulates(const PostulateParameters& p) {
    PostulateRequest request;
    request.op = {p.distance, p.aggregation, p.within, p.removed};
    request.settings = p.settings;
    request.count = p.count;
    request.seed = p.seed;
    request.atoms = p.atoms;
    // The two arguments select the checker's overload, so this is no recursion.
    for (const PostulateVerdict& v : checkPostulates(request, true)) {
        if (!v.failed) {
            printf("%s holds on %d profiles", v.name.c_str(), p.count);
            // A count of 0 here means the postulate held only because it never applied.
            if (v.hasPremise) printf(" (premise met on %d)", v.premiseMet);
            printf("\n");
            continue;
        }
        printf("%s fails\n", v.name.c_str());
        for (const PostulatePiece& piece : v.pieces) {
            if (piece.profile) {
                // The text must end with its own newline, or the next "#" line would run into it.
                printf("# profile %s\n%s", piece.label.c_str(), piece.text.c_str());
                printf("# merged base: %s\n", modelSetText(piece.merged, p.atoms).c_str());
            } else {
                printf("# formula %s\n%s", piece.label.c_str(), piece.text.c_str());
            }
        }
        printf("# %s\n", v.why.c_str());
    }
    // The function is declared noreturn, so it must end the process here, failed postulates
    // included.
    exitSuccess();
}

}  // namespace Minisat
