// The projected enumeration and the least value of a bit vector, on random
// CNFs against brute force: every assignment of all the variables is tried,
// the projections of the models on 1..N are the expected listing, and the
// least value of a bit vector over the models of one projection is the
// expected least value.  The CNFs are dense enough that most branches of
// the search are refused, so the levels kept after a refusal, and those kept
// from one least value to the next, are used on every instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "core/answering/ProjectedSearch.h"
#include "tests/Oracle.h"
#include "tests/Support.h"

using namespace Minisat;

namespace {

struct RandomCnf {
    int V = 0;  // variables 1..V
    int N = 0;  // projected on 1..N
    test::Clauses clauses;
    std::vector<int> bits;  // a bit vector over literals of N+1..V, bit 0 first

    std::string text() const {
        std::string s = "p cnf " + std::to_string(V) + " " + std::to_string(clauses.size()) + "\n";
        for (const std::vector<int>& c : clauses) {
            for (int l : c) s += std::to_string(l) + " ";
            s += "0\n";
        }
        return s;
    }
    long long valueIn(unsigned m) const {
        long long v = 0;
        for (size_t j = 0; j < bits.size(); ++j) {
            unsigned varBit = 1u << ((bits[j] < 0 ? -bits[j] : bits[j]) - 1);
            bool literalHolds = ((m & varBit) != 0) == (bits[j] > 0);
            if (literalHolds) v |= 1LL << j;
        }
        return v;
    }
};

RandomCnf randomCnf(std::mt19937& rng) {
    RandomCnf t;
    t.V = 8 + (int)(rng() % 7);
    t.N = 3 + (int)(rng() % 5);
    int nbClauses = t.V + (int)(rng() % (3 * t.V));
    for (int c = 0; c < nbClauses; ++c) {
        std::vector<int> cl;
        for (int l = 0, len = 2 + (int)(rng() % 2); l < len; ++l) {
            int v = 1 + (int)(rng() % (unsigned)t.V);
            cl.push_back(rng() % 2 ? v : -v);
        }
        t.clauses.push_back(cl);
    }
    // Every variable mentioned, so that none is false for not being read.
    for (int v = 1; v <= t.V; ++v) t.clauses.push_back({v, -v});
    for (int j = 0, w = 1 + (int)(rng() % 4); j < w && t.N + 1 + j <= t.V; ++j) {
        int v = t.N + 1 + (int)(rng() % (unsigned)(t.V - t.N));
        t.bits.push_back(rng() % 2 ? v : -v);
    }
    return t;
}

TEST(ProjectedSearch, ListingAndLeastValuesMatchBruteForce) {
    std::mt19937 rng(4242);
    test::TempDir dir;
    int withModels = 0;
    for (int round = 0; round < 150; ++round) {
        RandomCnf t = randomCnf(rng);
        std::string bitsText;
        for (int b : t.bits) bitsText += " " + std::to_string(b);
        SCOPED_TRACE("round " + std::to_string(round) + ", N " + std::to_string(t.N) + ", bits" + bitsText + ":\n" +
                     t.text());
        // Projection -> least value of the bit vector among its extensions.
        std::map<unsigned, long long> expected;
        for (unsigned m = 0; m < (1u << t.V); ++m) {
            if (!test::satisfies(t.clauses, m)) continue;
            unsigned x = m & ((1u << t.N) - 1);
            auto it = expected.find(x);
            long long v = t.valueIn(m);
            if (it == expected.end() || v < it->second) expected[x] = v;
        }
        withModels += !expected.empty();
        std::string file = dir.file("f.cnf");
        test::writeFile(file, t.text());

        ProjectedModels search(file, t.N);
        LeastValue least(file, t.N);
        std::map<unsigned, long long> got;
        while (search.next()) {
            const vec<lbool>& model = search.model();
            unsigned x = 0;
            for (int v = 0; v < t.N; ++v)
                if (model[v] == l_True) x |= 1u << v;
            EXPECT_EQ(got.count(x), 0u) << "listed twice: " << x;
            got[x] = least.of(search.inputs(), model, t.bits);
        }
        EXPECT_EQ(got, expected);
    }
    EXPECT_GT(withModels, 50);  // the rounds are not all without model
}

}  // namespace
