// Enumeration, rows and the three formats of the distance table.
#include "core/answering/DistanceTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/answering/ModelCount.h"
#include "core/answering/ProjectedSearch.h"
#include "core/run/OutputFiles.h"
#include "utils/Fatal.h"
#include "utils/Progress.h"

namespace Minisat {

// The steps the count of models past the limit may take (literals visited).
static constexpr long long countBudget = 100000000;

// The models of the integrity constraint over 1..A, at most limit + 1, by
// the projected search (no blocking clause: a long clause per model over
// many atoms would cost limit x A literals).
static std::vector<Interpretation> constraintModels(const QuestionScope& scope, long long limit) {
    ProjectedModels search(*scope.constraint, scope.atoms);
    const vec<lbool>& model = search.model();
    std::vector<Interpretation> found;
    while ((long long)found.size() <= limit && search.next()) {
        Interpretation i((size_t)scope.atoms);
        for (int v = 0; v < scope.atoms; ++v) i[(size_t)v] = model[v] == l_True;
        found.push_back(std::move(i));
    }
    return found;
}

// Ties in the aggregate: by the sets of true atoms, compared as increasing
// lists of atoms ({} < {1} < {1, 2} < {2}).
static bool atomsBefore(const Interpretation& x, const Interpretation& y) {
    for (size_t v = 0; v < x.size(); ++v) {
        if (x[v] == y[v]) continue;
        // The first atom in one set only: the set holding it comes first,
        // unless the other set has no atom left (then it is a prefix).
        const Interpretation& other = x[v] ? y : x;
        const bool otherHasMore = std::find(other.begin() + (long)v, other.end(), true) != other.end();
        return x[v] ? otherHasMore : !otherHasMore;
    }
    return false;
}

DistanceTable buildDistanceTable(const QuestionScope& scope, const std::string& format, long long limit,
                                 SourceDistances& distances, ResultModels* result) {
    DistanceTable table;
    table.format = format;
    table.limit = limit;
    table.marked = result != nullptr;
    std::vector<Interpretation> models = constraintModels(scope, limit);
    if ((long long)models.size() > limit) {
        table.count = countModels(*scope.constraint, scope.variables, countBudget);
        return table;
    }
    table.count = std::to_string(models.size());
    for (Interpretation& i : models) {
        DistanceTable::Row row;
        if (!distances.of(i, row.distances)) {
            table.sourceWithoutModel = true;
            table.rows.clear();
            return table;
        }
        row.aggregate = Aggregate::of(row.distances, scope.sourceWeights, *scope.op, scope.settings);
        row.merged = result != nullptr && result->contains(i);
        row.interpretation = std::move(i);
        table.rows.push_back(std::move(row));
    }
    std::sort(table.rows.begin(), table.rows.end(), [](const DistanceTable::Row& x, const DistanceTable::Row& y) {
        const int c = x.aggregate.compare(y.aggregate);
        return c != 0 ? c < 0 : atomsBefore(x.interpretation, y.interpretation);
    });
    table.complete = true;
    return table;
}

std::string markdownText(const std::string& text) {
    std::string s;
    for (char c : text) {
        if (std::string("\\`*_[]<>|#~$&").find(c) != std::string::npos) s += '\\';
        s += c;
    }
    return s;
}

std::string latexText(const std::string& text) {
    std::string s;
    for (char c : text) {
        switch (c) {
            case '\\':
                s += "\\textbackslash{}";
                break;
            case '~':
                s += "\\textasciitilde{}";
                break;
            case '^':
                s += "\\textasciicircum{}";
                break;
            case '<':
                s += "\\textless{}";
                break;
            case '>':
                s += "\\textgreater{}";
                break;
            case '|':
                s += "\\textbar{}";
                break;
            case '_':
            case '&':
            case '%':
            case '$':
            case '#':
            case '{':
            case '}':
                s += '\\';
                s += c;
                break;
            default:
                if ((unsigned char)c >= 32 && (unsigned char)c < 127) {
                    s += c;
                } else {
                    // Any other byte as \xHH: pdflatex refuses what its
                    // input encoding does not know.
                    static const char hex[] = "0123456789ABCDEF";
                    s += "\\textbackslash{}x";
                    s += hex[(unsigned char)c >> 4];
                    s += hex[(unsigned char)c & 15];
                }
        }
    }
    return s;
}

namespace {

// The cells of the table, header first, before any escaping; column 0 is
// the mark, column 1 the interpretation, then the sources, the aggregate.
std::vector<std::vector<std::string>> cells(const DistanceTable& table, const QuestionScope& scope) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> header = {"merged", "interpretation"};
    for (int k = 1; k <= scope.sources(); ++k) header.push_back(scope.source(k));
    header.push_back(scope.aggregateName());
    out.push_back(header);
    for (const DistanceTable::Row& row : table.rows) {
        std::vector<std::string> line = {row.merged ? "*" : "", scope.trueAtoms(row.interpretation)};
        for (int64_t d : row.distances) line.push_back(std::to_string(d));
        line.push_back(row.aggregate.text());
        out.push_back(line);
    }
    return out;
}

// The width of a cell on a terminal: its characters, a UTF-8 sequence
// counting once (its continuation bytes not at all).
size_t widthOf(const std::string& cell) {
    size_t n = 0;
    for (char c : cell) n += ((unsigned char)c & 0xC0) != 0x80;
    return n;
}

// Each format appends its lines to `out`.
void printText(const std::vector<std::vector<std::string>>& rows, std::string& out) {
    std::vector<size_t> width(rows[0].size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], widthOf(row[c]));
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string pad(width[c] - widthOf(row[c]), ' ');
            if (c > 0) line += "  ";
            line += c <= 1 ? row[c] + pad : pad + row[c];  // names left, numbers right
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
}

void printMarkdown(const std::vector<std::vector<std::string>>& rows, std::string& out) {
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line = "|";
        for (const std::string& cell : rows[r]) line += " " + markdownText(cell) + " |";
        out += line + "\n";
        if (r > 0) continue;
        line = "|:-:|:--|";
        for (size_t c = 2; c < rows[r].size(); ++c) line += "--:|";
        out += line + "\n";
    }
}

void printLatex(const std::vector<std::vector<std::string>>& rows, std::string& out) {
    out += "\\begin{tabular}{cl" + std::string(rows[0].size() - 2, 'r') + "}\n\\hline\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        // The mark is braced: past "\\" and its line break TeX looks for a
        // star (the form "\\*"), which would eat a bare mark.
        for (size_t c = 0; c < rows[r].size(); ++c)
            line += (c > 0 ? " & " : "") + (r > 0 && c == 0 && !rows[r][c].empty() ? "{*}" : latexText(rows[r][c]));
        out += line + " \\\\\n";
        if (r == 0) out += "\\hline\n";
    }
    out += "\\hline\n\\end{tabular}\n";
}

}  // namespace

void printDistanceTable(const DistanceTable& table, const QuestionScope& scope, const std::string& file) {
    if (table.sourceWithoutModel) {
        fprintf(progressStream(), "c Distance table: none, a source has no model\n");
        return;
    }
    if (!table.complete) {
        const std::string how = table.count.empty() ? "more than " + std::to_string(table.limit) : table.count;
        fprintf(progressStream(),
                "c Distance table: the integrity constraint has %s models over the atoms 1..%d, more than the limit "
                "of %lld: no table (-table-limit K raises it)\n",
                how.c_str(), scope.atoms, table.limit);
        return;
    }
    size_t merged = 0;
    for (const DistanceTable::Row& row : table.rows) merged += row.merged;
    fprintf(progressStream(), "c Distance table: %zu models of the integrity constraint", table.rows.size());
    if (table.marked)
        fprintf(progressStream(), ", %zu merged (marked *)\n", merged);
    else
        fprintf(progressStream(), ", no merged base to mark without an optimised result (-path)\n");
    const auto rows = cells(table, scope);
    std::string text;
    if (table.format == "md")
        printMarkdown(rows, text);
    else if (table.format == "tex")
        printLatex(rows, text);
    else
        printText(rows, text);
    if (file.empty()) {
        fwrite(text.data(), 1, text.size(), progressStream());
    } else {
        // Whole or not at all, as every output: a regular file by rename.
        if (!writeWhole(writeTargetOf(file), text))
            fatal(stderr, ExitStatus::FileError, "c ERROR! Could not write the table file %s: %s\n", file.c_str(),
                  strerror(errno));
        fprintf(progressStream(), "c Distance table in %s\n", file.c_str());
    }
    fflush(progressStream());
}

}  // namespace Minisat
