"""Shared fixtures: the source folder, the exact MaxSAT solver built with the
tests (clasp through scripts/clasp-maxsat when it is not given), the
command-line program, and the brute-force merging every test compares with."""

import itertools
import os

import pytest

SOURCE_DIR = os.environ.get("VANTREL_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def solver_path():
    exact = os.environ.get("EXACT_MAXSAT_BIN")
    if exact and os.path.exists(exact):
        return exact
    return os.path.join(SOURCE_DIR, "scripts", "clasp-maxsat")


@pytest.fixture
def solver():
    return solver_path()


@pytest.fixture
def source_dir():
    return SOURCE_DIR


@pytest.fixture
def vantrel_bin():
    """The command-line program, to compare with."""
    path = os.environ.get("VANTREL_BIN") or os.path.join(SOURCE_DIR, "build", "vantrel")
    if not os.path.exists(path):
        pytest.skip("the command-line program is not built")
    return path


# The brute-force merging, written from the definitions alone: every
# interpretation of 1..N, each source's distance the least distance to one
# of its models, the aggregate over the weighted sources, the merged base
# the models of the constraint of least aggregate.

def interpretations(n):
    return [tuple(bits) for bits in itertools.product((False, True), repeat=n)]


def satisfies(w, clauses):
    return all(any(w[abs(l) - 1] == (l > 0) for l in c) for c in clauses)


def distance(kind, atom_weights, w, v):
    differ = [atom_weights[i] for i in range(len(w)) if w[i] != v[i]]
    if kind == "hamming":
        return sum(differ)
    return max(differ, default=0)


def aggregate(kind, distances, weights, power):
    if kind == "sum":
        return sum(w * d for w, d in zip(weights, distances))
    if kind == "max":
        return max((w * d for w, d in zip(weights, distances)), default=0)
    if kind == "psum":
        return sum(w * d ** power for w, d in zip(weights, distances))
    vector = [d for w, d in zip(weights, distances) for _ in range(w)]
    return sorted(vector, reverse=(kind == "leximax"))


def brute_merge(n, constraint, sources, source_weights, atom_weights, dist, agg, power=2):
    """The merged base as a set of literal tuples, and the optimum."""
    ws = interpretations(n)
    source_models = [[v for v in ws if satisfies(v, s)] for s in sources]
    best, merged = None, []
    for w in ws:
        if not satisfies(w, constraint):
            continue
        ds = [min(distance(dist, atom_weights, w, v) for v in ms) for ms in source_models]
        a = aggregate(agg, ds, source_weights, power)
        if best is None or a < best:
            best, merged = a, [w]
        elif a == best:
            merged.append(w)
    lits = {tuple((i + 1) if b else -(i + 1) for i, b in enumerate(w)) for w in merged}
    return lits, best


def brute_table(n, constraint, sources, source_weights, atom_weights, dist, agg, power=2):
    """Every model of the constraint as (literals, distances, aggregate,
    merged), in the order of the distance table: by aggregate, then by the
    list of its true atoms."""
    ws = interpretations(n)
    source_models = [[v for v in ws if satisfies(v, s)] for s in sources]
    rows = []
    for w in ws:
        if satisfies(w, constraint):
            ds = [min(distance(dist, atom_weights, w, v) for v in ms) for ms in source_models]
            rows.append((tuple((i + 1) if b else -(i + 1) for i, b in enumerate(w)), ds,
                         aggregate(agg, ds, source_weights, power)))
    best = min(r[2] for r in rows)
    rows.sort(key=lambda r: (r[2], [l for l in r[0] if l > 0]))
    return [(lits, ds, a, a == best) for lits, ds, a in rows]
