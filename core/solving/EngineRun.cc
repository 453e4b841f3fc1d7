/*
 * Runs the MaxSAT engine inside the process and turns its callbacks and outcome into solver
 * protocol text, which goes through the output filter and on to the cost ring. A run on a file
 * loads it into a fresh engine, then takes the same path as a run on an engine already loaded.
 * Costs and bounds are fed while the engine minimises; the status line and model follow once it
 * returns, unless the time limit ended the run.
 */
#include "core/solving/EngineRun.h"

#include <cerrno>
#include <chrono>
#include <fstream>

namespace Minisat {

std::string modelLines(const MaxSatEngine& engine, int vars) {
    std::string text, line = "v";
    for (int v = 1; v <= vars; ++v) {
        line += ' ';
        line += std::to_string(engine.value(v) ? v : -v);
        // Tested after the literal is added, so a line may pass 70 characters by part of one
        // literal, and no literal is ever split.
        if (line.size() > 70) {
            text += line + '\n';
            line = "v";
        }
    }
    // With no variables, or just after a line was closed, this gives "v 0", so the terminating 0
    // is always there.
    return text + line + " 0\n";
}

std::string endingLines(const MaxSatEngine& engine, const MaxSatEngine::Outcome& outcome, int vars, int& exitStatus) {
    switch (outcome.status) {
        case MaxSatEngine::Status::Optimum:
            exitStatus = 30;
            return "s OPTIMUM FOUND\n" + modelLines(engine, vars);
        case MaxSatEngine::Status::Unsatisfiable:
            exitStatus = 20;
            return "s UNSATISFIABLE\n";
        case MaxSatEngine::Status::Stopped:
            break;
    }
    // A stopped engine may hold a model not proved optimal: it is printed as satisfiable with code
    // 10, never as an optimum.
    exitStatus = outcome.hasModel ? 10 : 0;
    return outcome.hasModel ? "s SATISFIABLE\n" + modelLines(engine, vars) : std::string("s UNKNOWN\n");
}

SolverExit runEngineOn(MaxSatEngine& engine, const std::vector<int>& lits, const std::vector<Weight>& weights, int vars,
                       SolverOutputFilter& out, CostRing& costs, int timeoutSeconds,
                       const std::function<bool()>& interrupted) {
    SolverExit r;
    std::string opt;
    auto say = [&](const std::string& lines) {
        out.feed(lines.data(), lines.size(), opt);
        costs.add(opt);
        // Emptied after each use so that the same text is not added to the ring twice.
        opt.clear();
    };
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    engine.onCost = [&](Weight c) { say("o " + std::to_string((long long)c) + "\n"); };
    engine.onLowerBound = [&](Weight b) { say("c LB " + std::to_string((long long)b) + "\n"); };
    engine.stop = [&]() {
        if (interrupted && interrupted()) return true;
        // Once set, the flag stays set, and it is what later tells a timeout from an interrupt.
        // With a limit of 0 the deadline has already passed, so the first test must keep it from
        // counting.
        timedOut = timedOut || (timeoutSeconds > 0 && Clock::now() >= deadline);
        return timedOut;
    };
    const MaxSatEngine::Outcome outcome = engine.minimise(lits, weights);
    // The callbacks refer to locals of this call, and the engine may outlive it, so they are
    // cleared before any return.
    engine.onCost = nullptr;
    engine.onLowerBound = nullptr;
    engine.stop = nullptr;
    if (timedOut) {
        r.kind = SolverExit::Kind::TimedOut;
        return r;
    }
    say(endingLines(engine, outcome, vars, r.exitStatus));
    out.finish(opt);
    costs.add(opt);
    return r;
}

SolverExit runEngine(const std::string& wcnf, SolverOutputFilter& out, CostRing& costs, int timeoutSeconds,
                     const std::function<bool()>& interrupted) {
    Wcnf w;
    {
        std::ifstream in(wcnf);
        std::string error;
        if (!in || !readWcnf(in, w, error)) {
            SolverExit r;
            r.kind = SolverExit::Kind::Failed;
            r.error = in ? EINVAL : errno;
            r.what = "read";
            return r;
        }
    }
    MaxSatEngine engine;
    std::vector<int> lits;
    std::vector<Weight> weights;
    engine.load(w, lits, weights);
    return runEngineOn(engine, lits, weights, w.nbVar, out, costs, timeoutSeconds, interrupted);
}

}  // namespace Minisat
