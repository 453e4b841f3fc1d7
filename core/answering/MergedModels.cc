// Listing the merged base: the projections on 1..N of the models of a
// result CNF (ProjectedModels), each with its names, its distance to each
// source and the aggregate, and their count.
#include "core/answering/MergedModels.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/answering/Aggregate.h"
#include "core/answering/ProjectedSearch.h"
#include "core/answering/ReportAnswers.h"
#include "core/run/Report.h"
#include "minisat/core/Solver.h"
#include "utils/Progress.h"

namespace Minisat {

namespace {

// The value of a distance bit vector in the model.  A bit is a literal (an
// encoder may hand a negated selector over as the bit itself); a variable the
// CNF never mentions is false.
long long bitValue(const vec<lbool>& model, const std::vector<int>& bits) {
    long long value = 0;
    for (size_t j = 0; j < bits.size() && j < 63; ++j) {
        int v = (bits[j] < 0 ? -bits[j] : bits[j]) - 1;
        bool holds = v < model.size() && model[v] == l_True;
        if (holds != (bits[j] < 0)) value |= 1LL << j;
    }
    return value;
}

// In a max-merged result the bound only caps every weighted distance: the
// copy of a source other than the farthest may sit farther from the model
// than the source's nearest model, so its bits overstate the distance.  The
// least value is found on a second solver over the same CNF (LeastValue):
// the model's input literals are assumed, and the bit vector is lowered from
// its most significant bit down.

// "c distances d1 .. dn, AGG A" for the distances d of a model and their
// aggregate a.
std::string distanceLine(const std::vector<long long>& d, const Aggregate& a, const ModelNotes& notes) {
    std::string line = "c distances";
    for (long long dk : d) line += " " + std::to_string(dk);
    line += ", " + std::string(notes.aggregateName != nullptr ? notes.aggregateName : notes.op->name);
    if (!a.lexicographic) line += " " + std::to_string(a.value);
    for (const auto& [value, m] : a.sorted) {
        line += " " + std::to_string(value);
        if (m > 1) line += "*" + std::to_string(m);
    }
    return line + "\n";
}

// " over variables 1..N, M x 2^k = T over the D declared variables".
std::string declaredCount(long long count, bool more, int N, int D) {
    int k = D - N;
    std::string s = " over variables 1.." + std::to_string(N) + ", " + (more ? "at least " : "") +
                    std::to_string(count) + " x 2^" + std::to_string(k);
    if (k < 63 && (count == 0 || count <= (INT64_MAX >> k))) s += " = " + std::to_string(count << k);
    return s + " over the " + std::to_string(D) + " declared variables";
}

}  // namespace

long long printMergedModels(const std::string& cnfFile, int N, int limit, const ModelNotes& notes, Report* report) {
    ProjectedModels search(cnfFile, N);
    const vec<lbool>& model = search.model();
    const bool named = !notes.names.empty();
    // Over no input variable every distance is 0: no distance line.
    const bool distances = notes.op != nullptr && N > 0;
    std::unique_ptr<LeastValue> least;
    if (distances && notes.op->boundsDistances) least.reset(new LeastValue(cnfFile, N));
    std::vector<long long> d;
    Aggregate aggregate;
    std::vector<int> literals;
    std::vector<std::string> nameList;
    if (report != nullptr) report->startModels();
    long long count = 0;
    // The text of each input literal, " v" and " -v", and of its name,
    // formatted once for all models.
    std::vector<std::string> literalText(2 * (size_t)N), nameText(named ? 2 * (size_t)N : 0);
    for (int v = 1; v <= N; ++v) {
        literalText[2 * (size_t)v - 2] = " " + std::to_string(v);
        literalText[2 * (size_t)v - 1] = " -" + std::to_string(v);
        if (named) {
            const std::string& name = (size_t)v < notes.names.size() ? notes.names[(size_t)v] : "";
            nameText[2 * (size_t)v - 2] = " " + (name.empty() ? std::to_string(v) : name);
            nameText[2 * (size_t)v - 1] = " -" + (name.empty() ? std::to_string(v) : name);
        }
    }
    if (distances && !notes.sourceNames.empty()) {
        std::string sources = "c sources:";
        for (size_t k = 0; k < notes.sourceNames.size(); ++k)
            sources += " " + (notes.sourceNames[k].empty() ? std::to_string(k + 1) : notes.sourceNames[k]);
        fprintf(progressStream(), "%s\n", sources.c_str());
    }
    std::string line;
    bool more = search.next();
    while (more && (limit == 0 || count < limit) && !(notes.stop && notes.stop())) {
        ++count;
        line = "v";
        for (int v = 0; v < N; ++v) line += literalText[2 * (size_t)v + (model[v] == l_True ? 0 : 1)];
        line += " 0\n";
        if (named) {
            line += "c names:";
            for (int v = 0; v < N; ++v) line += nameText[2 * (size_t)v + (model[v] == l_True ? 0 : 1)];
            line += "\n";
        }
        if (distances) {
            d.clear();
            for (const std::vector<int>& bits : notes.distanceBits)
                d.push_back(least ? least->of(search.inputs(), model, bits) : bitValue(model, bits));
            aggregate =
                Aggregate::of(std::vector<int64_t>(d.begin(), d.end()), notes.sourceWeights, *notes.op, notes.settings);
            line += distanceLine(d, aggregate, notes);
        }
        fputs(line.c_str(), progressStream());
        if (report != nullptr) {
            literals.clear();
            nameList.clear();
            for (int v = 1; v <= N; ++v) {
                bool holds = model[v - 1] == l_True;
                literals.push_back(holds ? v : -v);
                const std::string& name = named && (size_t)v < notes.names.size() ? notes.names[(size_t)v] : "";
                nameList.push_back((holds ? "" : "-") + (name.empty() ? std::to_string(v) : name));
            }
            // Over no input variable every distance is 0.
            if (!distances && notes.op != nullptr) {
                d.assign(notes.distanceBits.size(), 0);
                aggregate =
                    Aggregate::of(std::vector<int64_t>(d.size(), 0), notes.sourceWeights, *notes.op, notes.settings);
            }
            reportModel(*report, literals, named ? &nameList : nullptr, d, notes.op != nullptr ? &aggregate : nullptr);
        }
        more = search.next();
    }
    if (report != nullptr) report->modelCount(count, !more, N, notes.declaredVariables);
    fprintf(progressStream(), "c Number of %s: %s%lld", notes.counted, more ? "at least " : "", count);
    if (notes.declaredVariables > N)
        fputs(declaredCount(count, more, N, notes.declaredVariables).c_str(), progressStream());
    fprintf(progressStream(), "\n");
    fflush(progressStream());
    return count;
}

}  // namespace Minisat
