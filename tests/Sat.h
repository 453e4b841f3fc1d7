// MiniSat for the tests: satisfiability of clause sets under assumptions, and
// the models of a CNF file projected on its first N variables.
#ifndef vantrel_tests_Sat_h
#define vantrel_tests_Sat_h

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "utils/ClauseSet.h"

namespace test {

class Sat {
   public:
    Sat();
    ~Sat();
    void add(const std::vector<int>& clause);
    void add(const Minisat::ClauseSet& clauses);
    bool solve(const std::vector<int>& assumptions = {});
    bool value(int var) const;  // in the last model

   private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// DIMACS CNF text (header and "c" lines skipped) as clauses.
std::vector<std::vector<int>> readCnf(const std::string& path);

// Every assignment of variables 1..N (bit v-1 of the number is variable v)
// that extends to a model of the CNF file.
std::set<unsigned> projectedModels(const std::string& cnfPath, int N);

}  // namespace test

#endif
