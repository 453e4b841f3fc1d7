// Differential fuzz target: the whole merging mode against the brute-force
// oracle of the tests, on tiny instances.
//
// The input bytes choose an instance (at most 5 variables, 3 sources, 3
// clauses per source, small weights), a distance, an aggregator (sum,
// leximin, leximax, max, or psum with its power; for leximin and leximax the
// power's byte chooses the encoding, pairwise or compact), whether a solver
// is given, and on small weights a within-source aggregation (-within sum or
// max: the DA² frame, each clause an item, against the oracle's DA² merging).  The instance goes through its text and
// the real reader, the real frame, distance encoder and aggregator build the encodings and write their files; only the
// external solver is replaced, by an in-process optimiser that reads back the WCNF file the aggregator wrote and solves
// it exactly (utils/MaxSat.h, the optimiser of the tests' exact-maxsat).  The result must be the merged base of the
// oracle:
//   - with a solver, the models of the result CNF projected on 1..N, and for
//     sum, max and psum the optimum itself;
//   - without one, the optimum of the WCNF of sum, max and psum, and for
//     leximin and leximax an unoptimised CNF whose projection is the
//     integrity constraint.
// An integrity constraint or a source without model must end in status 3
// (the solver finds no model of the hard clauses) or in a result without
// model; under -within only an integrity constraint without model or an
// empty clause (an item without model) may.
#include <fuzzer/FuzzedDataProvider.h>
#include <minisat/core/Solver.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/encoding/AgregatorLexico.h"
#include "core/encoding/AgregatorMax.h"
#include "core/encoding/AgregatorPsum.h"
#include "core/encoding/AgregatorSum.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingTmp.h"
#include "core/encoding/MergingWithin.h"
#include "core/reading/Dimacs.h"
#include "tests/Oracle.h"
#include "tests/fuzz/FuzzCheck.h"
#include "utils/Fatal.h"
#include "utils/MaxSat.h"

using namespace Minisat;

namespace {

Lit lit(int l) { return mkLit(std::abs(l) - 1, l < 0); }

// ---------------------------------------------------------------------------
// The in-process optimiser

// Reads a WCNF file as the aggregators write it and solves it exactly,
// checking its header: the variable count exceeds every variable, the
// clause count is exact, the top weight is the soft weights' sum plus one,
// soft clauses are units.  `expectedSoft`: the soft literals asked for.
Weight optimumOf(const std::string& wcnfPath, const std::vector<int>* expectedSoft) {
    std::ifstream f(wcnfPath);
    Minisat::Wcnf w;
    std::string error;
    if (!Minisat::readWcnf(f, w, error)) {
        fprintf(stderr, "%s: %s\n", wcnfPath.c_str(), error.c_str());
        check(false, "the WCNF file reads as WCNF (header, exact clause count, nothing after)");
    }
    Weight softSum = 0;
    std::vector<int> softLits;
    for (size_t i = 0; i < w.clauses.size(); ++i) {
        for (int l : w.clauses[i]) check(std::abs(l) < w.nbVar, "the announced variable count exceeds every variable");
        if (w.hard(i)) continue;
        check(w.clauses[i].size() == 1 && w.weights[i] >= 1, "soft clauses are weighted units");
        softLits.push_back(w.clauses[i][0]);
        softSum += w.weights[i];
    }
    check(w.weights.empty() || *std::max_element(w.weights.begin(), w.weights.end()) <= w.top,
          "no weight exceeds the top weight");
    check(w.top == softSum + 1, "the top weight is the soft weights' sum plus one");
    if (expectedSoft != nullptr) check(softLits == *expectedSoft, "the WCNF holds the soft literals asked for");
    return Minisat::exactOptimum(w);
}

// An aggregator whose solver runs in the process.  What the real solver run
// does with no model of the hard clauses, it does too: status 3.
template <class A>
class InProcess : public A {
   public:
    using A::A;
    std::vector<Weight> optima;

   protected:
    Weight computeOptim(const char*, const std::string& outputBase, const std::vector<int>& softClauses) override {
        Weight opt = optimumOf(OutputNames(outputBase).wcnf, &softClauses);
        if (opt < 0) fatal(stderr, ExitStatus::BadInput, "c (in-process solver) the hard clauses have no model\n");
        optima.push_back(opt);
        return opt;
    }
};

// ---------------------------------------------------------------------------
// Instances

test::Clauses clauses(FuzzedDataProvider& fdp, int N) {
    test::Clauses cls;
    if (N == 0) return cls;
    for (int c = fdp.ConsumeIntegralInRange(0, 3); c > 0; --c) {
        std::vector<int> clause;
        // Length 0 (an empty clause: no model) only now and then.
        int len = fdp.ConsumeIntegralInRange(0, 15) == 0 ? 0 : fdp.ConsumeIntegralInRange(1, std::min(N, 3));
        for (int j = 0; j < len; ++j) {
            int v = fdp.ConsumeIntegralInRange(1, N);
            clause.push_back(fdp.ConsumeBool() ? v : -v);
        }
        cls.push_back(clause);
    }
    return cls;
}

// Weights are small, or (`large`) anywhere in the int range, on fewer
// variables and sources; large source weights only outside leximin and
// leximax (the oracle repeats every distance as many times as its source
// weighs).
test::Instance instance(FuzzedDataProvider& fdp, bool large, bool sum) {
    test::Instance inst;
    inst.N = fdp.ConsumeIntegralInRange(0, large ? 3 : 5);
    inst.integrity = clauses(fdp, inst.N);
    for (int k = fdp.ConsumeIntegralInRange(0, large ? 2 : 3); k > 0; --k) {
        inst.sources.push_back(clauses(fdp, inst.N));
        inst.sourceWeights.push_back(fdp.ConsumeIntegralInRange(1, large && sum ? INT_MAX : 3));
    }
    for (int v = 0; v < inst.N; ++v) inst.variableWeights.push_back(fdp.ConsumeIntegralInRange(0, large ? INT_MAX : 4));
    return inst;
}

// Whether the weights must make the aggregator refuse the instance (status
// 3, before any file): the weighted sum of the distances could reach 2^62,
// or the lexicographic soft weights 2^k would need more than 62 bits, or a
// weighted distance could reach 2^62 (max), or the weighted sum of the
// powers of the distances (psum).  Every distance vector has B bits, of
// value at most 2^B - 1.
bool refusedForWeights(const test::Instance& inst, test::DistanceKind d, test::AggregatorKind a, bool withSolver,
                       int power) {
    Weight total = 0, largest = 0;
    for (int w : inst.variableWeights) total += w, largest = std::max(largest, (Weight)w);
    const int B = inst.N == 0 ? 0 : bitLength(d == test::DistanceKind::Hamming ? total : largest);
    const long double top = B == 0 ? 0 : std::ldexp(1.0L, B) - 1, limit62 = std::ldexp(1.0L, 62);
    if (a == test::AggregatorKind::Max) {
        for (int w : inst.sourceWeights)
            if (w * top >= limit62) return true;
        return false;
    }
    if (a == test::AggregatorKind::Psum) {
        long double sum = 0;
        for (int w : inst.sourceWeights) sum += w * std::pow(top, (long double)power);
        return sum >= limit62;
    }
    if (a != test::AggregatorKind::Sum) {
        Weight sourceWeights = 0;
        for (int w : inst.sourceWeights) sourceWeights += w;
        return withSolver && B > 0 && bitLength(sourceWeights) + B > 62;
    }
    const Weight limit = (Weight)1 << 62;
    Weight sum = 0;
    for (int w : inst.sourceWeights)
        for (int j = 0; j < B; ++j) {
            Weight c = bitLength(w) + j <= 62 ? (Weight)w << j : limit;
            if (c >= limit - sum) return true;
            sum += c;
        }
    return false;
}

// The models of a CNF file projected on 1..N.
std::set<unsigned> projectedModels(const std::string& path, int N) {
    std::ifstream f(path);
    std::string word;
    int nbVar = 0;
    long long nbClauses = 0;
    f >> word;
    check(word == "p", "CNF header");
    f >> word >> nbVar >> nbClauses;
    check(f && word == "cnf" && nbVar > N, "the CNF announces the input variables and more");
    Solver S;
    while (S.nVars() < nbVar) S.newVar();
    for (long long c = 0; c < nbClauses; ++c) {
        vec<Lit> cl;
        int l;
        while (f >> l && l != 0) {
            check(std::abs(l) < nbVar, "the announced variable count exceeds every variable");
            cl.push(lit(l));
        }
        check(bool(f), "a CNF clause ends with 0");
        S.addClause(cl);
    }
    std::string rest;
    check(!(f >> rest), "nothing follows the announced clauses");
    std::set<unsigned> models;
    while (S.solve()) {
        unsigned m = 0;
        vec<Lit> block;
        for (int v = 0; v < N; ++v) {
            bool value = S.modelValue(mkLit(v)) == l_True;
            if (value) m |= 1u << v;
            block.push(mkLit(v, value));
        }
        models.insert(m);
        if (N == 0 || !S.addClause(block)) break;
    }
    return models;
}

std::string outputBase() {
    static std::string base;
    if (base.empty()) {
        char dir[] = "/tmp/vantrel-fuzz-merge-XXXXXX";
        check(mkdtemp(dir) != nullptr, "a temporary folder");
        base = std::string(dir) + "/m";
    }
    return base;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    throwOnFatal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const auto distance = fdp.ConsumeBool() ? test::DistanceKind::Hamming : test::DistanceKind::Drastic;
    const auto aggregator = (test::AggregatorKind)fdp.ConsumeIntegralInRange(0, 4);
    const int power = fdp.ConsumeIntegralInRange(AgregatorPsum::minPower, AgregatorPsum::maxPower);
    const bool withSolver = fdp.ConsumeIntegralInRange(0, 3) != 0;
    const bool large = fdp.ConsumeIntegralInRange(0, 3) == 0;
    const bool lexico = aggregator == test::AggregatorKind::Leximin || aggregator == test::AggregatorKind::Leximax;
    const test::Instance inst = instance(fdp, large, !lexico);
    // Drawn last, so that the earlier inputs keep their meaning; small weights
    // only, which no within-source sum can make too heavy.
    const int withinDraw = large ? 0 : fdp.ConsumeIntegralInRange(0, 2);
    const bool within = withinDraw != 0;
    const auto withinKind = withinDraw == 1 ? test::WithinKind::Sum : test::WithinKind::Max;
    const bool refused = !within && refusedForWeights(inst, distance, aggregator, withSolver, power);

    const std::string text = inst.text();
    std::vector<ClauseSet> src;
    std::vector<int> wSrc, wVar;
    StringInput in(text);
    parse_SOURCES(in, src, wSrc, wVar);

    bool consistent = !test::models(inst.integrity, inst.N).empty();
    for (const test::Clauses& s : inst.sources) {
        if (!within) consistent = consistent && !test::models(s, inst.N).empty();
        for (const std::vector<int>& c : s) consistent = consistent && !(within && c.empty());
    }

    std::unique_ptr<Distance> d;
    if (distance == test::DistanceKind::Hamming)
        d.reset(new DistanceSum());
    else
        d.reset(new DistanceMax());
    const std::vector<Weight>* optima = nullptr;  // those of sum, max, psum
    std::unique_ptr<Agregator> a;
    if (aggregator == test::AggregatorKind::Sum) {
        auto* sum = new InProcess<AgregatorSum>(RunOptions(), inst.N);
        optima = &sum->optima;
        a.reset(sum);
    } else if (aggregator == test::AggregatorKind::Max) {
        auto* max = new InProcess<AgregatorMax>(RunOptions(), inst.N);
        optima = &max->optima;
        a.reset(max);
    } else if (aggregator == test::AggregatorKind::Psum) {
        auto* psum = new InProcess<AgregatorPsum>(RunOptions(), inst.N, power);
        optima = &psum->optima;
        a.reset(psum);
    } else {
        const LexEncoding encoding = power % 2 == 0 ? LexEncoding::pairwise : LexEncoding::compact;
        a.reset(new InProcess<AgregatorLexico>(RunOptions(), inst.N, aggregator == test::AggregatorKind::Leximin,
                                               encoding));
    }

    const std::string base = outputBase();
    unlink((base + ".cnf").c_str());
    unlink((base + ".wcnf").c_str());
    try {
        const char* solver = withSolver ? "in-process" : nullptr;
        if (within) {
            MergingWithin merging(base, src, wSrc, wVar, solver, d.get(),
                                  withinKind == test::WithinKind::Sum ? WithinAggregation::Sum : WithinAggregation::Max,
                                  a.get());
            merging.run();
        } else {
            MergingTmp merging(base, src, wSrc, wVar, solver, d.get(), a.get());
            merging.run();
        }
    } catch (const FatalExit& e) {
        check(e.status == 3 && (!consistent || refused),
              "only an instance without model or with too heavy weights fails, with status 3");
        return 0;
    }
    check(!refused, "weights whose sums do not fit are refused");

    std::set<unsigned> icModels;
    for (unsigned m : test::models(inst.integrity, inst.N)) icModels.insert(m);
    if (!withSolver && !lexico) {
        check(access((base + ".cnf").c_str(), F_OK) != 0, "no CNF from sum, max or psum without a solver");
        Weight opt = optimumOf(base + ".wcnf", nullptr);
        if (consistent)
            check(opt == (within ? test::mergeWithin(inst, distance, withinKind, aggregator, power)
                                 : test::merge(inst, distance, aggregator, power))
                             .sum,
                  "the WCNF optimum is the least aggregate");
        return 0;
    }
    std::set<unsigned> got = projectedModels(base + ".cnf", inst.N);
    if (!consistent) {
        // The hard clauses hold every source (under -within, only the
        // integrity constraint) and the integrity constraint.
        check(got.empty(), "an instance with an inconsistent source merges nothing");
        return 0;
    }
    if (!withSolver) {
        check(got == icModels, "the unoptimised CNF keeps every model of the integrity constraint");
        return 0;
    }
    test::Merged want = within ? test::mergeWithin(inst, distance, withinKind, aggregator, power)
                               : test::merge(inst, distance, aggregator, power);
    check(got == want.base, "the merged base is the oracle's");
    if (!lexico) check(!optima->empty() && (*optima)[0] == want.sum, "the optimum is the least aggregate");
    return 0;
}
