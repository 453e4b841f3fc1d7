/*
 * Builds a balanced tree of counters in one flat vector and grows it lazily. The constructor only
 * lays out nodes; `atLeast` starts at the root, and `extend` recurses to the children before it
 * numbers new outputs and emits their clauses. Repeated calls reuse the outputs already made.
 */
#include "core/solving/Totalizer.h"

#include <algorithm>
#include <cassert>

namespace Minisat {

Totalizer::Totalizer(const std::vector<int>& inputs) {
    assert(!inputs.empty());
    std::vector<int> level;
    for (int lit : inputs) {
        Node leaf;
        leaf.outputs.push_back(lit);
        level.push_back((int)nodes.size());
        nodes.push_back(leaf);
    }
    // Pairs of neighbours, level by level, so that the tree is balanced.
    while (level.size() > 1) {
        std::vector<int> next;
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            Node n;
            n.left = level[i];
            n.right = level[i + 1];
            n.size = nodes[n.left].size + nodes[n.right].size;
            next.push_back((int)nodes.size());
            nodes.push_back(n);
        }
        // An odd node moves up unpaired: five leaves 0..4 give 5, 6 and the carried 4, then 7,
        // then root 8.
        if (level.size() % 2 == 1) next.push_back(level.back());
        level.swap(next);
    }
    // The last pair made is the root (or the one leaf).
    assert(level[0] == (int)nodes.size() - 1);
}

void Totalizer::extend(int node, int bound, const NewVar& newVar, const ClauseSink& add) {
    Node& n = nodes[node];
    const int m = std::min(bound, n.size);
    const int old = (int)n.outputs.size();
    // Leaves hold their one output from construction, so they return here before the child index
    // -1 is used.
    if (old >= m) return;
    // Children go first because the clauses below read their outputs; counts above m cannot matter
    // to a sum of at most m.
    extend(n.left, m, newVar, add);
    extend(n.right, m, newVar, add);
    for (int k = old; k < m; ++k) {
        int v = newVar();
        nodes[node].outputs.push_back(v);
    }
    const Node& l = nodes[nodes[node].left];
    const Node& r = nodes[nodes[node].right];
    const std::vector<int>& out = nodes[node].outputs;
    const int a = (int)l.outputs.size(), b = (int)r.outputs.size();
    std::vector<int> clause;
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j) {
            const int s = i + j;
            // Sums up to `old` were encoded by earlier calls. With old = 1 and m = 3, the pair
            // (1,1) yields output 2, while (1,0) is skipped.
            if (s <= old || s > m) continue;
            clause.clear();
            if (i > 0) clause.push_back(-l.outputs[i - 1]);
            if (j > 0) clause.push_back(-r.outputs[j - 1]);
            clause.push_back(out[s - 1]);
            add(clause);
        }
}

int Totalizer::atLeast(int k, const NewVar& newVar, const ClauseSink& add) {
    assert(k >= 1 && k <= size());
    const int root = (int)nodes.size() - 1;
    if (nodes[root].left >= 0) extend(root, k, newVar, add);
    return nodes[root].outputs[k - 1];
}

}  // namespace Minisat
