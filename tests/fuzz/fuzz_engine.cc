// Differential target: the MaxSAT engine against the exact optimiser of
// utils/MaxSat on a small WCNF problem made from the input's bytes (up to 8
// variables, 24 clauses of up to 4 literals, weights up to 2^40, hard
// clauses among them).  The optimum, its status and the model's cost must
// agree.
#include <cstddef>
#include <cstdint>

#include "core/solving/MaxSatEngine.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    bool done() const { return at >= size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    Minisat::Wcnf w;
    w.nbVar = 1 + in.next() % 8;
    w.top = Minisat::Weight(1) << 48;
    while (!in.done() && w.clauses.size() < 24) {
        const uint8_t head = in.next();
        std::vector<int> clause;
        for (int i = 0, n = head % 5; i < n; ++i) {
            const uint8_t b = in.next();
            const int v = 1 + (b >> 1) % w.nbVar;
            clause.push_back(b & 1 ? -v : v);
        }
        Minisat::Weight weight;
        if (head & 0x80)
            weight = w.top;
        else if (head & 0x40)
            weight = (Minisat::Weight)in.next() << (in.next() % 33);
        else
            weight = 1 + in.next() % 4;
        w.clauses.push_back(clause);
        w.weights.push_back(weight);
    }
    w.nbClauses = (long long)w.clauses.size();

    const Minisat::Weight expected = Minisat::exactOptimum(w);
    Minisat::MaxSatEngine engine;
    const Minisat::MaxSatEngine::Outcome out = engine.solve(w);
    if (expected < 0) {
        check(out.status == Minisat::MaxSatEngine::Status::Unsatisfiable, "no model of the hard clauses");
        return 0;
    }
    check(out.status == Minisat::MaxSatEngine::Status::Optimum, "an optimum");
    check(out.cost == expected && out.lowerBound == expected, "the optimum of the exact optimiser");
    Minisat::Weight cost = 0;
    for (size_t i = 0; i < w.clauses.size(); ++i) {
        bool sat = false;
        for (int lit : w.clauses[i]) sat = sat || engine.value(std::abs(lit)) == (lit > 0);
        if (sat) continue;
        check(!w.hard(i), "the model satisfies the hard clauses");
        cost += w.weights[i];
    }
    check(cost == expected, "the model costs the optimum");
    return 0;
}
