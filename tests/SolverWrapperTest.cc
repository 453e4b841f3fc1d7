// The shipped solver set-up, scripts/clasp-maxsat (the solver of `make run`
// and of the examples), against clasp with its defaults: on every example,
// distance and aggregator the run prints the same optima and writes the same
// result CNF.  Part of the RealSolver group: it fails without clasp in PATH.
#include <gtest/gtest.h>

#include "tests/Support.h"

namespace {

// The lines that carry optima, and the result.
std::string outcome(const test::RunResult& r, const std::string& cnf) {
    std::string lines;
    size_t at = 0;
    while (at < r.out.size()) {
        size_t end = r.out.find('\n', at);
        std::string line = r.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // "c The optimal value found is: %lld" and "c %3d: (%5lld, %6lld)".
        bool optimum = line.rfind("c The optimal value", 0) == 0;
        bool group = line.rfind("c ", 0) == 0 && line.find(": (") != std::string::npos;
        if (optimum || group) lines += line + "\n";
        at = end == std::string::npos ? r.out.size() : end + 1;
    }
    return lines + test::readFile(cnf);
}

TEST(RealSolver, ShippedWrapperGivesTheOptimaAndResultsOfPlainClasp) {
    const std::string clasp = test::realSolver("clasp");
    if (clasp.empty()) return;  // failed already
    test::TempDir dir;
    const std::string wrapper = test::sourcePath("scripts/clasp-maxsat");
    for (const char* example : {"examples/agents.txt", "examples/meeting.txt", "examples/survey.txt"})
        for (const char* distance : {"hamming", "drastic"})
            for (const char* aggregator : {"sum", "leximin", "leximax"}) {
                SCOPED_TRACE(std::string(example) + " " + distance + " " + aggregator);
                std::string results[2];
                int i = 0;
                for (const std::string& solver : {wrapper, clasp}) {
                    const std::string out = dir.file("out" + std::to_string(i));
                    test::RunResult r = test::runVantrel(
                        {test::sourcePath(example), out, "-d", distance, "-a", aggregator, "-path", solver});
                    ASSERT_EQ(r.status, 0) << r.out << r.err;
                    results[i++] = outcome(r, out + ".cnf");
                }
                EXPECT_EQ(results[0], results[1]);
                EXPECT_EQ(results[0].rfind("c ", 0), 0u);  // some optimum was printed
            }
}

}  // namespace
