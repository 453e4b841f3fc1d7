// What one set-up of the MaxSAT portfolio has printed so far, read line by
// line from its standard output: its last cost ("o COST"), its last lower
// bound (clasp's core-guided "c Progression : [LB;UB]", or a line that
// Minisat::LowerBoundScanner takes for a bound, such as "c LB 12"), its
// status line ("s ..."), and its models (blocks of "v" lines): the last one
// printed, and the one printed before the last cost, whose cost that is.
// Pure: no processes.
#ifndef vantrel_portfolio_SetUpOutput_h
#define vantrel_portfolio_SetUpOutput_h

#include <cstddef>
#include <cstdint>
#include <string>

namespace portfolio {

class SetUpOutput {
   public:
    // Bytes of the output, in any split.
    void feed(const char* data, size_t n);
    // The end of the output: a last line without '\n' counts.
    void finish();

    bool hasCost() const { return costSeen; }
    int64_t cost() const { return lastCost; }
    bool hasLower() const { return lowerSeen; }
    int64_t lower() const { return lastLower; }
    const std::string& status() const { return statusLine; }
    // Blocks of "v" lines, each line with its '\n'.
    const std::string& lastModel() const { return block; }
    const std::string& modelOfCost() const { return costBlock; }

    // Whether the output ends the search without another set-up: an
    // optimum, no model of the hard clauses, or a model and no cost line (a
    // problem without a cost to minimise).
    bool answered() const;

    // Clasp's progression line "c Progression : [LB;UB] ...", and its LB.
    static bool progressionBound(const std::string& line, int64_t& value);

   private:
    void endLine();

    std::string current;  // the line being read
    std::string block, costBlock;
    bool inBlock = false;
    bool costSeen = false, lowerSeen = false;
    int64_t lastCost = 0, lastLower = 0;
    std::string statusLine;
};

}  // namespace portfolio

#endif
