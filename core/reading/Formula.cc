// Formulas as clauses.  Three passes, each one walk of the node vector (or an
// explicit stack), never a recursion over the tree:
//   fold        the constants folded away (true and false are left only as
//               a whole formula);
//   structure   the conjuncts of the root and the disjuncts of each conjunct,
//               a negation flipping the polarity it is read under
//               (!(a | b) is a conjunction, a & b -> c a disjunction);
//   definitions one auxiliary per binary node under a disjunct that is no
//               literal, defined by an equivalence, so the atoms fix it.
#include "core/reading/Formula.h"

#include <algorithm>

#include "utils/Cardinality.h"

namespace Minisat {

// ---------------------------------------------------------------------------
// Building, names

namespace {

// Appends the nodes of `src` to `dst` (indexes shifted); returns the root.
int appendNodes(Formula& dst, const Formula& src) {
    int shift = (int)dst.nodes.size();
    for (FormulaNode n : src.nodes) {
        if (n.left >= 0) n.left += shift;
        if (n.right >= 0) n.right += shift;
        dst.nodes.push_back(n);
    }
    return dst.root();
}

}  // namespace

Formula negation(const Formula& f) {
    Formula g;
    g.addNot(appendNodes(g, f));
    return g;
}

Formula combine(FormulaOp op, const Formula& left, const Formula& right) {
    Formula g;
    int l = appendNodes(g, left);
    int r = appendNodes(g, right);
    g.addBinary(op, l, r);
    return g;
}

int largestAtom(const Formula& f) {
    int largest = 0;
    for (const FormulaNode& n : f.nodes)
        if (n.op == FormulaOp::Atom) largest = std::max(largest, n.var);
    return largest;
}

int AtomNames::find(std::string_view name) const {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? 0 : it->second;
}

int AtomNames::add(const std::string& name) {
    int var = (int)byVar.size();
    set(var, name);
    return var;
}

void AtomNames::set(int var, const std::string& name) {
    if ((int)byVar.size() <= var) byVar.resize((size_t)var + 1);
    auto it = byName.find(name);
    if (it != byName.end()) byVar[(size_t)it->second].clear();
    if (!byVar[(size_t)var].empty()) byName.erase(byVar[(size_t)var]);
    byVar[(size_t)var] = name;
    byName[name] = var;
}

const std::string& AtomNames::name(int var) const {
    static const std::string none;
    return var >= 1 && var < (int)byVar.size() ? byVar[(size_t)var] : none;
}

bool evaluate(const Formula& f, const std::vector<bool>& truth) {
    return evaluate(f, [&](int v) { return truth[(size_t)v]; });
}

// ---------------------------------------------------------------------------
// Constants folded

namespace {

constexpr int isTrue = -2, isFalse = -3;

// `f` without constants, or the single node True or False.  Nodes that a
// constant absorbed stay in the vector, unused, so the root is `root`, not
// always the last node: only walks from it read the result.
struct Folded {
    Formula g;
    int root;
};

Folded fold(const Formula& f) {
    Formula g;
    std::vector<int> to(f.nodes.size());
    auto constant = [](bool v) { return v ? isTrue : isFalse; };
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const FormulaNode& n = f.nodes[i];
        int l = n.left >= 0 ? to[(size_t)n.left] : 0, r = n.right >= 0 ? to[(size_t)n.right] : 0;
        bool lc = l < 0, rc = r < 0;
        bool lv = l == isTrue, rv = r == isTrue;
        int& out = to[i];
        switch (n.op) {
            case FormulaOp::True:
                out = isTrue;
                break;
            case FormulaOp::False:
                out = isFalse;
                break;
            case FormulaOp::Atom:
                out = g.addAtom(n.var);
                break;
            case FormulaOp::Not:
                out = lc ? constant(!lv) : g.addNot(l);
                break;
            case FormulaOp::And:
                out = (lc && !lv) || (rc && !rv) ? isFalse : lc ? r : rc ? l : g.addBinary(n.op, l, r);
                break;
            case FormulaOp::Or:
                out = (lc && lv) || (rc && rv) ? isTrue : lc ? r : rc ? l : g.addBinary(n.op, l, r);
                break;
            case FormulaOp::Implies:
                out = (lc && !lv) || (rc && rv) ? isTrue : lc ? r : rc ? g.addNot(l) : g.addBinary(n.op, l, r);
                break;
            case FormulaOp::Iff:
                if (lc && rc)
                    out = constant(lv == rv);
                else if (lc)
                    out = lv ? r : g.addNot(r);
                else if (rc)
                    out = rv ? l : g.addNot(l);
                else
                    out = g.addBinary(n.op, l, r);
                break;
        }
    }
    if (to.back() >= 0) return {std::move(g), to.back()};
    g.nodes.clear();
    int root = g.addConstant(to.back() == isTrue);
    return {std::move(g), root};
}

// A node read under a polarity: `positive` false reads it negated.
struct Polar {
    int node;
    bool positive;
};

// The conjuncts of `g`'s root, left to right: & read positively, | read
// negatively, -> read negatively (l & !r), ! flipping.
std::vector<Polar> conjuncts(const Formula& g, int root) {
    std::vector<Polar> out, stack{{root, true}};
    while (!stack.empty()) {
        Polar p = stack.back();
        stack.pop_back();
        const FormulaNode& n = g.nodes[(size_t)p.node];
        if (n.op == FormulaOp::Not) {
            stack.push_back({n.left, !p.positive});
        } else if ((n.op == FormulaOp::And && p.positive) || (n.op == FormulaOp::Or && !p.positive)) {
            stack.push_back({n.right, p.positive});
            stack.push_back({n.left, p.positive});
        } else if (n.op == FormulaOp::Implies && !p.positive) {
            stack.push_back({n.right, false});
            stack.push_back({n.left, true});
        } else {
            out.push_back(p);
        }
    }
    return out;
}

// The disjuncts of a conjunct, left to right: | read positively, & read
// negatively, -> read positively (!l | r), ! flipping.  Each is an atom or
// a binary node that is no disjunction under its polarity.
std::vector<Polar> disjuncts(const Formula& g, Polar top) {
    std::vector<Polar> out, stack{top};
    while (!stack.empty()) {
        Polar p = stack.back();
        stack.pop_back();
        const FormulaNode& n = g.nodes[(size_t)p.node];
        if (n.op == FormulaOp::Not) {
            stack.push_back({n.left, !p.positive});
        } else if ((n.op == FormulaOp::Or && p.positive) || (n.op == FormulaOp::And && !p.positive)) {
            stack.push_back({n.right, p.positive});
            stack.push_back({n.left, p.positive});
        } else if (n.op == FormulaOp::Implies && p.positive) {
            stack.push_back({n.right, true});
            stack.push_back({n.left, false});
        } else {
            out.push_back(p);
        }
    }
    return out;
}

// Equivalences for the binary nodes under each node of `roots` (negations
// cost nothing), auxiliaries in node order; fills `lit` for those nodes.
void define(const Formula& g, const std::vector<int>& roots, std::vector<int>& lit, ClauseSet& out, int& nextVar,
            ClauseSet* copy) {
    std::vector<int> under;
    std::vector<int> stack;
    stack.insert(stack.end(), roots.begin(), roots.end());
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        under.push_back(i);
        const FormulaNode& n = g.nodes[(size_t)i];
        if (n.left >= 0) stack.push_back(n.left);
        if (n.right >= 0) stack.push_back(n.right);
    }
    std::sort(under.begin(), under.end());
    for (int i : under) {
        const FormulaNode& n = g.nodes[(size_t)i];
        int l = n.left >= 0 ? lit[(size_t)n.left] : 0, r = n.right >= 0 ? lit[(size_t)n.right] : 0;
        if (n.op == FormulaOp::Atom) {
            lit[(size_t)i] = n.var;
            continue;
        }
        if (n.op == FormulaOp::Not) {
            lit[(size_t)i] = -l;
            continue;
        }
        int x = freshVar(nextVar);
        lit[(size_t)i] = x;
        ClauseSet::Mark from = out.mark();
        switch (n.op) {
            case FormulaOp::And:
                out.add(0, {-x, l});
                out.add(0, {-x, r});
                out.add(0, {x, -l, -r});
                break;
            case FormulaOp::Or:
                out.add(0, {-x, l, r});
                out.add(0, {x, -l});
                out.add(0, {x, -r});
                break;
            case FormulaOp::Implies:
                out.add(0, {-x, -l, r});
                out.add(0, {x, l});
                out.add(0, {x, -r});
                break;
            case FormulaOp::Iff:
                out.add(0, {-x, -l, r});
                out.add(0, {-x, l, -r});
                out.add(0, {x, l, r});
                out.add(0, {x, -l, -r});
                break;
            default:
                break;  // constants are folded
        }
        if (copy != nullptr)
            for (auto it = out.from(from); it != out.end(); ++it) copy->add(0, (*it).begin(), (size_t)(*it).size());
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Clauses

bool asClauses(const Formula& f, std::vector<std::vector<int>>& clauses) {
    clauses.clear();
    auto [g, root] = fold(f);
    FormulaOp top = g.nodes[(size_t)root].op;
    if (top == FormulaOp::True || top == FormulaOp::False) {
        if (top == FormulaOp::False) clauses.emplace_back();
        return true;
    }
    for (Polar c : conjuncts(g, root)) {
        clauses.emplace_back();
        for (Polar d : disjuncts(g, c)) {
            const FormulaNode& n = g.nodes[(size_t)d.node];
            if (n.op != FormulaOp::Atom) {
                clauses.clear();
                return false;
            }
            clauses.back().push_back(d.positive ? n.var : -n.var);
        }
    }
    return true;
}

void encodeFormula(const Formula& f, ClauseSet& out, int& nextVar, ClauseSet* definitions) {
    auto [g, root] = fold(f);
    FormulaOp top = g.nodes[(size_t)root].op;
    if (top == FormulaOp::True) return;
    if (top == FormulaOp::False) return out.add(0, std::vector<int>());
    std::vector<int> lit(g.nodes.size()), clause, roots;
    for (Polar c : conjuncts(g, root)) {
        std::vector<Polar> ds = disjuncts(g, c);
        roots.clear();
        for (Polar d : ds) roots.push_back(d.node);
        define(g, roots, lit, out, nextVar, definitions);
        clause.clear();
        for (Polar d : ds) clause.push_back(d.positive ? lit[(size_t)d.node] : -lit[(size_t)d.node]);
        out.add(0, clause);
    }
}

}  // namespace Minisat
