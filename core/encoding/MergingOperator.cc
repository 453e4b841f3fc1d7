// The checks every merging operator makes on the instance it borrows.
#include "core/encoding/MergingOperator.h"

#include "utils/Fatal.h"

namespace Minisat {

void MergingOperator::checkWeights() const {
    for (int v = 1; v <= nbVar; ++v)
        if (weightVariable[v] < 0)
            fatal(stderr, ExitStatus::BadInput, "c ERROR! Negative weight %d for variable %d\n", weightVariable[v], v);
    for (size_t k = 1; k < weightSource.size(); ++k)
        if (weightSource[k] < 1)
            fatal(stderr, ExitStatus::BadInput, "c ERROR! Source %d has weight %d; source weights must be at least 1\n",
                  (int)k, weightSource[k]);
}

}  // namespace Minisat
