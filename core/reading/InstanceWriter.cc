// Writing an instance in extended DIMACS: comments first (atoms and names),
// then the header, the weight lines that differ from 1 (a range for the
// auxiliaries), the integrity constraint, and each source after its "s"
// line.
#include "core/reading/InstanceWriter.h"

#include "core/run/OutputFiles.h"
#include "utils/Writer.h"

namespace Minisat {

namespace {

void putComment(Writer& out, const std::string& text) {
    out.putStr("c ");
    out.putBytes(text.data(), text.size());
    out.putChar('\n');
}

void putClauses(Writer& out, const ClauseSet& db) {
    for (ClauseSet::Clause cl : db) out.putClause(cl.begin(), (size_t)cl.size());
}

void putFormulas(Writer& out, const InstanceNotes& notes, size_t entry) {
    if (entry < notes.formulas.size())
        for (const WrittenFormula& w : notes.formulas[entry]) putComment(out, "formula: " + w.text);
}

}  // namespace

void writeInstance(const std::string& fileName, const std::vector<ClauseSet>& src, const std::vector<int>& wSrc,
                   const std::vector<int>& wVar, const InstanceNotes& notes) {
    const int N = wVar.empty() ? 0 : (int)wVar.size() - 1;
    const int atoms = atomCount(notes, N);
    WholeFile file(fileName);
    Writer out(file.fd, fileName);
    if (atoms < N)
        putComment(out, "atoms 1.." + std::to_string(atoms) + "; variables " + std::to_string(atoms + 1) + ".." +
                            std::to_string(N) + " are auxiliaries of the formulas, fixed by the atoms");
    for (const auto& [v, name] : notes.names) putComment(out, "name " + std::to_string(v) + " " + name);
    out.putStr("p cnf ");
    out.putIntSpace(std::max(N, notes.declaredVariables));
    out.putInt((int64_t)src.size() - 1);
    out.putChar('\n');
    // The last atom always has its line: a reader counts the variables up
    // to the largest mentioned, and an atom may be in no clause.
    for (int v = 1; v <= atoms; ++v)
        if (wVar[(size_t)v] != 1 || v == atoms) {
            out.putStr("w ");
            out.putIntSpace(v);
            out.putInt(wVar[(size_t)v]);
            out.putChar('\n');
        }
    if (atoms < N) {
        out.putStr("w [");
        out.putIntSpace(atoms + 1);
        out.putInt(N);
        out.putStr("] 0\n");
    }
    putFormulas(out, notes, 0);
    putClauses(out, src[0]);
    for (size_t k = 1; k < src.size(); ++k) {
        out.putStr("s ");
        out.putInt(wSrc[k]);
        out.putChar('\n');
        if (k - 1 < notes.sourceNames.size() && !notes.sourceNames[k - 1].empty())
            putComment(out, "source " + std::to_string(k) + " " + notes.sourceNames[k - 1]);
        putFormulas(out, notes, k);
        putClauses(out, src[k]);
    }
    out.close();
    file.commit();
}

}  // namespace Minisat
