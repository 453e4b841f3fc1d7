// The lower bounds a MaxSAT solver prints on its comment lines while it
// optimises, kept for the JSON report of a run that runs out of time.
//
// The rule: a line "c", blanks, then "lb" or "lower bound" (any case), blanks,
// an optional ':' or '=', blanks, a decimal integer within 64 bits, then only
// blanks to the end of the line ("c LB 12", "c lb: 12", "c Lower bound = 12").
// The last such line gives the bound.  Lines are read in constant memory: a
// line longer than maxLine bytes is not a bound.
#ifndef vantrel_core_SolverLowerBound_h
#define vantrel_core_SolverLowerBound_h

#include <cstddef>
#include <cstdint>
#include <string>

namespace Minisat {

class LowerBoundScanner {
   public:
    static constexpr size_t maxLine = 128;

    void feed(const char* data, size_t n);
    void finish();  // a last line without '\n'

    bool found() const { return seen; }
    int64_t bound() const { return last; }

    // Whether `line` (without its '\n') is a bound line, and its value.
    static bool boundOf(const std::string& line, int64_t& value);

   private:
    std::string line;
    bool tooLong = false;
    bool seen = false;
    int64_t last = 0;
};

}  // namespace Minisat

#endif
