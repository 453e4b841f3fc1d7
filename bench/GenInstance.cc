// Seeded generator of large merging instances, for benchmarks.
//
//   gen-instance N n clausesPerSource clauseLength maxVarWeight maxSourceWeight seed [flipPercent [chain]]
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
//
// With "chain" (n <= N, n <= clausesPerSource) the distances are known: the
// integrity constraint is N unit clauses, its hidden model, and the model of
// source k (k = 1 .. n) is that one with variables 1 .. k flipped, which its
// first k clauses fix as unit clauses (flipPercent is not used).  With
// maxVarWeight 1 the Hamming distance of source k is exactly k.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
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

static void unit(Writer& out, int lit) {
    out.putIntSpace(lit);
    out.putStr("0\n");
}

int main(int argc, char** argv) {
    if (argc < 8 || argc > 10 || (argc == 10 && std::string(argv[9]) != "chain")) {
        fprintf(stderr,
                "usage: %s N n clausesPerSource clauseLength maxVarWeight maxSourceWeight seed [flipPercent [chain]]\n",
                argv[0]);
        return 1;
    }
    int N = atoi(argv[1]), n = atoi(argv[2]), m = atoi(argv[3]), len = atoi(argv[4]);
    int maxVarWeight = atoi(argv[5]), maxSourceWeight = atoi(argv[6]);
    std::mt19937_64 rng(strtoull(argv[7], nullptr, 10));
    int flipPercent = argc > 8 ? atoi(argv[8]) : 25;
    const bool chain = argc == 10;
    if (N < 1 || n < 0 || m < 0 || len < 1 || maxVarWeight < 1 || maxSourceWeight < 1 || flipPercent < 0 ||
        flipPercent > 100) {
        fprintf(stderr, "all sizes must be positive, flipPercent within 0..100\n");
        return 1;
    }
    if (chain && (n > N || n > m)) {
        fprintf(stderr, "a chain needs n <= N and n <= clausesPerSource\n");
        return 1;
    }
    Writer out(STDOUT_FILENO, "standard output");
    out.putStr("c generated merging instance\np cnf ");
    out.putIntSpace(N);
    out.putInt(n);
    out.putChar('\n');
    std::vector<bool> icModel(N + 1), model(N + 1);
    for (int v = 1; v <= N; ++v) icModel[v] = rng() % 2 == 0;
    if (chain) {
        for (int v = 1; v <= N; ++v) unit(out, icModel[v] ? v : -v);
    } else {
        for (int i = 0; i < N / 10; ++i) clause(out, rng, N, len, icModel);
    }
    for (int k = 0; k < n; ++k) {
        for (int v = 1; v <= N; ++v)
            model[v] = chain ? (v <= k + 1) != icModel[v] : (int)(rng() % 100) < flipPercent ? !icModel[v] : icModel[v];
        out.putStr("s ");
        out.putInt(1 + (int)(rng() % (uint64_t)maxSourceWeight));
        out.putChar('\n');
        int fixed = chain ? k + 1 : 0;
        for (int v = 1; v <= fixed; ++v) unit(out, model[v] ? v : -v);
        for (int i = fixed; i < m; ++i) clause(out, rng, N, len, model);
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
