"""Merged bases as values: ``Result.base`` and ``Result.formula()`` against the
brute-force merging (the formula read back by an evaluator written here),
and ``vantrel.equivalent`` between bases and between a base and a formula."""

import itertools
import os
import random
import re

import pytest

import vantrel
from conftest import brute_merge

NAMES = ["a", "b", "c", "d"]


def random_profile(rng):
    """Clauses over named atoms, every part with a model."""
    n = rng.randint(1, 4)

    def clause():
        atoms = rng.sample(range(1, n + 1), rng.randint(1, n))
        return [a if rng.random() < 0.5 else -a for a in atoms]

    def consistent(clauses):
        return any(all(any(w[abs(l) - 1] == (l > 0) for l in c) for c in clauses)
                   for w in itertools.product((False, True), repeat=n))

    while True:
        constraint = [clause() for _ in range(rng.randint(0, 2))]
        sources = [[clause() for _ in range(rng.randint(1, 3))] for _ in range(rng.randint(1, 3))]
        if consistent(constraint) and all(consistent(s) for s in sources):
            break
    weights = [rng.randint(1, 3) for _ in sources]
    atom_weights = [rng.randint(0, 2) for _ in range(n)]
    profile = vantrel.Profile(sources, constraint, source_weights=weights, atoms=NAMES[:n], atom_weights=atom_weights)
    return profile, (n, constraint, sources, weights, atom_weights)


def brute_base(parts, dist, agg):
    n, constraint, sources, weights, atom_weights = parts
    lits, _ = brute_merge(n, constraint, sources, weights, atom_weights, dist, agg)
    return frozenset(frozenset(NAMES[l - 1] for l in m if l > 0) for m in lits)


def models_of(formula, atoms):
    """The sets of true atoms that satisfy ``formula`` (the profile syntax's
    !, &, |, parentheses, true, false), by Python's own evaluation."""
    expr = re.sub(r"[A-Za-z_][A-Za-z0-9_]*",
                  lambda m: {"true": "True", "false": "False"}.get(m.group(0), "v[%r]" % m.group(0)), formula)
    expr = expr.replace("!", " not ").replace("&", " and ").replace("|", " or ")
    found = set()
    for bits in itertools.product((False, True), repeat=len(atoms)):
        v = dict(zip(atoms, bits))
        if eval(expr, {}, {"v": v}):
            found.add(frozenset(a for a in atoms if v[a]))
    return frozenset(found)


OPERATORS = [("hamming", "sum"), ("hamming", "max"), ("drastic", "sum"), ("hamming", "leximax"), ("drastic", "max")]


@pytest.mark.parametrize("seed", range(10))
def test_base_and_formula_against_brute_force(seed):
    rng = random.Random(seed)
    profile, parts = random_profile(rng)
    atoms = NAMES[:parts[0]]
    for dist, agg in OPERATORS:
        r = vantrel.merge(profile, distance=dist, aggregation=agg)
        expected = brute_base(parts, dist, agg)
        assert r.base == expected, (dist, agg)
        assert models_of(r.formula(), atoms) == expected, (dist, agg, r.formula())
        # Computed from the result CNF, not the listing.
        assert vantrel.merge(profile, distance=dist, aggregation=agg, models=-1).formula() == r.formula()


def test_trivial_formulas_and_set_operators():
    everything = vantrel.merge(vantrel.Profile([[[1, -1]]], atoms=["a"]))
    assert everything.formula() == "true"
    assert everything.base == frozenset([frozenset(), frozenset(["a"])])
    only_a = vantrel.merge(vantrel.Profile([[[1]]], atoms=["a"]))
    assert only_a.formula() == "a"
    assert only_a.base <= everything.base and only_a.base & everything.base == only_a.base
    unnamed = vantrel.merge(vantrel.Profile([[[1], [-2]]], atoms=2))
    assert unnamed.base == frozenset([frozenset(["1"])])
    assert unnamed.formula() == "1 & !2"


def test_council_under_max(source_dir):
    r = vantrel.merge(vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.profile")),
                      aggregation="max")
    assert r.formula() == "(!pool & parking) | (tennis & !parking) | (!tennis & parking)"
    assert r.base == frozenset(map(frozenset, [{"parking"}, {"tennis", "parking"}, {"tennis"}, {"pool", "tennis"},
                                               {"pool", "parking"}]))


@pytest.mark.parametrize("seed", range(8))
def test_equivalent_against_brute_force(seed):
    rng = random.Random(100 + seed)
    profile, parts = random_profile(rng)
    atoms = NAMES[:parts[0]]
    results = {op: vantrel.merge(profile, distance=op[0], aggregation=op[1], models=-1) for op in OPERATORS}
    bases = {op: brute_base(parts, *op) for op in OPERATORS}
    for x, y in itertools.combinations(OPERATORS, 2):
        assert vantrel.equivalent(results[x], results[y]) == (bases[x] == bases[y]), (x, y)
    r, base = results[OPERATORS[0]], bases[OPERATORS[0]]
    assert vantrel.equivalent(r, r.formula()) and vantrel.equivalent(r.formula(), r)
    # One interpretation more, or one less, than the base.
    for bits in itertools.product((False, True), repeat=len(atoms)):
        true = frozenset(a for a, b in zip(atoms, bits) if b)
        minterm = " & ".join(a if b else "!" + a for a, b in zip(atoms, bits))
        changed = "(%s) | (%s)" % (r.formula(), minterm) if true not in base else \
            "(%s) & !(%s)" % (r.formula(), minterm)
        assert not vantrel.equivalent(r, changed), changed
        assert models_of(changed, atoms) == base ^ {true}


def test_refusals():
    p = vantrel.Profile([[[1]], [[-2]]], atoms=["a", "b"])
    r = vantrel.merge(p)
    with pytest.raises(vantrel.UsageError, match="problem only"):
        vantrel.equivalent(r, vantrel.merge(p, problem_only=True))
    with pytest.raises(vantrel.UsageError, match="problem only"):
        vantrel.merge(p, problem_only=True).formula()
    with pytest.raises(vantrel.UsageError, match="atom 2 is b in one merged base, c in the other"):
        vantrel.equivalent(r, vantrel.merge(vantrel.Profile([[[1]], [[-2]]], atoms=["a", "c"])))
    with pytest.raises(vantrel.UsageError, match="2 and 3 atoms"):
        vantrel.equivalent(r, vantrel.merge(vantrel.Profile([[[1]], [[-2]]], atoms=["a", "b", "c"])))
    with pytest.raises(vantrel.UsageError, match="not an atom|atom of the instance"):
        vantrel.equivalent(r, "a & z")
    with pytest.raises(vantrel.UsageError):
        vantrel.equivalent("a", "a")
    with pytest.raises(vantrel.UsageError, match="models=0"):
        vantrel.merge(p, models=-1).base
    with pytest.raises(vantrel.UsageError, match="more than 1 terms"):
        vantrel.merge(vantrel.Profile([[[1, 2]], [[-1, -2]]], atoms=["a", "b"])).formula(limit=1)
