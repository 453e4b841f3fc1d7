// The questions a merging run may be asked besides the merged base: the
// distance table (-table, -table-limit, -table-file), one interpretation explained
// (-explain), whether the merged base entails a formula or is consistent
// with it (-entails, -consistent), and the merged base as a formula
// (-formula).  Their defaults ask nothing: a run
// without them prints and writes what it always did.
#ifndef vantrel_core_QuestionOptions_h
#define vantrel_core_QuestionOptions_h

#include <string>

namespace Minisat {

struct QuestionOptions {
    static constexpr long long defaultTableLimit = 4096;

    std::string table;                         // "": no table; "text", "md" or "tex"
    long long tableLimit = defaultTableLimit;  // the most models the table shows
    std::string tableFile;                     // "": the table on standard output; else the file it goes to
    bool explain = false;                      // -explain given
    std::string explainAtoms;                  // its true atoms, names or numbers
    bool entails = false, consistent = false;
    std::string entailsFormula, consistentFormula;
    bool formula = false;  // -formula 1

    bool any() const { return !table.empty() || explain || entails || consistent || formula; }
};

}  // namespace Minisat

#endif
