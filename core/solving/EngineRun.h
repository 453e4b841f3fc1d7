// The MaxSAT engine run in the process as an external solver is run: on
// the WCNF file the aggregator wrote, its lines of the solver protocol
// ("o COST", "c LB BOUND", the status line and the model on "v" lines)
// going through the same output filter, so that the verdict, the result
// file of costs, the bounds of the report and the check of the optimum are
// those of any solver.  A time limit and an interrupt stop it at once.
#ifndef vantrel_core_solving_EngineRun_h
#define vantrel_core_solving_EngineRun_h

#include <functional>
#include <string>

#include "core/solving/MaxSatEngine.h"
#include "core/solving/SolverOutput.h"
#include "core/solving/SolverProcess.h"

namespace Minisat {

// The name of the engine where a solver's path would stand (messages, the
// report).
constexpr const char* engineName = "builtin";

// The "v" lines of the engine's best model over the variables 1..vars, the
// last one ending with 0, as MaxSAT solvers print them.
std::string modelLines(const MaxSatEngine& engine, int vars);

// The end of a run's output for `outcome`: the status line and, with a
// model, its "v" lines; `exitStatus` is set to the protocol's code (30
// optimum, 20 no model of the hard clauses, 10 stopped with a model, 0
// stopped without).
std::string endingLines(const MaxSatEngine& engine, const MaxSatEngine::Outcome& outcome, int vars, int& exitStatus);

// Solves the WCNF file `wcnf` with the engine, feeding its protocol lines to
// `out` and `costs` as they come.  Kind Ran with exit status 30 (optimum), 20
// (no model of the hard clauses) or 10/0 (stopped by `interrupted`, with or
// without a model); TimedOut past `timeoutSeconds` (0: no limit); Failed
// (what "read") when the file cannot be read as WCNF.
SolverExit runEngine(const std::string& wcnf, SolverOutputFilter& out, CostRing& costs, int timeoutSeconds,
                     const std::function<bool()>& interrupted);

// The same run on a problem that `engine` holds already: its hard clauses
// added, `lits` (weights `weights`) the literals whose falsity costs; the
// model is printed over the variables 1..vars.  The engine keeps what the
// run added (see MaxSatEngine), so that the next problem of a series can be
// run on it in turn.
SolverExit runEngineOn(MaxSatEngine& engine, const std::vector<int>& lits, const std::vector<Weight>& weights, int vars,
                       SolverOutputFilter& out, CostRing& costs, int timeoutSeconds,
                       const std::function<bool()>& interrupted);

}  // namespace Minisat

#endif
