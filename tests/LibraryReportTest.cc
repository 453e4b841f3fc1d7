// The library's report is the call's own: merges run at once in threads of
// one process give each the document it gives alone, a failing call beside
// succeeding ones included.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/Support.h"
#include "vantrel/vantrel.h"

namespace {

using nlohmann::json;

// One call: an input, its options; its outcome is the report's text, taken
// from the result or from the error.
struct Call {
    std::string input;
    vantrel::Options options;
};

std::string reportOf(const Call& c) {
    try {
        return vantrel::merge(c.input, c.options).report;
    } catch (const vantrel::Error& e) {
        return e.report();
    }
}

// The document with its wall times set to 0: the only fields that differ
// between two runs of one instance.
json withoutTimes(const std::string& text) {
    json j = json::parse(text);
    for (const char* list : {"stages", "solver_runs"})
        for (json& entry : j[list]) entry["seconds"] = 0;
    if (j.contains("listing_seconds")) j["listing_seconds"] = 0;
    return j;
}

TEST(LibraryReport, ConcurrentMergesEachKeepTheirOwn) {
    test::TempDir dir;
    auto call = [&](const std::string& input, const std::string& aggregation, const std::string& out,
                    const std::string& solver) {
        Call c;
        c.input = input;
        c.options.aggregation = aggregation;
        c.options.solver = solver;
        c.options.output = dir.file(out);
        return c;
    };
    const std::vector<Call> calls = {
        call(test::sourcePath("examples/agents.txt"), "leximin", "a", test::exactMaxSat()),
        call(test::sourcePath("examples/council.profile"), "psum", "b", test::exactMaxSat()),
        call(test::sourcePath("examples/weighted.profile"), "max", "c", test::exactMaxSat()),
        // A solver run that fails: status 2, its run and the files reached.
        call(test::sourcePath("examples/agents.txt"), "sum", "d", "/bin/false"),
    };
    std::vector<json> alone;
    for (const Call& c : calls) alone.push_back(withoutTimes(reportOf(c)));
    ASSERT_EQ(alone[0]["status"], 0) << alone[0].dump();
    ASSERT_EQ(alone[1]["status"], 0) << alone[1].dump();
    ASSERT_EQ(alone[2]["status"], 0) << alone[2].dump();
    ASSERT_EQ(alone[3]["status"], 2) << alone[3].dump();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> texts(calls.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < calls.size(); ++i) threads.emplace_back([&, i] { texts[i] = reportOf(calls[i]); });
        for (std::thread& t : threads) t.join();
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(withoutTimes(texts[i]), alone[i]) << "call " << i << ", round " << round;
    }
}

}  // namespace
