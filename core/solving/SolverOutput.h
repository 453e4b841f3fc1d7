// What the external MaxSAT solver printed, and what it amounts to.
//
// The solver's standard output goes, chunk by chunk, through
// SolverOutputFilter, which keeps what the result file needs (the second
// space-separated field of every line that begins with "o "), what the
// verdict needs (the last cost that is a number, the last status line
// "s ...") and the model the solver printed, with which the check of the
// optimum can do without a search.  Nothing grows with the size of the
// output: the model takes one byte per variable of the problem, and "v"
// lines of millions of literals and binary garbage stream through.
// judgeSolverRun turns the filtered output into an optimum or a reason why
// there is none.  Pure code: no process is started here (see SolverProcess).
#ifndef vantrel_core_SolverOutput_h
#define vantrel_core_SolverOutput_h

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Minisat {

// Incremental filter over the solver's standard output.  Feeding the output
// in any split into chunks gives the same result as feeding it at once.
class SolverOutputFilter {
   public:
    // Longest status line kept, longer ones are cut (and then never match).
    static constexpr size_t maxStatus = 64;

    // Consumes `n` bytes and appends to `opt` the bytes of the result file
    // they complete: for each line starting with "o ", its second field
    // (delimiter: one space) followed by '\n'.
    void feed(const char* data, size_t n, std::string& opt);
    // End of output: a last line without '\n' counts as a full line.
    void finish(std::string& opt);

    // Whether some "o " line had a second field that is a decimal number
    // ([+-]?[0-9]+) within the signed 64-bit range, and the last such value.
    bool hasCost() const { return costSeen; }
    int64_t cost() const { return lastCost; }
    // Number of lines that began with "o ".
    size_t costLines() const { return nbCostLines; }
    // The last line that began with "s ", trailing white space removed (at
    // most maxStatus bytes), or "" when there was none.
    const std::string& status() const { return lastStatus; }

    // Follows the values that the model lines give to the variables of
    // `lits`, and tells whether a model was printed in which every one of
    // them holds: that model costs 0 and is optimal whatever the solver says
    // of it.  Some solvers print no cost line when their preprocessing
    // already satisfied every soft clause.
    void watch(const std::vector<int>& lits);
    bool modelSatisfiesWatched() const;

    // Keeps the values that the model lines give to the variables 1 ..
    // `nbVars` (those of the problem the solver reads), beside the watched
    // ones.  A model line is either literals, "v 1 -2 3 ... 0" (over one or
    // more lines), or one string of 0s and 1s, "v 101...", the value of
    // variable i at position i (the MaxSAT Evaluation's form); a line of one
    // token of 0s and 1s is read as such a string when it is longer than one
    // character.  Values beyond the variables kept are skipped, a later
    // value of a variable replaces an earlier one.
    void keepModel(int nbVars);
    // Whether a model line was printed, and the values read: element v is
    // 1 (true), -1 (false) or 0 (no value printed); its size is one more
    // than the largest variable kept or watched.
    bool modelPrinted() const { return modelSeen; }
    std::vector<int8_t> takeModel() { return std::move(values); }

    // Called with every cost that is a number, as its line ends (progress
    // reports of a long optimisation).
    void onCost(std::function<void(int64_t)> listener) { costListener = std::move(listener); }
    // Called with every chunk fed, before it is filtered (the JSON report
    // reads the solver's lower bounds from its comment lines).
    void onChunk(std::function<void(const char*, size_t)> listener) { chunkListener = std::move(listener); }

   private:
    enum class Line { Start, SawO, SawS, SawV, Cost, CostRest, Status, Model, Other };
    void endLine(std::string& opt);
    void numberByte(char c);
    void startModelLine();
    void modelByte(char c);
    void endModelToken();
    void endModelLine();
    void growValues(size_t vars);

    Line line = Line::Start;
    // Parse of the current cost field: [+-]?[0-9]+ within range, or bad.
    bool numBad = false;
    bool numSign = false;
    bool numNeg = false;
    size_t numDigits = 0;
    uint64_t numMag = 0;
    std::string statusText;  // current "s " line, at most maxStatus bytes
    bool statusCut = false;
    bool costSeen = false;
    int64_t lastCost = 0;
    size_t nbCostLines = 0;
    std::string lastStatus;
    // Model lines: per variable kept or watched its last value (0 none, 1
    // true, -1 false), the literal being read, and the first token of the
    // line, whose literal waits until a second token shows the line to be a
    // list of literals, and which is also read as a string of bits (at most
    // values.size() - 1 of them kept) until a byte other than 0 or 1.
    std::vector<int8_t> values;
    std::vector<int> watchedLits;
    bool modelSeen = false;
    bool litBad = false;
    bool litNeg = false;
    uint64_t litVar = 0;
    size_t litDigits = 0;
    bool inToken = false;
    size_t lineTokens = 0;
    size_t firstVar = 0;  // the first token's literal: variable (0: none) and value
    int8_t firstValue = 0;
    bool firstBits = true;
    size_t firstLength = 0;
    std::vector<int8_t> bits;
    std::function<void(int64_t)> costListener;
    std::function<void(const char*, size_t)> chunkListener;
};

// The result file's bytes, bounded: the last `maxLines` lines (each cut to
// `maxLineBytes`), so that a solver printing cost lines without end cannot
// fill the disk or the memory through them.
class CostRing {
   public:
    static constexpr size_t maxLines = 10000;
    static constexpr size_t maxLineBytes = 4096;

    // Bytes the filter produced (lines ending with '\n', possibly cut
    // anywhere between two calls).
    void add(const std::string& bytes);
    // The lines kept, oldest first, then an unfinished last line if any.
    std::string text() const;
    // Lines dropped from the front.
    size_t dropped() const { return nbDropped; }

   private:
    std::vector<std::string> lines;  // a ring once full: `first` is the oldest
    size_t first = 0;
    size_t nbDropped = 0;
    std::string current;
};

// What one solver run amounts to, from the filtered output and the way the
// process ended (0, or the number of the signal that killed it).
struct OptimVerdict {
    bool found = false;
    int64_t optimum = 0;
    std::string reason;  // when !found: one line saying why (no "c ", no '\n')
    // When !found: the solver's run itself failed (it ended without a
    // status line, neither normally with status 0 or 30): no cost it printed
    // is believed.
    bool runFailed = false;
};

// The rules: a status line other than "s OPTIMUM FOUND" (or, for a problem
// without soft clauses, "s SATISFIABLE") or a death by signal means no
// optimum; otherwise the last "o" cost is the optimum; a problem without soft
// clauses whose solver says it found a model but prints no cost has cost 0.
// Without a status line the costs are believed only when the solver exited
// normally with `exitStatus` 0 or 30 (the MaxSAT Evaluation's code for an
// optimum found); any other ending is a failed run (`runFailed`).
OptimVerdict judgeSolverRun(const SolverOutputFilter& out, int killedBy, bool hasSoft, int exitStatus = 0);

}  // namespace Minisat

#endif
