// exact-maxsat [-model literals|bits] FILE.wcnf: the exact MaxSAT solver of
// the tests, speaking the solver protocol of the merging mode.  Prints
// "o COST" for every better cost found (the last is the optimum), then, with
// -model, an optimal model ("v 1 -2 ... 0", or "v 10..." one character per
// variable), then "s OPTIMUM FOUND" and exits with 30; "s UNSATISFIABLE" and
// 20 when the hard clauses have no model; a line on standard error and
// status 1 when the file cannot be read as WCNF.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "utils/MaxSat.h"

int main(int argc, char** argv) {
    const bool model = argc == 4 && strcmp(argv[1], "-model") == 0;
    const bool bits = model && strcmp(argv[2], "bits") == 0;
    if (argc != 2 && !(model && (bits || strcmp(argv[2], "literals") == 0))) {
        fprintf(stderr, "usage: exact-maxsat [-model literals|bits] FILE.wcnf\n");
        return 1;
    }
    const char* file = argv[argc - 1];
    std::ifstream in(file);
    Minisat::Wcnf w;
    std::string error;
    if (!in) error = "cannot open the file";
    if (!in || !Minisat::readWcnf(in, w, error)) {
        fprintf(stderr, "exact-maxsat: %s: %s\n", file, error.c_str());
        printf("s UNKNOWN\n");
        return 1;
    }
    std::vector<bool> values;
    Minisat::Weight opt = Minisat::exactOptimum(
        w, [](Minisat::Weight c) { printf("o %lld\n", (long long)c); }, model ? &values : nullptr);
    if (opt < 0) {
        printf("s UNSATISFIABLE\n");
        return 20;
    }
    if (model) {
        printf("v");
        if (bits) printf(" ");
        for (size_t v = 0; v < values.size(); ++v)
            if (bits)
                printf("%c", values[v] ? '1' : '0');
            else
                printf(" %s%zu", values[v] ? "" : "-", v + 1);
        printf(bits ? "\n" : " 0\n");
    }
    printf("s OPTIMUM FOUND\n");
    return 30;
}
