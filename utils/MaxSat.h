// A small exact weighted MaxSAT optimiser: the in-process solver of the
// postulate checker (cli/PostulateCheck.cc), of the tests' solver program
// exact-maxsat (tests/ExactMaxSat.cc) and of the differential fuzz target.  Branch and bound over
// the soft clauses, heaviest first, with MiniSat for the hard clauses: exact,
// and quick enough on the few dozen soft clauses of the tests' instances.
#ifndef vantrel_utils_MaxSat_h
#define vantrel_utils_MaxSat_h

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace Minisat {

using Weight = int64_t;

// A WCNF problem as written: "p wcnf nbVar nbClauses top", then clauses
// "weight lit... 0"; a clause of weight top (or more) is hard.  Lines that
// start with "c" are comments.
struct Wcnf {
    int nbVar = 0;
    long long nbClauses = 0;  // as announced (and read)
    Weight top = 0;
    std::vector<Weight> weights;  // one per clause, in file order
    std::vector<std::vector<int>> clauses;

    bool hard(size_t i) const { return weights[i] >= top; }
};

// Reads a WCNF text: exactly the announced clauses, literals within the
// announced variables, nothing after the last clause.  False with `error`
// set when the text is not that.
bool readWcnf(std::istream& in, Wcnf& w, std::string& error);

// The least total weight of the soft clauses left false over the models of
// the hard clauses, -1 when the hard clauses have no model.  `improved` is
// called with each better cost found on the way (the last is the optimum).
// `model`, when given, receives an optimal model: element v - 1 the value of
// variable v, for v in 1 .. nbVar (left empty when there is none).
Weight exactOptimum(const Wcnf& w, const std::function<void(Weight)>& improved = nullptr,
                    std::vector<bool>* model = nullptr);

}  // namespace Minisat

#endif
