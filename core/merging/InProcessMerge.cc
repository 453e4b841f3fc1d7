// The in-process merging runs of the postulate checker.  Each run is the
// merging mode's own sequence (frame, distances, aggregator, result CNF)
// under the output base "<folder>/m"; only computeOptim is replaced, by the
// exact optimiser reading back the WCNF file the aggregator wrote
// (core/encoding/InProcess.h).
#include "core/merging/InProcessMerge.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/answering/ProjectedSearch.h"
#include "core/encoding/Distance.h"
#include "core/encoding/MergingRemoved.h"
#include "core/encoding/MergingTmp.h"
#include "core/encoding/MergingWithin.h"
#include "core/encoding/Operators.h"
#include "core/run/OutputNames.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

namespace {

// The private folder, removed at exit with the files of the runs.
char folderAtExit[64];

// Runs from the destructor and again at exit, so it must tolerate a second call: the cleared name
// makes that one return at once. The files go first because rmdir removes only an empty folder.
void removeFolder() {
    if (folderAtExit[0] == '\0') return;
    const std::string base = std::string(folderAtExit) + "/m";
    const OutputNames names(base);
    for (const std::string& f : {names.wcnf, names.opt, names.cnf}) ::unlink(f.c_str());
    ::rmdir(folderAtExit);
    folderAtExit[0] = '\0';
}

// Standard output goes to /dev/null while it lives.
class SilentStdout {
   public:
    SilentStdout() {
        // Text still buffered must reach the real output before descriptor 1 is switched, or it
        // would be lost in /dev/null.
        fflush(progressStream());
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        if (saved < 0 || null < 0 || dup2(null, 1) < 0)
            fatal(stderr, ExitStatus::FileError, "c ERROR! Cannot silence standard output: %s\n", strerror(errno));
        // Descriptor 1 keeps /dev/null open through its own duplicate, so this one is no longer
        // needed.
        close(null);
    }
    ~SilentStdout() {
        // Flushed while descriptor 1 is still /dev/null; otherwise the run's leftover text would
        // appear once the output is restored.
        fflush(progressStream());
        dup2(saved, 1);
        close(saved);
    }
    // A copy would restore and close the same saved descriptor twice.
    SilentStdout(const SilentStdout&) = delete;
    SilentStdout& operator=(const SilentStdout&) = delete;

   private:
    int saved = -1;
};

// The cache key. Constraint {1,-2} with one source {2} of weight 1 gives "1 -2 0", "s 1", "2 0" on
// three lines. Empty weights give the same key as explicit ones of 1; reordered clauses or sources
// give another key.
std::string textOf(const SmallProfile& p) {
    std::string t;
    auto put = [&t](const SmallCnf& cnf) {
        for (const SmallClause& c : cnf) {
            for (int l : c) t += std::to_string(l) + " ";
            t += "0\n";
        }
    };
    put(p.constraint);
    for (size_t k = 0; k < p.sources.size(); ++k) {
        t += "s " + std::to_string(p.weights.empty() ? 1 : p.weights[k]) + "\n";
        put(p.sources[k]);
    }
    return t;
}

}  // namespace

// Tries each of the 2^N interpretations. For N = 2 and the clause {1,-2}, only interpretation 2
// (atom 2 alone) fails, so the mask is 1 + 2 + 8 = 11. No clauses gives every interpretation, an
// empty clause gives none.
ModelSet modelsOf(const SmallCnf& cnf, int N) {
    ModelSet set = 0;
    for (unsigned i = 0; i < (1u << N); ++i) {
        bool all = true;
        for (const SmallClause& c : cnf) {
            bool sat = false;
            for (int l : c) sat = sat || (((i >> (std::abs(l) - 1)) & 1) != 0) == (l > 0);
            all = all && sat;
        }
        // The cast comes before the shift because i reaches 63 when N is 6, beyond the width of an
        // int.
        if (all) set |= (ModelSet)1 << i;
    }
    return set;
}

InProcessMerge::InProcessMerge(OperatorWords _op, int _N, const OperatorSettings& _settings, bool _silence)
    : op(_op), N(_N), settings(_settings), silence(_silence) {
    // In memory when the system offers a memory file system: the runs write
    // thousands of small files.
    std::string name;
    for (const char* pattern : {"/dev/shm/vantrel-postulates-XXXXXX", "/tmp/vantrel-postulates-XXXXXX"}) {
        // mkdtemp writes the chosen name over the X's, so it needs a writable copy, terminator
        // included.
        std::vector<char> text(pattern, pattern + strlen(pattern) + 1);
        if (mkdtemp(text.data()) != nullptr) {
            name = text.data();
            break;
        }
    }
    if (name.empty())
        fatal(stderr, ExitStatus::FileError, "c ERROR! Cannot make a folder for the merging runs: %s\n",
              strerror(errno));
    folder = name;
    snprintf(folderAtExit, sizeof folderAtExit, "%s", name.c_str());
    // A static initialiser, so the exit handler is registered once however many objects are made.
    static const bool registered = atexit(removeFolder) == 0;
    (void)registered;
}

InProcessMerge::~InProcessMerge() { removeFolder(); }

ModelSet InProcessMerge::merge(const SmallProfile& p) {
    if (modelsOf(p.constraint, N) == 0) return 0;
    const std::string key = textOf(p);
    // The key leaves out the operator and settings, which are fixed for the object's life.
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    ModelSet m = run(p);
    cache.emplace(key, m);
    return m;
}

ModelSet InProcessMerge::run(const SmallProfile& p) {
    ++nbRuns;
    // Slot 0 holds the constraint and source k of the profile goes to slot k + 1; ws follows the
    // same numbering, with 0 for the constraint.
    std::vector<ClauseSet> sources(p.sources.size() + 1);
    for (const SmallClause& c : p.constraint) sources[0].add(0, c);
    for (size_t k = 0; k < p.sources.size(); ++k)
        for (const SmallClause& c : p.sources[k]) sources[k + 1].add(0, c);
    std::vector<int> ws(1, 0), wv((size_t)N + 1, 1);
    for (size_t k = 0; k < p.sources.size(); ++k) ws.push_back(p.weights.empty() ? 1 : p.weights[k]);
    wv[0] = 0;

    const RunOptions options;
    std::unique_ptr<Distance> d;
    // A null distance counts as hamming; any word other than hamming selects DistanceMax.
    if (op.distance == nullptr || strcmp(op.distance, "hamming") == 0)
        d.reset(new DistanceSum());
    else
        d.reset(new DistanceMax());
    AggregatorRequest request;
    request.settings = settings;
    request.options = options;
    request.atoms = N;
    request.inProcess = true;
    const RemovedEntry* removed = op.removed != nullptr ? findRemoved(op.removed) : nullptr;
    const char* aggregation = removed == nullptr ? op.aggregation : removed->aggregation;
    std::unique_ptr<Agregator> a;
    // Stays null for a removed-set strategy without an aggregation, and the frame then receives a
    // null aggregator.
    if (aggregation != nullptr) a = findOperator(aggregation)->build(request);

    const std::string base = folder + "/m";
    {
        // Declared before the frame so that it is destroyed after it: output stays silenced
        // through the frame's destructor too.
        std::unique_ptr<SilentStdout> silent(silence ? new SilentStdout() : nullptr);
        std::unique_ptr<MergingOperator> merging;
        if (removed != nullptr)
            merging.reset(new MergingRemoved(base, sources, ws, wv, "in-process", *removed, a.get(), options,
                                             ItemLayout(), removedItemKeys(sources, ItemLayout(), InstanceNotes())));
        else if (op.within == nullptr)
            merging.reset(new MergingTmp(base, sources, ws, wv, "in-process", d.get(), a.get(), options));
        else
            merging.reset(new MergingWithin(base, sources, ws, wv, "in-process", d.get(), findWithin(op.within)->kind,
                                            a.get(), options));
        merging->run();
    }
    ModelSet merged = 0;
    // Each model over the N atoms becomes one bit of the mask: with only atom 2 true, i is 2 and
    // bit 2 is set.
    ProjectedModels search(OutputNames(base).cnf, N);
    while (search.next()) {
        unsigned i = 0;
        for (int v = 0; v < N; ++v)
            if (search.model()[v] == l_True) i |= 1u << v;
        merged |= (ModelSet)1 << i;
    }
    return merged;
}

}  // namespace Minisat
