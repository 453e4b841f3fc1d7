// Enumeration of the merged base.  After each model the clause "some input
// variable differs from this model" is added; the auxiliary variables stay
// free, so the next model is a new interpretation of 1..N.  With N = 0 that
// clause is empty: a satisfiable CNF has exactly one (empty) model.
#include "core/MergedModels.h"

#include <zlib.h>

#include <cstdio>

#include "core/Dimacs.h"
#include "minisat/core/Solver.h"
#include "utils/Fatal.h"
#include "utils/ParseUtils.h"

namespace Minisat {

// DIMACS CNF into `S`: comment and header lines skipped, variables created
// as the clauses mention them.
template <class B>
static void readCnf(B& in, Solver& S) {
    vec<Lit> lits;
    for (;;) {
        skipSpaces(in);
        int c = *in;
        if (c == EOF) return;
        if (c == 'c' || c == 'p') {
            skipRestOfLine(in);
            continue;
        }
        lits.clear();
        for (int l; (l = parseInteger(in)) != 0;) {
            if (l < -maxDimacsVar || l > maxDimacsVar)
                fatal(stderr, ExitStatus::BadInput, "PARSE ERROR! Variable out of range: %d\n", l);
            int v = (l < 0 ? -l : l) - 1;
            while (v >= S.nVars()) S.newVar();
            lits.push(l > 0 ? mkLit(v) : ~mkLit(v));
        }
        S.addClause_(lits);
    }
}

long long printMergedModels(const std::string& cnfFile, int N, int limit) {
    gzFile f = openInput(cnfFile.c_str());
    Solver S;
    {
        GzInput in(f);
        readCnf(in, S);
    }
    gzclose(f);
    while (S.nVars() < N) S.newVar();

    long long count = 0;
    vec<Lit> block;
    std::string line;
    bool more = S.okay() && S.solve();
    while (more && (limit == 0 || count < limit)) {
        ++count;
        line = "v";
        block.clear();
        for (int v = 0; v < N; ++v) {
            bool holds = S.model[v] == l_True;
            line += holds ? " " : " -";
            line += std::to_string(v + 1);
            block.push(holds ? ~mkLit(v) : mkLit(v));
        }
        line += " 0\n";
        fputs(line.c_str(), stdout);
        more = S.addClause_(block) && S.solve();
    }
    printf("c Number of merged models: %s%lld\n", more ? "at least " : "", count);
    fflush(stdout);
    return count;
}

}  // namespace Minisat
