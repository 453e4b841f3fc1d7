// The merged base as the projection of a CNF on its atoms: the implication
// of a condition by the projection (ProjectedBase) and the formula of
// prime implicants (BaseFormula), on random CNFs with auxiliary variables
// against brute force (every assignment of every variable tried, the
// projections of the models collected); the formula's text; -formula on the
// command line and in the report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "core/answering/BaseFormula.h"
#include "core/answering/ProjectedBase.h"
#include "tests/Oracle.h"
#include "tests/Support.h"

using namespace Minisat;
using nlohmann::json;

namespace {

// A CNF over atoms 1..A and auxiliaries A+1..A+X, its projection on the atoms
// by brute force (bit v-1 for atom v).
struct ProjectedCnf {
    int A = 0, X = 0;
    test::Clauses clauses;
    std::set<unsigned> projection;

    std::string text() const {
        std::string s = "p cnf " + std::to_string(A + X) + " " + std::to_string(clauses.size()) + "\n";
        for (const std::vector<int>& c : clauses) {
            for (int l : c) s += std::to_string(l) + " ";
            s += "0\n";
        }
        return s;
    }
};

test::Clauses randomClauses(std::mt19937& rng, int vars, int count) {
    test::Clauses cls;
    for (int i = 0; i < count; ++i) {
        std::vector<int> c;
        for (int w = 1 + (int)(rng() % 3); w > 0; --w) {
            const int v = 1 + (int)(rng() % (unsigned)vars);
            c.push_back(rng() % 2 ? v : -v);
        }
        cls.push_back(c);
    }
    return cls;
}

// The atom parts of the models of `cls` over variables 1..A+X.
std::set<unsigned> projectionOf(const test::Clauses& cls, int A, int X) {
    std::set<unsigned> p;
    for (unsigned m = 0; m < (1u << (A + X)); ++m)
        if (test::satisfies(cls, m)) p.insert(m & ((1u << A) - 1));
    return p;
}

ProjectedCnf randomCnf(std::mt19937& rng) {
    ProjectedCnf f;
    f.A = (int)(rng() % 6);
    f.X = (int)(rng() % 5);
    if (f.A + f.X == 0) f.A = 1;
    f.clauses = randomClauses(rng, f.A + f.X, (int)(rng() % 12));
    f.projection = projectionOf(f.clauses, f.A, f.X);
    return f;
}

bool termHolds(const std::vector<int>& term, unsigned m) {
    for (int l : term)
        if (((m >> (std::abs(l) - 1)) & 1u) != (l > 0 ? 1u : 0u)) return false;
    return true;
}

// Every interpretation of the term's atoms is in the projection.
bool termImplies(const std::vector<int>& term, int A, const std::set<unsigned>& projection) {
    for (unsigned m = 0; m < (1u << A); ++m)
        if (termHolds(term, m) && !projection.count(m)) return false;
    return true;
}

unsigned maskOf(const Interpretation& i) {
    unsigned m = 0;
    for (size_t v = 0; v < i.size(); ++v)
        if (i[v]) m |= 1u << v;
    return m;
}

}  // namespace

// Terms and conditions with auxiliaries of their own, asked one after the
// other of the same ProjectedBase: the regions that earlier models covered
// stay valid, an earlier condition no longer holds.  A "no" comes with a
// counter-model that satisfies the condition and lies outside the projection.
TEST(ProjectedBase, ImplicationMatchesBruteForce) {
    std::mt19937 rng(7);
    test::TempDir dir;
    int yes = 0, no = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const ProjectedCnf f = randomCnf(rng);
        test::writeFile(dir.file("r.cnf"), f.text());
        ProjectedBase base(dir.file("r.cnf"), f.A);
        for (int q = 0; q < 8; ++q) {
            Interpretation counter;
            if (q % 2 == 0) {
                std::vector<int> term;
                for (int v = 1; v <= f.A; ++v)
                    if (rng() % 2) term.push_back(rng() % 2 ? v : -v);
                const bool expected = termImplies(term, f.A, f.projection);
                ASSERT_EQ(base.covers(term, &counter), expected) << f.text();
                if (!expected) {
                    EXPECT_TRUE(termHolds(term, maskOf(counter)) && !f.projection.count(maskOf(counter)));
                }
                (expected ? yes : no)++;
                continue;
            }
            // A condition over the atoms and two auxiliaries of its own.
            const test::Clauses cond = randomClauses(rng, f.A + 2, 1 + (int)(rng() % 4));
            const std::set<unsigned> condModels = projectionOf(cond, f.A, 2);
            bool expected = true;
            for (unsigned m : condModels) expected = expected && f.projection.count(m);
            ASSERT_EQ(base.covers(cond, &counter), expected) << f.text();
            if (!expected) {
                EXPECT_TRUE(condModels.count(maskOf(counter)) && !f.projection.count(maskOf(counter)));
            }
            (expected ? yes : no)++;
        }
    }
    EXPECT_GT(yes, 300);
    EXPECT_GT(no, 300);
}

// The formula's models over the atoms are the projection; each term is a
// prime implicant (dropping any literal lets in an interpretation outside
// it) that the other terms do not cover; "false" and "true" are the empty
// and the full projection.
TEST(BaseFormula, PrimeImplicantsCoverExactlyTheProjection) {
    std::mt19937 rng(11);
    test::TempDir dir;
    QuestionScope scope;
    int several = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const ProjectedCnf f = randomCnf(rng);
        test::writeFile(dir.file("r.cnf"), f.text());
        ProjectedBase base(dir.file("r.cnf"), f.A);
        const BaseFormula formula = baseFormula(base);
        ASSERT_TRUE(formula.complete);
        std::set<unsigned> models;
        for (unsigned m = 0; m < (1u << f.A); ++m)
            for (const std::vector<int>& t : formula.terms)
                if (termHolds(t, m)) models.insert(m);
        ASSERT_EQ(models, f.projection) << f.text();
        for (size_t i = 0; i < formula.terms.size(); ++i) {
            const std::vector<int>& t = formula.terms[i];
            for (size_t j = 0; j < t.size(); ++j) {
                std::vector<int> wider = t;
                wider.erase(wider.begin() + (long)j);
                EXPECT_FALSE(termImplies(wider, f.A, f.projection)) << "not prime: " << f.text();
            }
            bool own = false;  // a model of t that no other term has
            for (unsigned m = 0; m < (1u << f.A) && !own; ++m) {
                if (!termHolds(t, m)) continue;
                own = true;
                for (size_t k = 0; k < formula.terms.size(); ++k)
                    own = own && (k == i || !termHolds(formula.terms[k], m));
            }
            EXPECT_TRUE(own) << "a term the others cover: " << f.text();
        }
        scope.atoms = f.A;
        const std::string text = formulaText(formula.terms, scope);
        EXPECT_EQ(text == "false", f.projection.empty());
        EXPECT_EQ(text == "true", f.projection.size() == (1u << f.A));
        several += formula.terms.size() > 1;
    }
    EXPECT_GT(several, 30);
}

// Parity of three atoms has four prime implicants and no shorter cover: a
// limit of three leaves the formula incomplete.
TEST(BaseFormula, PastTheLimitIncomplete) {
    test::TempDir dir;
    test::writeFile(dir.file("r.cnf"), "p cnf 3 4\n1 2 3 0\n1 -2 -3 0\n-1 2 -3 0\n-1 -2 3 0\n");
    ProjectedBase base(dir.file("r.cnf"), 3);
    EXPECT_FALSE(baseFormula(base, 3).complete);
    const BaseFormula all = baseFormula(base, 4);
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.terms.size(), 4u);
}

TEST(BaseFormula, TextByNamesAndNumbers) {
    QuestionScope scope;
    scope.atoms = 3;
    scope.atomNames = {"", "pool", "", "parking"};
    struct Row {
        std::vector<std::vector<int>> terms;
        std::string text;
    };
    const Row rows[] = {
        {{}, "false"},
        {{{}}, "true"},
        {{{-1}}, "!pool"},
        {{{1, -2}}, "pool & !2"},
        {{{3}, {1, -2}}, "parking | (pool & !2)"},
    };
    for (const Row& row : rows) EXPECT_EQ(formulaText(row.terms, scope), row.text);
}

// -formula 1 after the listing and the other answers, in the report too;
// without a solver it says so; the council under max needs three terms.
TEST(BaseFormula, CommandLineLineAndReport) {
    test::TempDir dir;
    const std::string council = test::sourcePath("examples/council.profile");
    test::RunResult r = test::runVantrel({council, "out", "-d", "hamming", "-a", "max", "-solver", "builtin", "-models",
                                          "0", "-entails", "tennis | parking", "-formula", "1", "-report", "r.json"},
                                         dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line =
        "c Merged base as a formula: (!pool & parking) | (tennis & !parking) | (!tennis & parking)\n";
    ASSERT_GE(r.out.size(), line.size());
    EXPECT_EQ(r.out.substr(r.out.size() - line.size()), line) << "the last line";
    EXPECT_LT(r.out.find("c Entails"), r.out.find("c Merged base as a formula"));
    json report = json::parse(test::readFile(dir.file("r.json")));
    EXPECT_EQ(report["options"]["formula"], true);
    EXPECT_EQ(report["formula"], json({{"text", "(!pool & parking) | (tennis & !parking) | (!tennis & parking)"},
                                       {"terms", 3},
                                       {"complete", true}}));

    r = test::runVantrel({council, "out", "-d", "hamming", "-a", "sum", "-formula", "1", "-report", "r.json"},
                         dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("c Merged base as a formula: unknown, no merged base without -path\n"), std::string::npos);
    report = json::parse(test::readFile(dir.file("r.json")));
    EXPECT_TRUE(report["formula"]["text"].is_null());

    r = test::runVantrel({council, "out", "-d", "hamming", "-a", "sum", "-formula", "yes"}, dir.path());
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "c The value of -formula must be 1 or 0: yes\nc see vantrel --help\n");
}
