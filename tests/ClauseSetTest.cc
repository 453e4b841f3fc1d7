// The flat clause store: order, selectors, incremental clauses, growth far
// beyond the first mapping, and moves.
#include <gtest/gtest.h>

#include "utils/ClauseSet.h"

using namespace Minisat;

namespace {

std::vector<std::vector<int>> contents(const ClauseSet& cls) {
    std::vector<std::vector<int>> out;
    for (ClauseSet::Clause c : cls) out.emplace_back(c.begin(), c.end());
    return out;
}

TEST(ClauseSet, KeepsOrderSelectorsAndEmptyClauses) {
    ClauseSet cls;
    EXPECT_TRUE(contents(cls).empty());
    cls.add(0, {1, -2});
    cls.add(5, {3});
    cls.add(0, std::vector<int>{});
    cls.open();
    cls.push(-4);
    cls.push(6);
    cls.close();
    cls.add(-7, std::vector<int>{});
    EXPECT_EQ(contents(cls), (std::vector<std::vector<int>>{{1, -2}, {5, 3}, {}, {-4, 6}, {-7}}));
    EXPECT_EQ(cls.size(), 5u);
    EXPECT_EQ(cls.nbLiterals(), 7u);
}

TEST(ClauseSet, GrowsAcrossManyRemappingsAndMoves) {
    ClauseSet cls;
    const int n = 3000000;
    for (int i = 1; i <= n; ++i) cls.add(0, {i, -i, i + 1});
    ClauseSet moved(std::move(cls));
    EXPECT_EQ(moved.size(), (size_t)n);
    int i = 1;
    bool ok = true;
    for (ClauseSet::Clause c : moved) {
        ok = ok && c.size() == 3 && c[0] == i && c[1] == -i && c[2] == i + 1;
        ++i;
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(i, n + 1);
    EXPECT_LE(moved.bytes(), (size_t)n * 16 * 2);
}

}  // namespace
