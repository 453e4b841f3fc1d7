// The exact MaxSAT solver of the tests (utils/MaxSat.h, the program
// exact-maxsat): the end-to-end suites trust its optima, so they are checked
// here against enumeration on random small problems, with non-unit and
// empty soft clauses too, and the program against the solver protocol.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/Oracle.h"
#include "tests/Support.h"
#include "utils/MaxSat.h"

namespace {

// The least cost over all assignments of 1..w.nbVar, -1 without a model of
// the hard clauses.
Minisat::Weight bruteForce(const Minisat::Wcnf& w) {
    Minisat::Weight best = -1;
    for (unsigned m = 0; m < (1u << w.nbVar); ++m) {
        Minisat::Weight cost = 0;
        bool model = true;
        for (size_t i = 0; i < w.clauses.size() && model; ++i) {
            bool sat = test::satisfies({w.clauses[i]}, m);
            if (w.hard(i))
                model = sat;
            else if (!sat)
                cost += w.weights[i];
        }
        if (model && (best < 0 || cost < best)) best = cost;
    }
    return best;
}

std::string text(const Minisat::Wcnf& w) {
    std::ostringstream out;
    out << "c a comment line\np wcnf " << w.nbVar << ' ' << w.clauses.size() << ' ' << w.top << '\n';
    for (size_t i = 0; i < w.clauses.size(); ++i) {
        out << w.weights[i];
        for (int l : w.clauses[i]) out << ' ' << l;
        out << " 0\n";
    }
    return out.str();
}

Minisat::Wcnf randomWcnf(std::mt19937& rng) {
    Minisat::Wcnf w;
    w.nbVar = 1 + (int)(rng() % 7);
    w.top = 1000;
    for (int c = (int)(rng() % 12); c > 0; --c) {
        std::vector<int> clause;
        for (int len = (int)(rng() % 4); len > 0; --len) {
            int v = 1 + (int)(rng() % w.nbVar);
            clause.push_back(rng() % 2 ? v : -v);
        }
        w.clauses.push_back(clause);
        w.weights.push_back(rng() % 3 == 0 ? w.top : 1 + (Minisat::Weight)(rng() % 9));
    }
    w.nbClauses = (long long)w.clauses.size();
    return w;
}

TEST(ExactMaxSat, OptimumOfEnumeration) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        Minisat::Wcnf w = randomWcnf(rng);
        SCOPED_TRACE(text(w));
        Minisat::Wcnf read;
        std::string error;
        std::istringstream in(text(w));
        ASSERT_TRUE(Minisat::readWcnf(in, read, error)) << error;
        EXPECT_EQ(read.clauses, w.clauses);
        EXPECT_EQ(read.weights, w.weights);
        EXPECT_EQ(Minisat::exactOptimum(read), bruteForce(w));
    }
}

TEST(ExactMaxSat, ProgramSpeaksTheSolverProtocol) {
    test::TempDir dir;
    struct Row {
        std::string name, wcnf;
        int status;
        std::string lastLines;
    };
    const Row rows[] = {
        // Exactly one of 1 and 2; soft 1 (weight 3), 2 (weight 5): 2 true costs 3.
        {"optimum", "p wcnf 2 4 9\n9 1 2 0\n9 -1 -2 0\n3 1 0\n5 2 0\n", 30, "o 3\ns OPTIMUM FOUND\n"},
        {"no soft clause", "p wcnf 1 1 2\n2 1 0\n", 30, "o 0\ns OPTIMUM FOUND\n"},
        {"unsatisfiable", "p wcnf 1 3 2\n2 1 0\n2 -1 0\n1 1 0\n", 20, "s UNSATISFIABLE\n"},
        {"not wcnf", "p cnf 1 1\n1 0\n", 1, "s UNKNOWN\n"},
        {"clause cut short", "p wcnf 2 1 3\n3 1 2\n", 1, "s UNKNOWN\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::writeFile(dir.file("pb.wcnf"), row.wcnf);
        test::RunResult r = test::run({test::exactMaxSat(), dir.file("pb.wcnf")});
        EXPECT_EQ(r.status, row.status) << r.err;
        ASSERT_GE(r.out.size(), row.lastLines.size());
        EXPECT_EQ(r.out.substr(r.out.size() - row.lastLines.size()), row.lastLines);
        EXPECT_EQ(r.err.empty(), row.status != 1) << r.err;
    }
}

}  // namespace
