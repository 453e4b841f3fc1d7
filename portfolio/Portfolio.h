// The set-ups of the MaxSAT portfolio run side by side, each on its own
// core, on one WCNF file; their bounds are shared and the first proof ends
// them all.
//
// Each set-up is started without a shell, standard input /dev/null (or the
// best costs of the others, for a set-up that takes them), standard error
// shared, in a session (and so a process group) of its own, with a
// parent-death signal (SIGKILL), so that it dies with the portfolio whatever
// ends it.  A session of its own also makes a scheduler that shares the CPU
// between sessions (Linux's autogroup) treat each set-up as a job of its
// own: k set-ups get k shares, as k solvers started apart would, not one.  Whenever
// the portfolio ends it ends each set-up's group and reaps the set-ups: at
// once by SIGKILL once it has printed its answer; when it is itself ended by
// SIGTERM, SIGINT, SIGHUP or SIGPIPE, by SIGTERM, up to graceSeconds for the
// set-ups to end, then SIGKILL, and the signal then ends the portfolio.  A
// group is signalled only while its leader is not reaped, so that its number
// names no other group.  Processes that a set-up moves out of its group are
// not followed, nor, when the portfolio is killed by SIGKILL, the processes
// that a set-up started (the set-up itself dies by its parent-death signal):
// clasp and Sat4j start none, and under vantrel the program's containment
// ends them.
#ifndef vantrel_portfolio_Portfolio_h
#define vantrel_portfolio_Portfolio_h

#include <string>
#include <vector>

namespace portfolio {

struct SetUp {
    std::string name;               // for the comment lines
    std::vector<std::string> argv;  // the command; the file name is appended
    // Its standard input takes the best cost any other set-up finds, as
    // "o COST" lines (the program's engine hardens with it and stops when
    // its lower bound meets it); else standard input is /dev/null.
    bool takesBounds = false;
};

constexpr int maxSetUps = 16;
constexpr int graceSeconds = 1;

// Writes `line` and a '\n' to standard output at once.
void printLine(const std::string& line);
// "c clasp-maxsat: " and `text`.
void printComment(const std::string& text);

// Installs the handlers of SIGTERM, SIGINT, SIGHUP and SIGPIPE that end
// every set-up started, then the portfolio by the same signal.
void installTeardown();

// Runs the set-ups (at most maxSetUps) on `wcnf` until one of them answers
// (an optimum, no model of the hard clauses, or a model without a cost to
// minimise) or the best cost of a model found by any equals the best lower
// bound proved by any.  Prints on the way "o COST" whenever the best cost
// improves and "c LB BOUND" whenever the best lower bound does; then a
// comment line naming who proved what, the model ("v" lines), the cost
// ("o COST", the optimum) and the status line.  When every set-up ends
// without an answer: the best model and cost found with "s SATISFIABLE",
// or "s UNKNOWN" without one.  Ends every set-up before it returns.
// Returns the exit status: 30 optimum, 20 unsatisfiable, 10 satisfiable, 1
// without an answer.  With `unanswered` other than 1, a run where no set-up
// answered nor found a model returns `unanswered` instead, and prints
// neither "s UNKNOWN" nor the comment line before it: the caller tries
// another solver.
int runPortfolio(const std::vector<SetUp>& setUps, const std::string& wcnf, int unanswered = 1);

}  // namespace portfolio

#endif
