"""The quota and OWA aggregations from Python against a brute force written
here from their definitions, on random small profiles (weighted sources,
weight-0 atoms), with the program's own engine and with the exact solver;
the sum as OWA with all weights 1; the options' errors."""

import random

import pytest

import vantrel
from conftest import distance, interpretations, satisfies
from test_merge import random_profile


def distances_of(profile, dist, w):
    n = profile.atom_count
    inst = profile._instance
    atom_weights = list(inst.atom_weights) + [1] * (n - len(inst.atom_weights))
    return [min(distance(dist, atom_weights, w, v) for v in interpretations(n) if satisfies(v, s.clauses))
            for s in profile.sources]


def owa_value(ds, source_weights, owa):
    spread = sorted((d for d, k in zip(ds, source_weights) for _ in range(k)), reverse=True)
    return sum(wj * d for wj, d in zip(owa, spread))


def literals(w):
    return tuple((i + 1) if b else -(i + 1) for i, b in enumerate(w))


def brute(profile, dist, value):
    """The models of the constraint of least value(distances), and that value."""
    rows = [(value(distances_of(profile, dist, w)), literals(w))
            for w in interpretations(profile.atom_count) if satisfies(w, profile.constraint)]
    best = min(v for v, _ in rows)
    return {lits for v, lits in rows if v == best}, best


def brute_quota(profile, k):
    weights = [s.weight for s in profile.sources]

    def unmet(ds):
        return 0 if sum(w for w, d in zip(weights, ds) if d == 0) >= k else 1
    return brute(profile, "drastic", unmet)


@pytest.mark.parametrize("seed", range(6))
def test_random_profiles(seed, solver):
    rng = random.Random(seed + 40)
    profile = random_profile(rng)
    weights = [s.weight for s in profile.sources]
    total = sum(weights)
    k = rng.randint(1, total)
    owa = [rng.randint(0, 3) for _ in range(total)]
    dist = rng.choice(["hamming", "drastic"])
    cases = [(dict(distance="drastic", aggregation="quota", quota=k), brute_quota(profile, k)),
             (dict(distance=dist, aggregation="owa", owa=owa),
              brute(profile, dist, lambda ds: owa_value(ds, weights, owa)))]
    for options, (base, optimum) in cases:
        for by in (None, solver):
            r = vantrel.merge(profile, solver=by, **options)
            assert {tuple(m.literals) for m in r.models} == base, options
            assert r.optimum == optimum and all(m.aggregate == optimum for m in r.models)
            assert r.report["options"][options["aggregation"]] == options[options["aggregation"]]


def test_owa_of_ones_is_the_sum(solver):
    rng = random.Random(3)
    for _ in range(4):
        profile = random_profile(rng)
        total = sum(s.weight for s in profile.sources)
        for dist in ("hamming", "drastic"):
            owa = vantrel.merge(profile, distance=dist, aggregation="owa", owa=[1] * total)
            plain = vantrel.merge(profile, distance=dist, aggregation="sum")
            assert sorted(m.literals for m in owa.models) == sorted(m.literals for m in plain.models)
            assert owa.optimum == plain.optimum


ERRORS = [
    (dict(distance="drastic", aggregation="quota"), "needs quota="),
    (dict(aggregation="quota", quota=1), "takes distance='drastic' only"),
    (dict(distance="drastic", aggregation="quota", quota=3), "passes the total source weight 2"),
    (dict(distance="drastic", aggregation="quota", quota=0), "quota must be a whole number"),
    (dict(aggregation="owa"), "needs owa="),
    (dict(aggregation="owa", owa=[1]), "gives 1 weights, the sources weigh 2"),
    (dict(aggregation="owa", owa=[1, -1]), "owa must be a non-empty list"),
    (dict(aggregation="owa", owa="1,1"), "owa must be a list"),
    (dict(aggregation="sum", owa=[1, 1]), "owa= goes with aggregation='owa' only"),
    (dict(distance="drastic", aggregation="max", quota=1), "quota= goes with aggregation='quota' only"),
]


@pytest.mark.parametrize("options,message", ERRORS, ids=[m for _, m in ERRORS])
def test_option_errors(options, message):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.merge(vantrel.Profile([[[1]], [[-1]]]), **options)
    assert message in e.value.message and e.value.status == 64


@pytest.mark.parametrize("seed", range(4))
def test_explanations_in_the_operators_terms(seed):
    """Every interpretation explained: quota's satisfied sources (distance 0
    by the brute force), their weight and whether the quota is met; owa's
    distances spread by the sources' weights and sorted, the weights of the
    places, and the aggregate their weighed sum; None for the other."""
    rng = random.Random(seed + 70)
    profile = random_profile(rng)
    weights = [s.weight for s in profile.sources]
    total = sum(weights)
    k = rng.randint(1, total)
    owa = [rng.randint(0, 3) for _ in range(total)]
    dist = rng.choice(["hamming", "drastic"])
    quota = vantrel.merge(profile, distance="drastic", aggregation="quota", quota=k)
    weighed = vantrel.merge(profile, distance=dist, aggregation="owa", owa=owa)
    for w in interpretations(profile.atom_count):
        atoms = [i + 1 for i, t in enumerate(w) if t]
        e = quota.explain(atoms)
        ds = distances_of(profile, "drastic", w)
        satisfied = [j for j, d in enumerate(ds) if d == 0]
        assert e.satisfied_sources == [str(j + 1) for j in satisfied], (w, ds)
        assert e.satisfied_weight == sum(weights[j] for j in satisfied)
        assert e.quota == k and e.quota_met == (e.satisfied_weight >= k)
        assert e.sorted_distances is None and e.place_weights is None and e.change is None
        e = weighed.explain(atoms)
        ds = distances_of(profile, dist, w)
        assert e.sorted_distances == sorted((d for d, m in zip(ds, weights) for _ in range(m)), reverse=True)
        assert e.place_weights == owa
        assert e.aggregate == sum(p * d for p, d in zip(e.place_weights, e.sorted_distances))
        assert e.satisfied_sources is None and e.quota is None and e.quota_met is None
    plain = vantrel.merge(profile).explain([])
    assert plain.satisfied_sources is None and plain.sorted_distances is None and plain.in_result is None
