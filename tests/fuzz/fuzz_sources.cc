// Fuzz target: the instance reader, parse_SOURCES over an in-memory input.
//
// Any bytes must end either in an instance or in a fatal condition (thrown
// here as FatalExit) of status 3; never in a crash, undefined behaviour or a
// hang.  An instance read must keep the reader's invariants, and its
// canonical listing must read back to the same instance.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/reading/Dimacs.h"
#include "tests/fuzz/FuzzCheck.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

// Variables beyond this bound are refused by the reader (a parse error), so
// that an input of a few bytes never asks for gigabytes of weights.
constexpr int maxFuzzVar = 1 << 16;

struct Instance {
    std::vector<ClauseSet> src;
    std::vector<int> wSrc, wVar;
};

// Reads `text`; false when the reader refused it.
bool read(const std::string& text, Instance& inst) {
    try {
        StringInput in(text);
        parse_SOURCES(in, inst.src, inst.wSrc, inst.wVar, maxFuzzVar);
        return true;
    } catch (const FatalExit& e) {
        check(e.status == 3, "a malformed instance ends with status 3");
        return false;
    }
}

void listClauses(const ClauseSet& db, std::string& out) {
    for (ClauseSet::Clause cl : db) {
        for (int l : cl) out += std::to_string(l) + " ";
        out += "0\n";
    }
}

// The instance in the format, every weight spelt out ("w 0 x" included, so
// that the placeholder entry reads back too).
std::string listing(const Instance& inst) {
    std::string out =
        "p cnf " + std::to_string((int)inst.wVar.size() - 1) + " " + std::to_string(inst.src.size() - 1) + "\n";
    listClauses(inst.src[0], out);
    for (size_t k = 1; k < inst.src.size(); ++k) {
        out += "s " + std::to_string(inst.wSrc[k]) + "\n";
        listClauses(inst.src[k], out);
    }
    for (size_t v = 0; v < inst.wVar.size(); ++v)
        out += "w " + std::to_string(v) + " " + std::to_string(inst.wVar[v]) + "\n";
    return out;
}

bool sameClauses(const ClauseSet& a, const ClauseSet& b) {
    if (a.size() != b.size() || a.nbLiterals() != b.nbLiterals()) return false;
    auto i = a.begin(), j = b.begin();
    for (; i != a.end(); ++i, ++j) {
        ClauseSet::Clause x = *i, y = *j;
        if (x.size() != y.size()) return false;
        for (int k = 0; k < x.size(); ++k)
            if (x[k] != y[k]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    throwOnFatal(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Instance inst;
    if (!read(text, inst)) return 0;

    check(!inst.src.empty() && inst.wSrc.size() == inst.src.size(), "one weight per source");
    check(inst.wSrc[0] == 0, "the integrity constraint has no weight");
    check(inst.wVar.size() <= (size_t)maxFuzzVar + 1, "no variable beyond the bound");
    for (const ClauseSet& db : inst.src)
        for (ClauseSet::Clause cl : db)
            for (int l : cl) {
                check(l != 0, "no literal 0 inside a clause");
                check((size_t)(l < 0 ? -(int64_t)l : l) < inst.wVar.size(), "every variable has a weight");
            }

    Instance again;
    check(read(listing(inst), again), "the listing of an instance reads back");
    check(again.wSrc == inst.wSrc && again.wVar == inst.wVar, "weights read back");
    check(again.src.size() == inst.src.size(), "sources read back");
    for (size_t k = 0; k < inst.src.size(); ++k) check(sameClauses(again.src[k], inst.src[k]), "clauses read back");
    return 0;
}
