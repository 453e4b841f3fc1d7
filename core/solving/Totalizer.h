// The incremental totalizer of the MaxSAT engine: a binary tree over input
// literals whose node outputs count the true inputs below them in unary,
// output k of a node true whenever at least k of its inputs are true.  Only
// that direction is encoded (inputs up, never outputs down): the engine
// assumes outputs false, and a false output then forbids its count.
//
// Outputs are made on demand: a node holds its outputs 1..bound, and
// asking for output k extends every node on the way to k, adding only the
// clauses of the new counts (l_i and r_j imply o_{i+j} for the pairs whose
// sum passes the old bound).  The clauses go to the engine's SAT solver
// through `ClauseSink`, the fresh variables come from `newVar`.
#ifndef vantrel_core_solving_Totalizer_h
#define vantrel_core_solving_Totalizer_h

#include <functional>
#include <vector>

namespace Minisat {

class Totalizer {
   public:
    using NewVar = std::function<int()>;
    using ClauseSink = std::function<void(const std::vector<int>&)>;

    // The tree over `inputs` (at least one); no clause is added yet.
    explicit Totalizer(const std::vector<int>& inputs);

    // The number of inputs.
    int size() const { return nodes.back().size; }
    // The literal that at least k of the inputs are true imply, 1 <= k <= size().
    int atLeast(int k, const NewVar& newVar, const ClauseSink& add);

   private:
    struct Node {
        int left = -1, right = -1;  // children, -1 for a leaf
        int size = 1;               // inputs below
        std::vector<int> outputs;   // outputs[k-1]: at least k true
    };
    std::vector<Node> nodes;  // children before parents, the root last

    void extend(int node, int bound, const NewVar& newVar, const ClauseSink& add);
};

}  // namespace Minisat

#endif
