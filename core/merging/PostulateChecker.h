// The rationality postulates of merging (IC0-IC8 of Konieczny and Pino
// Pérez, Maj and Arb) tried on random small profiles, each merged by the
// program's own encoding in the process (InProcessMerge): the verdicts as
// values, which the postulate mode prints (cli/PostulateCheck.cc) and the
// library returns (vantrel::postulates).  What each postulate checks is at
// the top of PostulateChecker.cc.
#ifndef vantrel_core_PostulateChecker_h
#define vantrel_core_PostulateChecker_h

#include <functional>
#include <string>
#include <vector>

#include "core/merging/InProcessMerge.h"

namespace Minisat {

// What is checked: the operator and its options (-quota, -owa), the number
// of random profiles (rounds), the seed of their draws and their atoms
// (1 .. maxProfileAtoms).
struct PostulateRequest {
    OperatorWords op{nullptr, nullptr, nullptr};
    OperatorSettings settings;
    int count = 200;
    unsigned seed = 0;
    int atoms = 3;
};

// A profile of a counterexample with its merged base, or a formula: `text`
// is the profile in the profile format (PostulateProfiles.h) or the
// formula's lines, each indented by two blanks.
struct PostulatePiece {
    std::string label;
    bool profile = true;
    std::string text;
    ModelSet merged = 0;  // of a profile
};

// One postulate's verdict: its name ("IC0" .. "IC8", "Maj", "Arb"), whether
// it has a premise and on how many rounds it was met, and when it failed
// the smallest counterexample found (clauses plus literals) with what breaks.
struct PostulateVerdict {
    std::string name;
    bool hasPremise = false;
    int premiseMet = 0;
    bool failed = false;
    std::vector<PostulatePiece> pieces;
    std::string why;
};

// The verdicts in the order IC0 .. IC8, Maj, Arb.  `stop`, when given, is
// asked before each round: true ends the rounds there (the verdicts then
// hold for the rounds made).  `silence`: standard output goes to /dev/null
// during each merging run (the program's, whose runs print there).
std::vector<PostulateVerdict> checkPostulates(const PostulateRequest& request, bool silence,
                                              const std::function<bool()>& stop = nullptr);

}  // namespace Minisat

#endif
