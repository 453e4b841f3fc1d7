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

// Lengths from 255 on take the long form; both forms mix in one store, and
// iteration from a mark visits exactly what was appended after it.
TEST(ClauseSet, LongClausesAndMarks) {
    ClauseSet cls;
    std::vector<std::vector<int>> want;
    ClauseSet::Mark middle;
    for (int len : {254, 255, 0, 256, 3, 100000, 1, 70000}) {
        if (len == 3) middle = cls.mark();
        std::vector<int> c;
        for (int i = 1; i <= len; ++i) c.push_back(i % 2 ? i : -i);
        if (len % 2) {
            cls.open();
            for (int l : c) cls.push(l);
            cls.close();
        } else {
            cls.add(0, c);
        }
        want.push_back(c);
    }
    EXPECT_EQ(contents(cls), want);
    EXPECT_EQ(cls.size(), want.size());
    std::vector<std::vector<int>> tail;
    for (auto it = cls.from(middle); it != cls.end(); ++it) tail.emplace_back((*it).begin(), (*it).end());
    EXPECT_EQ(tail, std::vector<std::vector<int>>(want.begin() + 4, want.end()));
    EXPECT_TRUE(cls.from(cls.mark()) == cls.end());
}

// Many small stores at once (one per source of an instance), released in
// any order, each keeping its own clauses.
TEST(ClauseSet, ManySmallStoresKeepTheirClauses) {
    std::vector<ClauseSet> stores(2000);
    for (int round = 0; round < 40; ++round)
        for (size_t k = 0; k < stores.size(); ++k) stores[k].add(0, {(int)k + 1, -round - 1});
    for (size_t k = 0; k < stores.size(); k += 3) stores[k] = ClauseSet();  // released
    bool ok = true;
    for (size_t k = 0; k < stores.size(); ++k) {
        int round = 0;
        for (ClauseSet::Clause c : stores[k]) ok = ok && c.size() == 2 && c[0] == (int)k + 1 && c[1] == -++round;
        ok = ok && round == (k % 3 == 0 ? 0 : 40);
    }
    EXPECT_TRUE(ok);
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
