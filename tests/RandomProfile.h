// Random small profiles written as text, with the truth function of every
// formula written here (independent of the program's formula code), and
// their brute-force twins: the oracle's instance whose entries have the same
// models over the atoms.
#ifndef vantrel_tests_RandomProfile_h
#define vantrel_tests_RandomProfile_h

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/reading/Dimacs.h"
#include "tests/Oracle.h"

namespace test {

// A formula written here: its text (fully parenthesised, connectives in
// either spelling, sometimes over two lines) and its truth value.
struct TestFormula {
    std::string text;
    std::function<bool(const std::map<std::string, bool>&)> truth;
};

struct TestProfile {
    std::string text;
    std::vector<std::string> atoms;                 // every atom the text names
    std::vector<std::vector<TestFormula>> entries;  // [0] the constraint, [k] source k
    std::vector<int> sourceWeights;
    std::map<std::string, int> atomWeights;  // default 1
};

struct ProfileShape {
    int maxFormulas = 2;                   // per source, from 1
    bool jointlyConsistentSources = true;  // false: only each formula has a model
};

// Up to 4 atoms (p, q, r.1, s'), a constraint that may be missing, 1 to 3
// sources; each formula retried until it has a model, and with the formulas
// before it in its entry unless the shape lets sources contradict
// themselves, so that the constraint and every formula have one.
TestProfile randomProfile(std::mt19937& rng, const ProfileShape& shape = ProfileShape());

// The atoms of a profile that its formulas or its atoms line name, with
// their variables, from the reader's notes.
std::map<std::string, int> variablesOf(const Minisat::InstanceNotes& notes);

// Whether interpretation `m` of the atoms (bit v-1 for atom v) satisfies the
// formulas `fs`.
bool entryHolds(const std::vector<TestFormula>& fs, const std::map<std::string, int>& var, unsigned m);

// The clauses over the atoms that exclude the non-models of `fs`, one per
// non-model.
Clauses truthTableClauses(const std::vector<TestFormula>& fs, const std::map<std::string, int>& var);

// The DA² items of the oracle: per source, each formula as its
// truthTableClauses.
Items formulaItems(const TestProfile& p, const std::map<std::string, int>& var);

// The instance of the oracle with the same models: each entry as its
// truthTableClauses, the weights of the profile.
Instance oracleInstance(const TestProfile& p, const std::map<std::string, int>& var);

}  // namespace test

#endif
