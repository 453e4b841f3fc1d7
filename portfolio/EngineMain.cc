// vantrel-maxsat FILE.wcnf: the program's MaxSAT engine (core/solving/
// MaxSatEngine.h) as a solver of its own, speaking the MaxSAT Evaluation
// protocol, so that it can be measured beside any other solver on a WCNF
// file: "o COST" for every better cost, "c LB BOUND" for every higher
// lower bound, then
//   "s OPTIMUM FOUND" and the model on "v" lines (exit 30),
//   "s UNSATISFIABLE" when the hard clauses have no model (exit 20),
//   "s SATISFIABLE" and the best model when stopped by SIGINT or SIGTERM
//   (exit 10), "s UNKNOWN" when stopped before any model (exit 0),
// and "s UNKNOWN" with a line on standard error (exit 1) when the file
// cannot be read as WCNF.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/solving/EngineRun.h"
#include "core/solving/MaxSatEngine.h"

static volatile std::sig_atomic_t stopRequested = 0;

static void requestStop(int) { stopRequested = 1; }

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vantrel-maxsat FILE.wcnf\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    Minisat::Wcnf w;
    std::string error;
    if (!in) error = "cannot open the file";
    if (!in || !Minisat::readWcnf(in, w, error)) {
        fprintf(stderr, "vantrel-maxsat: %s: %s\n", argv[1], error.c_str());
        printf("s UNKNOWN\n");
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    Minisat::MaxSatEngine engine;
    engine.onCost = [](Minisat::Weight c) { printf("o %lld\n", (long long)c); };
    engine.onLowerBound = [](Minisat::Weight b) { printf("c LB %lld\n", (long long)b); };
    engine.stop = [] { return stopRequested != 0; };
    const Minisat::MaxSatEngine::Outcome out = engine.solve(w);
    switch (out.status) {
        case Minisat::MaxSatEngine::Status::Optimum:
            printf("s OPTIMUM FOUND\n");
            printf("%s", Minisat::modelLines(engine, w.nbVar).c_str());
            return 30;
        case Minisat::MaxSatEngine::Status::Unsatisfiable:
            printf("s UNSATISFIABLE\n");
            return 20;
        case Minisat::MaxSatEngine::Status::Stopped:
            break;
    }
    if (!out.hasModel) {
        printf("s UNKNOWN\n");
        return 0;
    }
    printf("s SATISFIABLE\n");
    printf("%s", Minisat::modelLines(engine, w.nbVar).c_str());
    return 10;
}
