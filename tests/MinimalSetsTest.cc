// The minimal-set enumerator against the definition: on random small CNFs,
// the ⊆-minimal sets of true indicators over all models, found by trying
// every assignment, are exactly the sets it returns, each once, each with a
// model that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "core/solving/MinimalSets.h"
#include "utils/Fatal.h"

using namespace Minisat;

namespace {

using Sets = std::set<std::vector<int>>;

bool holds(int lit, unsigned assignment) {
    const bool v = (assignment >> (std::abs(lit) - 1)) & 1;
    return lit > 0 ? v : !v;
}

// The minimal true sets by brute force over the 2^n assignments.
Sets minimalByDefinition(const std::vector<std::vector<int>>& cnf, int n, const std::vector<int>& indicators) {
    Sets all;
    for (unsigned a = 0; a < (1u << n); a++) {
        bool model = true;
        for (const auto& c : cnf) model = model && std::any_of(c.begin(), c.end(), [&](int l) { return holds(l, a); });
        if (!model) continue;
        std::vector<int> set;
        for (int i = 0; i < (int)indicators.size(); i++)
            if (holds(indicators[(size_t)i], a)) set.push_back(i);
        all.insert(set);
    }
    Sets minimal;
    for (const auto& s : all) {
        bool least = true;
        for (const auto& t : all)
            if (t != s && std::includes(s.begin(), s.end(), t.begin(), t.end())) least = false;
        if (least) minimal.insert(s);
    }
    return minimal;
}

TEST(MinimalSets, RandomCnfsGiveTheMinimalSetsOfTheDefinitionEachOnce) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; round++) {
        const int n = 2 + (int)(rng() % 7);
        std::vector<std::vector<int>> cnf((size_t)(rng() % (2 * n)));
        ClauseSet clauses;
        for (auto& c : cnf) {
            const int len = 1 + (int)(rng() % 3);
            for (int j = 0; j < len; j++) c.push_back((int)(rng() % n + 1) * (rng() % 2 ? 1 : -1));
            clauses.add(0, c);
        }
        std::vector<int> indicators;
        for (int v = 1; v <= n; v++)
            if (rng() % 3 != 0) indicators.push_back(rng() % 4 == 0 ? -v : v);
        const Sets expected = minimalByDefinition(cnf, n, indicators);

        MinimalSets search(clauses, n, indicators);
        Sets found;
        std::vector<int> set;
        while (search.next(set)) {
            EXPECT_TRUE(found.insert(set).second) << "round " << round << ": a set came twice";
            // The model kept shows the set.
            unsigned a = 0;
            for (int v = 1; v <= n; v++)
                if (search.value(v)) a |= 1u << (v - 1);
            for (const auto& c : cnf)
                EXPECT_TRUE(std::any_of(c.begin(), c.end(), [&](int l) { return holds(l, a); })) << round;
            std::vector<int> shown;
            for (int i = 0; i < (int)indicators.size(); i++)
                if (holds(indicators[(size_t)i], a)) shown.push_back(i);
            EXPECT_EQ(shown, set) << "round " << round;
        }
        EXPECT_EQ(found, expected) << "round " << round;
        EXPECT_EQ(search.found(), (long long)expected.size());
        EXPECT_FALSE(search.next(set));
    }
}

TEST(MinimalSets, ClausesAddedBetweenCallsNarrowTheLaterSets) {
    // x1 | x2 | x3: the minimal sets are the three singletons; once x1 is
    // ruled out, the later ones come from x2 and x3 only.
    ClauseSet clauses;
    clauses.add(0, {1, 2, 3});
    MinimalSets search(clauses, 3, {1, 2, 3});
    search.addClause({-1});
    std::vector<int> set;
    Sets found;
    while (search.next(set)) found.insert(set);
    EXPECT_EQ(found, (Sets{{1}, {2}}));
}

TEST(MinimalSets, AnUnsatisfiableCnfHasNoSetAndTheEmptySetIsTheOnlyOneWhenItIsThere) {
    ClauseSet none;
    none.add(0, {1});
    none.add(0, {-1});
    MinimalSets empty(none, 1, {1});
    std::vector<int> set;
    EXPECT_FALSE(empty.next(set));

    ClauseSet free;
    MinimalSets all(free, 2, {1, 2});
    ASSERT_TRUE(all.next(set));
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(all.next(set));
}

TEST(MinimalSets, ThePassedLimitEndsWithItsLineAndStatus) {
    EXPECT_EXIT(enumerationLimitPassed(100000, "minimal differences"), testing::ExitedWithCode(3),
                "c More than 100000 minimal differences to enumerate \\(-enumeration-limit raises the limit\\)");
}

}  // namespace
