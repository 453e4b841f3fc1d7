// The distance table (-table text|md|tex): every model of the integrity
// constraint over the atoms 1..A, with its distance to each source, its
// aggregate and whether it is merged, sorted by aggregate (ties by their
// sets of true atoms).  The models are enumerated by the projected search
// over 1..A (ProjectedModels), at most `limit` of them: past the limit there
// is no table, only the count of the models (see ModelCount).  A model is merged
// when it extends to a model of the result CNF: the marks are the solver's
// optimum, as the listing of the merged base is.
#ifndef vantrel_core_DistanceTable_h
#define vantrel_core_DistanceTable_h

#include <cstdint>
#include <string>
#include <vector>

#include "core/answering/Aggregate.h"
#include "core/answering/QuestionScope.h"
#include "core/answering/ResultModels.h"
#include "core/answering/SourceDistances.h"

namespace Minisat {

struct DistanceTable {
    struct Row {
        Interpretation interpretation;
        std::vector<int64_t> distances;  // one per source
        Aggregate aggregate;
        bool merged = false;
    };
    std::string format;  // "text", "md" or "tex"
    long long limit = 0;
    bool complete = false;            // `rows` holds every model; otherwise no row
    bool marked = false;              // the merged marks are known (an optimised result)
    std::string count;                // the number of models in decimal, "" when not known
    bool sourceWithoutModel = false;  // no distance exists: no row
    std::vector<Row> rows;
};

// The table over `scope`: distances from `distances`, marks from `result`
// (null: no optimised result, no mark).
DistanceTable buildDistanceTable(const QuestionScope& scope, const std::string& format, long long limit,
                                 SourceDistances& distances, ResultModels* result);

// Prints the table in its format on standard output, after one line
// "c Distance table: ..." saying how many models and how many merged; past
// the limit that line alone says how many models there are.  Given a `file`
// (-table-file), the table goes there instead, whole or not at all (see
// writeWhole), and the line "c Distance table in FILE" follows; a table that
// cannot be written ends the run (status FileError).  No table, no file.
void printDistanceTable(const DistanceTable& table, const QuestionScope& scope, const std::string& file = "");

// The text of a name inside a Markdown table cell and inside a LaTeX tabular.
std::string markdownText(const std::string& text);
std::string latexText(const std::string& text);

}  // namespace Minisat

#endif
