"""The module's merging against the brute-force merging: the shipped examples
under every operator, random small profiles, and a few merged bases written
out by hand; the lexicographic encodings against the command line's."""

import os
import random
import subprocess

import pytest

import vantrel
from conftest import brute_merge, interpretations, satisfies

DISTANCES = ["hamming", "drastic"]
AGGREGATIONS = ["sum", "max", "psum", "leximin", "leximax"]
EXAMPLES = ["council.txt", "majority.txt", "weighted.txt", "agents.txt", "meeting.txt", "survey.txt"]


def brute_of(profile, dist, agg, power=2):
    n = profile.atom_count
    weights = [s.weight for s in profile.sources]
    inst = profile._instance
    atom_weights = list(inst.atom_weights) + [1] * (n - len(inst.atom_weights))
    return brute_merge(n, profile.constraint, [s.clauses for s in profile.sources], weights, atom_weights, dist,
                       agg, power)


def check(profile, dist, agg, solver, power=2):
    r = vantrel.merge(profile, distance=dist, aggregation=agg, solver=solver, power=power)
    expected, optimum = brute_of(profile, dist, agg, power)
    assert {tuple(m.literals) for m in r.models} == expected
    assert r.optimum == optimum
    assert all(m.aggregate == optimum for m in r.models)
    assert r.models_complete
    assert r.report["optimum"] == optimum
    assert r.report["models"] is not None and len(r.report["models"]) == len(r.models)
    return r


@pytest.mark.parametrize("example", EXAMPLES)
@pytest.mark.parametrize("dist", DISTANCES)
@pytest.mark.parametrize("agg", AGGREGATIONS)
def test_shipped_examples(example, dist, agg, solver, source_dir):
    profile = vantrel.Profile.from_file(os.path.join(source_dir, "examples", example))
    check(profile, dist, agg, solver)


# Merged bases of the council example, by the true atoms of each model.
COUNCIL = {
    "sum": [{"tennis", "parking"}],
    "max": [{"parking"}, {"tennis", "parking"}, {"tennis"}, {"pool", "tennis"}, {"pool", "parking"}],
    "leximax": [{"tennis", "parking"}],
}


@pytest.mark.parametrize("agg", sorted(COUNCIL))
def test_council_by_names(agg, solver, source_dir):
    r = vantrel.merge(vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.txt")),
                      aggregation=agg, solver=solver)
    assert sorted(map(sorted, (set(m.atoms) for m in r.models))) == sorted(map(sorted, COUNCIL[agg]))


def random_profile(rng):
    n = rng.randint(1, 4)

    def clause():
        atoms = rng.sample(range(1, n + 1), rng.randint(1, n))
        return [a if rng.random() < 0.5 else -a for a in atoms]

    while True:
        constraint = [clause() for _ in range(rng.randint(0, 2))]
        sources = [[clause() for _ in range(rng.randint(1, 3))] for _ in range(rng.randint(1, 3))]
        weights = [rng.randint(1, 3) for _ in sources]
        atom_weights = [rng.randint(0, 3) for _ in range(n)]
        profile = vantrel.Profile(sources, constraint, source_weights=weights, atoms=n, atom_weights=atom_weights)
        # Every part needs a model: the brute force defines no distance otherwise.
        try:
            brute_of(profile, "hamming", "sum")
        except ValueError:
            continue
        if brute_of(profile, "hamming", "sum")[0]:
            return profile


@pytest.mark.parametrize("seed", range(12))
def test_random_profiles(seed, solver):
    rng = random.Random(seed)
    profile = random_profile(rng)
    for dist in DISTANCES:
        for agg in AGGREGATIONS:
            check(profile, dist, agg, solver, power=rng.randint(2, 3) if agg == "psum" else 2)


def test_lists_names_and_cnf(solver, tmp_path):
    profile = vantrel.Profile([[[1], [2]], [[-1], [-2]]], source_weights=[2, 1], atoms=["a", "b"],
                              source_names=["alice", "bob"], atom_weights=[1, 3])
    r = vantrel.merge(profile, aggregation="leximax", solver=solver)
    assert [m.atoms for m in r.models] == [["b"]]
    assert r.models[0].names == ["-a", "b"]
    assert r.source_names == ["alice", "bob"]
    rows = r.table()
    rows = rows.to_dict("records") if hasattr(rows, "to_dict") else rows
    assert rows == [{"atoms": ("b",), "alice": 1, "bob": 3, "aggregate": [3, 1, 1], "merged": True},
                    {"atoms": ("a",), "alice": 3, "bob": 1, "aggregate": [3, 3, 1], "merged": False},
                    {"atoms": ("a", "b"), "alice": 0, "bob": 4, "aggregate": [4, 0, 0], "merged": False},
                    {"atoms": (), "alice": 4, "bob": 0, "aggregate": [4, 4, 0], "merged": False}]
    out = tmp_path / "merged.cnf"
    r.write_cnf(out)
    assert out.read_text().startswith("p cnf ")
    # The file written is the result: its models over a and b are the merged base.
    assert r.report["files"]["cnf"] is not None


def test_problem_only_and_with_output(tmp_path, solver):
    profile = vantrel.Profile([[[1]], [[-1]]])
    r = vantrel.merge(profile, problem_only=True)
    assert r.optimum is None and r.models == []
    base = tmp_path / "out"
    r = vantrel.merge(profile, solver=solver, output=base, models=1)
    assert (tmp_path / "out.cnf").exists() and (tmp_path / "out.wcnf").exists()
    assert len(r.models) == 1 and not r.models_complete


@pytest.mark.parametrize("agg", AGGREGATIONS)
def test_default_engine_gives_the_solvers_merged_base(agg, solver, source_dir):
    # No solver named: the program's own engine, in the process, and the
    # merged base, optimum and distances of an external solver.
    for name in ("council.profile", "survey.profile", "weighted.profile"):
        p = vantrel.Profile.from_file(os.path.join(source_dir, "examples", name))
        r, by_solver = vantrel.merge(p, aggregation=agg), vantrel.merge(p, aggregation=agg, solver=solver)
        assert r.optimum == by_solver.optimum and r.report["options"]["solver"] == "builtin"
        assert sorted((m.literals, m.distances) for m in r.models) == \
            sorted((m.literals, m.distances) for m in by_solver.models)


@pytest.mark.parametrize("agg", AGGREGATIONS)
def test_profiles_as_formulas_files_and_text(agg, solver, source_dir):
    """The council as a profile file, as profile text and as formulas in
    Python: the merged base of its DIMACS twin, by names."""
    twin = vantrel.merge(vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.txt")),
                         aggregation=agg, solver=solver)
    expected = sorted(sorted(m.atoms) for m in twin.models)
    path = os.path.join(source_dir, "examples", "council.profile")
    with open(path) as f:
        text = f.read()
    formulas = vantrel.Profile(
        sources=[["pool", "tennis", "parking"]] * 2 + [["!pool & !tennis & !parking"], ["!pool", "tennis & parking"]],
        constraint=["!(pool & tennis & parking)"], atoms=["pool", "tennis", "parking"])
    for profile in (vantrel.Profile.from_file(path), vantrel.Profile.from_text(text), formulas):
        r = vantrel.merge(profile, aggregation=agg, solver=solver)
        assert sorted(sorted(m.atoms) for m in r.models) == expected
        assert r.optimum == twin.optimum


@pytest.mark.parametrize("within", ["sum", "max"])
def test_within_one_item_per_source_is_the_model_based_operator(within, solver):
    profile = vantrel.Profile([[[1, 2]], [[-1]], [[-2, 3]]], constraint=[[1, 3]])
    plain = vantrel.merge(profile, solver=solver)
    da2 = vantrel.merge(profile, solver=solver, within=within)
    assert {tuple(m.literals) for m in da2.models} == {tuple(m.literals) for m in plain.models}
    assert da2.report["options"]["within"] == within


def test_profile_error_has_line_and_column(solver):
    with pytest.raises(vantrel.InputError) as e:
        vantrel.merge(vantrel.Profile.from_text("source a\n  (pool & \n"), solver=solver)
    assert e.value.status == 3 and e.value.line >= 2 and e.value.column >= 1


@pytest.mark.parametrize("agg", ["leximin", "leximax"])
@pytest.mark.parametrize("encoding", ["pairwise", "compact"])
def test_lex_encoding_as_the_command_line(agg, encoding, solver, source_dir, vantrel_bin, tmp_path):
    # The problem and result files of -lex-encoding, byte for byte, and the
    # merged base of the default encoding.
    path = os.path.join(source_dir, "examples", "survey.profile")
    done = subprocess.run([vantrel_bin, path, str(tmp_path / "cli"), "-d", "hamming", "-a", agg,
                           "-lex-encoding", encoding, "-path", solver], capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr
    r = vantrel.merge(path, aggregation=agg, solver=solver, lex_encoding=encoding, output=tmp_path / "py")
    for ext in ("wcnf", "cnf"):
        assert (tmp_path / ("py." + ext)).read_bytes() == (tmp_path / ("cli." + ext)).read_bytes()
    assert r.report["options"]["lex_encoding"] == encoding
    plain = vantrel.merge(path, aggregation=agg, solver=solver, output=tmp_path / "plain")
    assert "lex_encoding" not in plain.report["options"]
    assert sorted(m.literals for m in r.models) == sorted(m.literals for m in plain.models)
    assert r.optimum == plain.optimum
    same = (tmp_path / "plain.wcnf").read_bytes() == (tmp_path / "py.wcnf").read_bytes()
    assert same == (encoding == "pairwise")


@pytest.mark.parametrize("atoms", [["a", "b", "c", "d"], 4], ids=["names", "number"])
def test_atom_no_clause_mentions_is_an_atom(atoms, solver, tmp_path):
    # Atom 4 is in no clause: free, it doubles the merged base, as it does
    # in the same profile written as formulas or as a profile file.
    clauses = [[[1, -2]], [[2]], [[-2, -3]]]
    p = vantrel.Profile(clauses, source_weights=[1, 2, 2], atoms=atoms)
    expected, optimum = brute_merge(4, [], clauses, [1, 2, 2], [1] * 4, "hamming", "sum")
    assert len(expected) == 2
    twins = [p, vantrel.Profile.from_text(p.to_dimacs())]
    if isinstance(atoms, list):
        text = "atoms a b c d\nsource 1\n  a | !b\nsource 2\n  b\nsource 2\n  !b | !c\n"
        (tmp_path / "p.profile").write_text(text)
        twins += [vantrel.Profile([["a | !b"], ["b"], ["!b | !c"]], source_weights=[1, 2, 2], atoms=atoms),
                  vantrel.Profile.from_file(tmp_path / "p.profile")]
    for profile in twins:
        r = vantrel.merge(profile, solver=solver)
        assert {tuple(m.literals) for m in r.models} == expected and r.optimum == optimum
        assert r.explain("1 2 4").merged
    assert vantrel.merge(p, solver=solver).explain("a b d" if isinstance(atoms, list) else "1 2 4").merged


@pytest.mark.parametrize("options", [
    dict(atoms=["x", "y\nsource evil\n z"]),  # a source of its own in the text
    dict(atoms=["a b", "c"]),                 # three atoms
    dict(atoms=["x", "not"]),                 # a keyword
    dict(atoms=["x", "2y"]),
    dict(atoms=["x", ""]),
    dict(source_names=["alice 7", "bob"]),    # weight 7
    dict(source_names=["#alice", "bob"]),     # a comment
    dict(source_names=["alice", "bob\nsource eve"]),
], ids=repr)
def test_names_that_are_no_word_of_the_profile_format(options):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.Profile([["x"], ["!y"]], **options)
    assert e.value.status == 64 and "is not a name of the profile format" in e.value.message


@pytest.mark.parametrize("name", ["a b", "-a", "a\nb", " "])
def test_clause_atom_names_are_one_word(name):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.Profile([[[1]], [[-2]]], atoms=["x", name])
    assert e.value.status == 64 and "is not one word" in e.value.message


def free_atoms(n):
    """One source, 1, over n atoms: 2^(n-1) merged models."""
    return vantrel.Profile([[[1]]], atoms=n)


def test_listing_is_bounded_by_default(solver, recwarn):
    r = vantrel.merge(free_atoms(14), solver=solver)
    assert len(r.models) == 8192 and r.models_complete and not recwarn.list
    with pytest.warns(UserWarning, match="more than 10000 models: 10000 listed"):
        r = vantrel.merge(free_atoms(15), solver=solver)
    assert len(r.models) == vantrel.DEFAULT_MODELS == 10000 and not r.models_complete
    r = vantrel.merge(free_atoms(15), solver=solver, models=0)
    assert len(r.models) == 16384 and r.models_complete and r.report["options"]["models"] == 0
    r = vantrel.merge(free_atoms(15), solver=solver, models=5)
    assert len(r.models) == 5 and not r.models_complete


def test_listing_ends_at_the_timeout(solver):
    # Billions of merged models (max: a search for the least distances of
    # each, fewer of them listed in the second): the listing of all of them
    # stops after the timeout.
    profile = vantrel.Profile([[[1]], [[2]], [[3, 4]]], atoms=40)
    with pytest.warns(UserWarning, match="ran out of the timeout of 1 s"):
        r = vantrel.merge(profile, aggregation="max", solver=solver, models=0, timeout=1)
    assert 0 < len(r.models) < 2 ** 36 and not r.models_complete
    assert r.report["model_count_complete"] is False


@pytest.mark.parametrize("timeout", [0, 0.9, 2.5, -1, True, "5", float("inf"), float("nan"), 2 ** 31])
def test_timeout_is_whole_seconds_from_one(timeout):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.merge(free_atoms(1), timeout=timeout)
    assert e.value.status == 64 and "whole number of seconds" in e.value.message


@pytest.mark.parametrize("timeout", [1, 2.0, None])
def test_timeout_taken(timeout, solver):
    r = vantrel.merge(free_atoms(2), solver=solver, timeout=timeout)
    assert r.report["options"].get("timeout") == timeout and len(r.models) == 2


# Removed-set merging written from its definition: each clause of a source an
# item, F(w) the items w falsifies, the removed sets the F(w) of models of the
# constraint with no model falsifying a proper subset, the strategy's optimum
# among them (card: each clause, as a set of literals, once).
def brute_removed(n, constraint, sources, weights, strategy):
    items = [(k, frozenset(c)) for k, s in enumerate(sources) for c in s]
    falsified = {}
    for w in interpretations(n):
        if satisfies(w, constraint):
            falsified[w] = frozenset(i for i, (k, c) in enumerate(items) if not satisfies(w, [c]))
    removed = [w for w, f in falsified.items() if not any(g < f for g in falsified.values())]

    def counts(f):
        return [sum(1 for i in f if items[i][0] == k) for k in range(len(sources))]

    def value(f):
        c = counts(f)
        if strategy == "sigma":
            return sum(wk * ck for wk, ck in zip(weights, c))
        if strategy == "card":
            return len({items[i][1] for i in f})
        if strategy == "max":
            return max(wk * ck for wk, ck in zip(weights, c))
        if strategy == "gmax":
            return sorted((ck for wk, ck in zip(weights, c) for _ in range(wk)), reverse=True)
        return 0

    best = min(value(falsified[w]) for w in removed)
    merged = {w for w in removed if value(falsified[w]) == best}
    lits = {tuple((i + 1) if b else -(i + 1) for i, b in enumerate(w)) for w in merged}
    return lits, {w: counts(falsified[w]) for w in merged}


@pytest.mark.parametrize("strategy", ["sigma", "card", "max", "gmax", "inclusion"])
def test_removed_sets_against_the_definition(strategy, solver):
    rng = random.Random(31)
    for _ in range(6):
        n = rng.randint(2, 3)

        def clause():
            atoms = rng.sample(range(1, n + 1), rng.randint(1, n))
            return [a if rng.random() < 0.5 else -a for a in atoms]

        pool = [clause() for _ in range(4)]
        constraint = [clause() for _ in range(rng.randint(0, 1))]
        if not any(satisfies(w, constraint) for w in interpretations(n)):
            continue
        # Clauses drawn from a small pool repeat across sources (card counts them once).
        sources = [[rng.choice(pool) for _ in range(rng.randint(1, 3))] for _ in range(rng.randint(1, 3))]
        weights = [rng.randint(1, 3) for _ in sources]
        profile = vantrel.Profile(sources, constraint, source_weights=weights, atoms=n)
        r = vantrel.merge(profile, removed=strategy, solver=solver if rng.random() < 0.5 else None, models=0)
        expected, counts = brute_removed(n, constraint, sources, weights, strategy)
        assert {tuple(m.literals) for m in r.models} == expected, (sources, constraint, weights)
        assert r.aggregation == strategy
        if strategy not in ("card", "inclusion"):
            for m in r.models:
                assert list(m.distances) == counts[tuple(l > 0 for l in m.literals)]
        # The explanation of one interpretation in removed-set terms.
        w = tuple(rng.random() < 0.5 for _ in range(n))
        e = r.explain(" ".join(str(i + 1) for i in range(n) if w[i]))
        items = [c for s in sources for c in s]
        assert len(e.falsified) == sum(1 for c in items if not satisfies(w, [c]))
        inside = satisfies(w, constraint)
        assert e.satisfies_constraint == inside
        if inside:
            f = {i for i, c in enumerate(items) if not satisfies(w, [c])}
            fewer = any({i for i, c in enumerate(items) if not satisfies(v, [c])} < f
                        for v in interpretations(n) if satisfies(v, constraint))
            assert e.removed_set == (not fewer)
            assert (e.smaller is None) == (not fewer)
            assert e.merged == (tuple((i + 1) if b else -(i + 1) for i, b in enumerate(w)) in expected)
    with pytest.raises(vantrel.UsageError, match="removed inclusion has none"):
        vantrel.merge(vantrel.Profile([[[1]]], atoms=1), removed="inclusion").table()
    with pytest.raises(vantrel.UsageError, match="Unknown removed-set strategy: best"):
        vantrel.merge(vantrel.Profile([[[1]]], atoms=1), removed="best")
