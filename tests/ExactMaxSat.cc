// exact-maxsat FILE.wcnf: the exact MaxSAT solver of the tests, speaking the
// solver protocol of the merging mode.  Prints "o COST" for every better
// cost found (the last is the optimum), then "s OPTIMUM FOUND" and exits
// with 30; "s UNSATISFIABLE" and 20 when the hard clauses have no model; a
// line on standard error and status 1 when the file cannot be read as WCNF.
#include <cstdio>
#include <fstream>

#include "utils/MaxSat.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: exact-maxsat FILE.wcnf\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    Minisat::Wcnf w;
    std::string error;
    if (!in) error = "cannot open the file";
    if (!in || !Minisat::readWcnf(in, w, error)) {
        fprintf(stderr, "exact-maxsat: %s: %s\n", argv[1], error.c_str());
        printf("s UNKNOWN\n");
        return 1;
    }
    Minisat::Weight opt = Minisat::exactOptimum(w, [](Minisat::Weight c) { printf("o %lld\n", (long long)c); });
    if (opt < 0) {
        printf("s UNSATISFIABLE\n");
        return 20;
    }
    printf("s OPTIMUM FOUND\n");
    return 30;
}
