// Instances as values: read from the extended DIMACS format through the
// program's own reader, and written back to it.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/reading/Dimacs.h"
#include "lib/CallGuard.h"
#include "utils/ClauseSet.h"
#include "vantrel/vantrel.h"

namespace vantrel {

// guardedCall holds a mutex that is not recursive, so this must not be called from within another
// guarded body. If reading fails, guardedCall throws and the half-filled instance is never
// returned.
Instance Instance::fromFile(const std::string& path) {
    Instance instance;
    guardedCall(nullptr, nullptr, [&] {
        gzFile in = Minisat::openInput(path.c_str());
        std::vector<Minisat::ClauseSet> entries;
        std::vector<int> weightSource, weightVariable;
        Minisat::InstanceNotes notes;
        Minisat::parse_SOURCES(in, entries, weightSource, weightVariable, &notes);
        gzclose(in);
        auto clausesOf = [](const Minisat::ClauseSet& set) {
            std::vector<std::vector<int>> clauses;
            for (const auto& clause : set) clauses.emplace_back(clause.begin(), clause.end());
            return clauses;
        };
        // The first entry is the constraint; entry k after it becomes sources[k - 1], with its
        // weight taken from the same index k.
        instance.constraint = clausesOf(entries[0]);
        for (size_t k = 1; k < entries.size(); ++k) {
            Source s;
            s.clauses = clausesOf(entries[k]);
            s.weight = weightSource[k];
            instance.sources.push_back(std::move(s));
        }
        const int N = weightVariable.empty() ? 0 : (int)weightVariable.size() - 1;
        instance.atomWeights.assign(weightVariable.begin() + (N > 0 ? 1 : 0), weightVariable.end());
        instance.atomNames.assign((size_t)N, "");
        // Only names of atoms up to N are kept. With N = 3, a name for atom 5 is dropped even if
        // the header declares 5 atoms.
        for (const auto& [v, name] : notes.names)
            if (v <= N) instance.atomNames[(size_t)v - 1] = name;
        // The header may declare more atoms than the weights cover: 5 declared with N = 3 gives
        // atoms = 5, while atomWeights and atomNames keep 3 entries.
        instance.atoms = notes.declaredVariables > N ? notes.declaredVariables : N;
    });
    return instance;
}

// The text goes through a temporary file so that fromFile does the reading. The file work stays
// outside guardedCall, which fromFile enters itself, so failures here are thrown directly as
// IoError.
Instance Instance::fromText(const std::string& text) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-text-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    int fd = mkstemp(buf.data());
    if (fd < 0) throw IoError(Status::FileError, "ERROR! Could not create a temporary file: " + pattern);
    const std::string path = buf.data();
    bool written = ::write(fd, text.data(), text.size()) == (ssize_t)text.size();
    ::close(fd);
    // Deletes the file after fromFile has finished with it, and also when the write check or the
    // reading throws.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{path};
    if (!written) throw IoError(Status::FileError, "ERROR! Could not write file: " + path);
    return fromFile(path);
}

// The largest of the atoms named by a literal, the lengths of both per-atom vectors and the atoms
// field. An instance with none of these counts 0.
int Instance::atomCount() const {
    int N = 0;
    auto see = [&](const std::vector<std::vector<int>>& clauses) {
        for (const auto& clause : clauses)
            for (int l : clause) N = std::max(N, l < 0 ? -l : l);
    };
    see(constraint);
    for (const Source& s : sources) see(s.clauses);
    N = std::max(N, (int)atomWeights.size());
    N = std::max(N, (int)atomNames.size());
    return std::max(N, atoms);
}

std::string Instance::toDimacs() const {
    std::ostringstream out;
    const int N = atomCount();
    for (size_t v = 0; v < atomNames.size(); ++v) {
        const std::string& name = atomNames[v];
        if (name.empty()) continue;
        // A name must survive as one blank-free word on its line, so a blank anywhere or a leading
        // '-' is refused. Empty names were skipped above and get no line.
        bool word = name[0] != '-';
        for (char c : name) word = word && !isspace((unsigned char)c);
        if (!word) throw InputError("c ERROR! The name of atom " + std::to_string(v + 1) + " is not one word: " + name);
        out << "c name " << v + 1 << ' ' << name << '\n';
    }
    // The second number of the header counts the sources, not the clauses.
    out << "p cnf " << N << ' ' << sources.size() << '\n';
    auto clauses = [&](const std::vector<std::vector<int>>& set) {
        for (const auto& clause : set) {
            for (int l : clause) {
                // A 0 ends a clause in the text, so a literal 0 would split the clause in two when
                // read back. An empty clause is written as a lone 0.
                if (l == 0) throw InputError("c ERROR! A clause holds the literal 0");
                out << l << ' ';
            }
            out << "0\n";
        }
    };
    // Clauses before the first "s" line belong to the constraint; each "s" line then opens a
    // source whose clauses follow it.
    clauses(constraint);
    for (const Source& s : sources) {
        if (s.weight < 1 || s.weight > INT32_MAX)
            throw InputError("c ERROR! Source weight " + std::to_string(s.weight) + " out of range (1 to 2^31 - 1)");
        out << "s " << s.weight << '\n';
        clauses(s.clauses);
    }
    // Kept apart from atomCount, which also counts declared atoms and vector lengths that leave no
    // trace in the clauses.
    int mentioned = 0;  // the largest atom a clause or a weight line names: the reader's N
    auto see = [&](const std::vector<std::vector<int>>& set) {
        for (const auto& clause : set)
            for (int l : clause) mentioned = std::max(mentioned, l < 0 ? -l : l);
    };
    see(constraint);
    for (const Source& s : sources) see(s.clauses);
    for (size_t v = 0; v < atomWeights.size(); ++v) {
        if (atomWeights[v] < 0 || atomWeights[v] > INT32_MAX)
            throw InputError("c ERROR! Weight " + std::to_string(atomWeights[v]) + " of atom " + std::to_string(v + 1) +
                             " out of range (0 to 2^31 - 1)");
        // Weight 1 gets no line. Weights 1, 4, 1 write only "w 2 4" and raise mentioned to at
        // least 2.
        if (atomWeights[v] != 1) {
            out << "w " << v + 1 << ' ' << atomWeights[v] << '\n';
            mentioned = std::max(mentioned, (int)v + 1);
        }
    }
    // An atom with a weight or a name is an atom of the instance, clauses or
    // not: a weight line for the last one makes the reader count it (the
    // header alone declares it unused).
    const int last = (int)std::max(atomWeights.size(), atomNames.size());
    // In that example, if no clause names an atom above 2, last = 3 exceeds mentioned and "w 3 1"
    // is added. The weight written here is always 1, since any other weight of the last atom would
    // already have raised mentioned to last.
    if (last > mentioned)
        out << "w " << last << ' ' << ((size_t)last <= atomWeights.size() ? atomWeights[(size_t)last - 1] : 1) << '\n';
    return out.str();
}

}  // namespace vantrel
