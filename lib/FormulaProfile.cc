// Profiles as values: read by the program's profile reader, from a file or
// from a text, into the instance they stand for and its extended DIMACS
// text (the writer of the -dimacs mode, through a private folder); and one
// formula read alone, for the place of its syntax error.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/reading/Formula.h"
#include "core/reading/InstanceInput.h"
#include "core/reading/InstanceWriter.h"
#include "core/reading/Profile.h"
#include "lib/CallGuard.h"
#include "utils/ClauseSet.h"
#include "utils/Fatal.h"
#include "vantrel/vantrel.h"

namespace vantrel {

namespace {

// What the reader filled.
struct ReadProfile {
    // Entry 0 holds the constraint's clauses and entry k, for k of 1 or more, those of source k,
    // so entries is one longer than the list of sources.
    std::vector<Minisat::ClauseSet> entries;
    // weightSource shares the index k of entries; weightVariable is indexed by atom number, so
    // slot 0 belongs to no atom.
    std::vector<int> weightSource, weightVariable;
    Minisat::InstanceNotes notes;
};

// The -dimacs text of the profile, written to a private folder and read back.
std::string dimacsOf(const ReadProfile& read) {
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the X's in place, hence the
    // writable, null-terminated copy in buf; pattern keeps the X's and serves the error message.
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()) == nullptr)
        Minisat::fatal(stderr, Minisat::ExitStatus::FileError, "ERROR! Could not create a temporary folder: %s\n",
                       pattern.c_str());
    // Declared once the folder exists, and before the stream, so the stream closes first and the
    // folder goes on return and on a throw alike. Callers run this under guardedCall, which puts
    // fatal in its throwing mode. The error_code overload lets a failed removal pass without a
    // second exception.
    struct Remove {
        std::string path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } remove{buf.data()};
    const std::string path = remove.path + "/profile.cnf";
    Minisat::writeInstance(path, read.entries, read.weightSource, read.weightVariable, read.notes);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // This catches a file that did not open: an empty one would set the fail bit of text, not of
    // in.
    if (!in) Minisat::fatal(stderr, Minisat::ExitStatus::FileError, "ERROR! Could not read file: %s\n", path.c_str());
    return text.str();
}

FormulaProfile profileOf(const ReadProfile& read) {
    FormulaProfile p;
    Instance& instance = p.instance;
    auto clausesOf = [](const Minisat::ClauseSet& set) {
        std::vector<std::vector<int>> clauses;
        for (const auto& clause : set) clauses.emplace_back(clause.begin(), clause.end());
        return clauses;
    };
    instance.constraint = clausesOf(read.entries[0]);
    for (size_t k = 1; k < read.entries.size(); ++k) {
        Source s;
        s.clauses = clausesOf(read.entries[k]);
        s.weight = read.weightSource[k];
        // Source names have no slot for the constraint, so source k is named at k - 1; a source
        // past the end of the list stays unnamed.
        if (k - 1 < read.notes.sourceNames.size()) s.name = read.notes.sourceNames[k - 1];
        instance.sources.push_back(std::move(s));
    }
    // Four entries in weightVariable give N = 3, and an empty vector gives 0 rather than -1.
    const int N = read.weightVariable.empty() ? 0 : (int)read.weightVariable.size() - 1;
    p.atoms = Minisat::atomCount(read.notes, N);
    instance.atomWeights.assign(read.weightVariable.begin() + (N > 0 ? 1 : 0), read.weightVariable.end());
    // Each atom starts with an empty name, and the loop then fills in those the notes know,
    // skipping numbers above p.atoms. Atom v sits at index v - 1.
    instance.atomNames.assign((size_t)p.atoms, "");
    for (const auto& [v, name] : read.notes.names)
        if (v <= p.atoms) instance.atomNames[(size_t)v - 1] = name;
    instance.atoms = N;
    p.dimacs = dimacsOf(read);
    return p;
}

}  // namespace

FormulaProfile FormulaProfile::fromFile(const std::string& path) {
    FormulaProfile p;
    guardedCall(nullptr, nullptr, [&] {
        ReadProfile read;
        Minisat::readInstance(path.c_str(), Minisat::InputFormat::Profile, read.entries, read.weightSource,
                              read.weightVariable, read.notes);
        p = profileOf(read);
    });
    return p;
}

FormulaProfile FormulaProfile::fromText(const std::string& text, const std::string& name) {
    FormulaProfile p;
    guardedCall(nullptr, nullptr, [&] {
        ReadProfile read;
        try {
            Minisat::parse_PROFILE(text, read.entries, read.weightSource, read.weightVariable, read.notes);
        } catch (const Minisat::ProfileError& e) {
            Minisat::fatal(stderr, Minisat::ExitStatus::BadInput, "%s:%d:%d: %s\n", name.c_str(), e.line, e.column,
                           e.what());
        }
        p = profileOf(read);
    });
    return p;
}

void checkFormula(const std::string& text) {
    guardedCall(nullptr, nullptr, [&] {
        // The parse result and the names it gathers are dropped; returning without a throw is the
        // whole answer.
        Minisat::AtomNames names;
        try {
            Minisat::parseFormula(std::string_view(text), names, Minisat::FormulaSyntax{});
        } catch (const Minisat::FormulaError& e) {
            Minisat::fatal(stderr, Minisat::ExitStatus::BadInput, "formula:%d:%d: %s\n", e.line, e.column, e.what());
        }
    });
}

}  // namespace vantrel
