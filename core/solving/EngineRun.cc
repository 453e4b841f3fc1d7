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
        if (line.size() > 70) {
            text += line + '\n';
            line = "v";
        }
    }
    return text + line + " 0\n";
}

SolverExit runEngine(const std::string& wcnf, SolverOutputFilter& out, CostRing& costs, int timeoutSeconds,
                     const std::function<bool()>& interrupted) {
    SolverExit r;
    std::string opt;
    auto say = [&](const std::string& lines) {
        out.feed(lines.data(), lines.size(), opt);
        costs.add(opt);
        opt.clear();
    };
    Wcnf w;
    {
        std::ifstream in(wcnf);
        std::string error;
        if (!in || !readWcnf(in, w, error)) {
            r.kind = SolverExit::Kind::Failed;
            r.error = in ? EINVAL : errno;
            r.what = "read";
            return r;
        }
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    MaxSatEngine engine;
    engine.onCost = [&](Weight c) { say("o " + std::to_string((long long)c) + "\n"); };
    engine.onLowerBound = [&](Weight b) { say("c LB " + std::to_string((long long)b) + "\n"); };
    engine.stop = [&]() {
        if (interrupted && interrupted()) return true;
        timedOut = timedOut || (timeoutSeconds > 0 && Clock::now() >= deadline);
        return timedOut;
    };
    const MaxSatEngine::Outcome outcome = engine.solve(w);
    if (timedOut) {
        r.kind = SolverExit::Kind::TimedOut;
        return r;
    }
    switch (outcome.status) {
        case MaxSatEngine::Status::Optimum:
            say("s OPTIMUM FOUND\n" + modelLines(engine, w.nbVar));
            r.exitStatus = 30;
            break;
        case MaxSatEngine::Status::Unsatisfiable:
            say("s UNSATISFIABLE\n");
            r.exitStatus = 20;
            break;
        case MaxSatEngine::Status::Stopped:
            say(outcome.hasModel ? "s SATISFIABLE\n" + modelLines(engine, w.nbVar) : std::string("s UNKNOWN\n"));
            r.exitStatus = outcome.hasModel ? 10 : 0;
            break;
    }
    out.finish(opt);
    costs.add(opt);
    return r;
}

}  // namespace Minisat
