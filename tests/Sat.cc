/*
 * Feeds clauses of signed, 1-based integers to one MiniSat solver and reads models back. Added
 * clauses stay for later solves, while assumptions hold for one call. projectedModels loads a CNF
 * file, then repeats solve, value and add until its blocking clauses leave no model.
 */
#include "tests/Sat.h"

#include <minisat/core/Solver.h>

#include <fstream>
#include <sstream>

namespace test {

struct Sat::Impl {
    Minisat::Solver solver;
    Minisat::Lit lit(int l) {
        // Literal -3 becomes variable 2, negated. MiniSat needs variables created before use, so
        // the loop makes those up to v; l must not be 0.
        int v = (l < 0 ? -l : l) - 1;
        while (v >= solver.nVars()) solver.newVar();
        return Minisat::mkLit(v, l < 0);
    }
};

Sat::Sat() : impl(new Impl) {}
Sat::~Sat() = default;

void Sat::add(const std::vector<int>& clause) {
    Minisat::vec<Minisat::Lit> c;
    for (int l : clause) c.push(impl->lit(l));
    impl->solver.addClause(c);
}

void Sat::add(const Minisat::ClauseSet& clauses) {
    for (Minisat::ClauseSet::Clause c : clauses) add(std::vector<int>(c.begin(), c.end()));
}

bool Sat::solve(const std::vector<int>& assumptions) {
    Minisat::vec<Minisat::Lit> a;
    for (int l : assumptions) a.push(impl->lit(l));
    return impl->solver.solve(a);
}

bool Sat::value(int var) const {
    using Minisat::lbool;  // l_True is a macro naming lbool unqualified
    // Variables beyond the model, or all after an unsatisfiable solve, read as false.
    return var - 1 < impl->solver.model.size() && impl->solver.model[var - 1] == l_True;
}

std::vector<std::vector<int>> readCnf(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::vector<int>> cls;
    std::string line;
    std::vector<int> cur;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == 'c' || line[0] == 'p') continue;
        std::istringstream ss(line);
        for (int l; ss >> l;) {
            // Only 0 ends a clause, so cur outlives the line and clauses may span several.
            if (l == 0) {
                cls.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(l);
            }
        }
    }
    return cls;
}

std::set<unsigned> projectedModels(const std::string& cnfPath, int N) {
    Sat sat;
    for (const std::vector<int>& c : readCnf(cnfPath)) sat.add(c);
    std::set<unsigned> models;
    while (sat.solve()) {
        unsigned m = 0;
        std::vector<int> block;
        for (int v = 1; v <= N; ++v) {
            bool val = sat.value(v);
            if (val) m |= 1u << (v - 1);
            // For N = 2, model 1, -2 gives m = 1 and blocks with -1, 2, ruling out every model
            // sharing that projection.
            block.push_back(val ? -v : v);
        }
        models.insert(m);
        if (N == 0) break;
        sat.add(block);
    }
    return models;
}

}  // namespace test
