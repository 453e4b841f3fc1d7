// Seeded generator of large merging instances, for benchmarks.
//
//   gen-instance N n clausesPerSource clauseLength maxVarWeight maxSourceWeight seed [flipPercent]
//
// Writes to standard output an instance over N variables with n sources:
// an integrity constraint of N/10 clauses, then n sources of
// clausesPerSource clauses each, every clause of clauseLength distinct
// random literals; source weights in 1..maxSourceWeight; when maxVarWeight
// exceeds 1, one weight line per variable with a weight in 1..maxVarWeight.
// Every clause is satisfied by a hidden model: the integrity constraint's
// for its clauses, and for each source that model with every variable
// flipped with probability flipPercent % (default 25), drawn anew per source.
// Each part is thus satisfiable, and a small flipPercent keeps the sources
// close to the integrity constraint (small optimal distances).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "utils/Writer.h"

using Minisat::Writer;

static void clause(Writer& out, std::mt19937_64& rng, int N, int len, const std::vector<bool>& model) {
    std::vector<int> vars;
    while ((int)vars.size() < len && (int)vars.size() < N) {
        int v = 1 + (int)(rng() % (uint64_t)N);
        bool seen = false;
        for (int u : vars) seen = seen || u == v;
        if (!seen) vars.push_back(v);
    }
    // The first literal agrees with the model, the others are random.
    for (size_t i = 0; i < vars.size(); ++i) {
        int v = vars[i];
        bool positive = i == 0 ? model[v] : rng() % 2 == 0;
        out.putIntSpace(positive ? v : -v);
    }
    out.putStr("0\n");
}

int main(int argc, char** argv) {
    if (argc != 8 && argc != 9) {
        fprintf(stderr, "usage: %s N n clausesPerSource clauseLength maxVarWeight maxSourceWeight seed [flipPercent]\n",
                argv[0]);
        return 1;
    }
    int N = atoi(argv[1]), n = atoi(argv[2]), m = atoi(argv[3]), len = atoi(argv[4]);
    int maxVarWeight = atoi(argv[5]), maxSourceWeight = atoi(argv[6]);
    std::mt19937_64 rng(strtoull(argv[7], nullptr, 10));
    int flipPercent = argc > 8 ? atoi(argv[8]) : 25;
    if (N < 1 || n < 0 || m < 0 || len < 1 || maxVarWeight < 1 || maxSourceWeight < 1 || flipPercent < 0 ||
        flipPercent > 100) {
        fprintf(stderr, "all sizes must be positive, flipPercent within 0..100\n");
        return 1;
    }
    Writer out(STDOUT_FILENO, "standard output");
    out.putStr("c generated merging instance\np cnf ");
    out.putIntSpace(N);
    out.putInt(n);
    out.putChar('\n');
    std::vector<bool> icModel(N + 1), model(N + 1);
    for (int v = 1; v <= N; ++v) icModel[v] = rng() % 2 == 0;
    for (int i = 0; i < N / 10; ++i) clause(out, rng, N, len, icModel);
    for (int k = 0; k < n; ++k) {
        for (int v = 1; v <= N; ++v) model[v] = (int)(rng() % 100) < flipPercent ? !icModel[v] : icModel[v];
        out.putStr("s ");
        out.putInt(1 + (int)(rng() % (uint64_t)maxSourceWeight));
        out.putChar('\n');
        for (int i = 0; i < m; ++i) clause(out, rng, N, len, model);
    }
    if (maxVarWeight > 1) {
        for (int v = 1; v <= N; ++v) {
            out.putStr("w ");
            out.putIntSpace(v);
            out.putInt(1 + (int)(rng() % (uint64_t)maxVarWeight));
            out.putChar('\n');
        }
    }
    out.close();
    return 0;
}
