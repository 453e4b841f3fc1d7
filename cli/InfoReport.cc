// The report of the information mode.  The counts come first ("c ..."
// lines: variables, total size, average source size, sources, size of the
// integrity constraint), then the integrity constraint's clauses, each
// source as "s WEIGHT" followed by its clauses (literals then a space each),
// and the weight table, entry 0 included.
#include "cli/InfoReport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/reading/InstanceInput.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"

namespace Minisat {

static void printDB(const ClauseSet& db) {
    for (ClauseSet::Clause cl : db) {
        for (int l : cl) printf("%d ", l);
        printf("\n");
    }
}

void printInfo(const char* cnfName, InputFormat format) {
    std::vector<ClauseSet> sources;
    std::vector<int> weightSource, weightVariable;
    InstanceNotes notes;
    readInstance(cnfName, format, sources, weightSource, weightVariable, notes);

    int n = (int)sources.size() - 1;
    long sum = 0;
    for (int i = 1; i <= n; ++i) sum += (long)sources[i].size();
    printf("c Number of variables: %d\n", std::max((int)weightVariable.size() - 1, 0));
    // A profile's auxiliaries are variables of the instance, but no atoms.
    if (notes.atoms >= 0) printf("c Number of atoms: %d\n", notes.atoms);
    printf("c Size of the input formula (disjunction): %ld\n", sum + (long)sources[0].size());
    if (n >= 1) printf("c Average size of the databases: %.2lf\n", (double)sum / n);
    printf("c Number of sources: %d\n", n);
    printf("c Size of the integrity constraint: %d\n", (int)sources[0].size());
    printf("c \n");
    for (int i = 0; i <= n; ++i) {
        if (i > 0) printf("s %d\n", weightSource[i]);
        printDB(sources[i]);
    }
    printf("\nWeight: %d\n", (int)weightVariable.size());
    for (size_t i = 0; i < weightVariable.size(); ++i) printf("%d %d\n", (int)i, weightVariable[i]);
    exitSuccess();
}

}  // namespace Minisat
