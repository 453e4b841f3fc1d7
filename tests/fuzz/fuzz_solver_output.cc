// Fuzz target: the filter of the solver's standard output.
//
// The input is a few control bytes (the watched soft literals, the seed of
// the chunking, how the solver ended) followed by the output itself.  The
// output is fed to one filter at once and to another in chunks of random
// sizes; both must agree with a reference computed from whole lines: the
// result-file bytes (the second space-separated field of every line that
// begins with "o "), the last numeric cost, the number of cost lines, the
// last status line and whether the last model satisfies the watched
// literals.  The verdict is then computed for its own invariants.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/solving/SolverOutput.h"
#include "tests/SolverOutputReference.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace Minisat;
using test::Reference;
using test::reference;
using test::satisfiesWatched;

namespace {

void compare(const SolverOutputFilter& f, const std::string& opt, const Reference& r, const std::vector<int>& watched) {
    check(opt == r.opt, "result-file bytes");
    check(f.hasCost() == r.hasCost, "a numeric cost was seen");
    check(!r.hasCost || f.cost() == r.cost, "the last numeric cost");
    check(f.costLines() == r.costLines, "number of cost lines");
    check(f.status() == r.status, "last status line");
    check(f.modelSatisfiesWatched() == satisfiesWatched(r, watched), "the last model and the watched literals");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    std::vector<int> watched;
    for (int n = fdp.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        int v = fdp.ConsumeIntegralInRange(1, 12);
        watched.push_back(fdp.ConsumeBool() ? v : -v);
    }
    uint32_t seed = fdp.ConsumeIntegral<uint32_t>();
    int killedBy = fdp.ConsumeBool() ? 9 : 0;
    const std::string text = fdp.ConsumeRemainingBytesAsString();

    const Reference want = reference(text, watched);
    SolverOutputFilter whole;
    whole.watch(watched);
    std::string opt;
    whole.feed(text.data(), text.size(), opt);
    whole.finish(opt);
    compare(whole, opt, want, watched);

    SolverOutputFilter chunked;
    chunked.watch(watched);
    std::string optChunked;
    for (size_t at = 0; at < text.size();) {
        seed = seed * 1103515245u + 12345u;
        size_t n = std::min(text.size() - at, (size_t)(seed >> 16) % 17);
        chunked.feed(text.data() + at, n, optChunked);
        at += n;
    }
    chunked.finish(optChunked);
    compare(chunked, optChunked, want, watched);

    OptimVerdict v = judgeSolverRun(chunked, killedBy, !watched.empty());
    check(v.found == v.reason.empty(), "a verdict without optimum says why");
    for (char c : v.reason) check((unsigned char)c >= 0x20 && c != 0x7f, "the reason is one printable line");
    check(!v.found || killedBy == 0, "a killed solver found nothing");
    check(!v.found || v.optimum == (want.hasCost ? want.cost : 0), "the optimum is the last cost, or 0");
    return 0;
}
