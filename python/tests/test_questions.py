"""The questions to a merged base (table, explain, entails, consistent)
against the brute-force merging: every row of the distance table, every
interpretation explained, random formulas asked, on the council example and
random small profiles; and their errors."""

import os
import random
import sys
import types

import pytest

import vantrel
from conftest import brute_table, satisfies
from test_merge import random_profile

OPERATORS = [("hamming", "sum"), ("hamming", "leximax"), ("drastic", "max"), ("hamming", "psum")]


def records(table):
    return table.to_dict("records") if hasattr(table, "to_dict") else table


def brute_rows(profile, dist, agg, power=2):
    n = profile.atom_count
    inst = profile._instance
    atom_weights = list(inst.atom_weights) + [1] * (n - len(inst.atom_weights))
    return brute_table(n, profile.constraint, [s.clauses for s in profile.sources],
                       [s.weight for s in profile.sources], atom_weights, dist, agg, power)


def true_atoms(lits):
    return [l for l in lits if l > 0]


# Random formulas over atoms 1..n, as text and as a function of an
# interpretation (a tuple of bools).
def random_formula(rng, n, depth=2):
    if depth == 0 or rng.random() < 0.3:
        v = rng.randint(1, n)
        return str(v), lambda w, v=v: w[v - 1]
    op = rng.choice(["!", "&", "|", "->", "<->"])
    a, fa = random_formula(rng, n, depth - 1)
    if op == "!":
        return "!(%s)" % a, lambda w: not fa(w)
    b, fb = random_formula(rng, n, depth - 1)
    fn = {"&": lambda w: fa(w) and fb(w), "|": lambda w: fa(w) or fb(w),
          "->": lambda w: (not fa(w)) or fb(w), "<->": lambda w: fa(w) == fb(w)}[op]
    return "(%s) %s (%s)" % (a, op, b), fn


def as_bools(lits):
    return tuple(l > 0 for l in lits)


@pytest.mark.parametrize("seed", range(8))
def test_random_profiles_questions(seed, solver):
    rng = random.Random(100 + seed)
    profile = random_profile(rng)
    n = profile.atom_count
    for dist, agg in OPERATORS:
        power = rng.randint(2, 3) if agg == "psum" else 2
        r = vantrel.merge(profile, distance=dist, aggregation=agg, solver=solver, power=power)
        expected = brute_rows(profile, dist, agg, power)
        rows = records(r.table())
        assert [(tuple(true_atoms(lits)), ds, a, m) for lits, ds, a, m in expected] == \
            [(tuple(int(x) for x in row["atoms"]), [row[s] for s in r.source_names], row["aggregate"], row["merged"])
             for row in rows]
        optimum = expected[0][2]
        by_lits = {lits: (ds, a, m) for lits, ds, a, m in expected}
        # Every interpretation explained, inside the constraint or not.
        for bits in range(2 ** n):
            atoms = [v for v in range(1, n + 1) if bits >> (v - 1) & 1]
            e = r.explain(atoms)
            lits = tuple(v if v in atoms else -v for v in range(1, n + 1))
            assert e.literals == list(lits)
            assert e.satisfies_constraint == (lits in by_lits)
            assert e.satisfies_constraint == (not e.violated)
            assert e.optimum == optimum
            if lits in by_lits:
                ds, a, merged = by_lits[lits]
                assert (e.distances, e.aggregate, e.merged) == (ds, a, merged)
                if agg in ("leximin", "leximax"):
                    assert (e.loses_at is None) == merged
                else:
                    assert e.difference == (None if merged else a - optimum)
            else:
                assert e.merged is False
        merged = [as_bools(lits) for lits, _, _, m in expected if m]
        for _ in range(6):
            text, holds = random_formula(rng, n)
            ent = r.entails(text)
            assert bool(ent) == all(holds(w) for w in merged), text
            assert (ent.witness is None) == bool(ent)
            if ent.witness is not None:
                w = as_bools(ent.witness.literals)
                assert w in merged and not holds(w)
            con = r.consistent(text)
            assert bool(con) == any(holds(w) for w in merged), text
            assert (con.witness is not None) == bool(con)
            if con.witness is not None:
                w = as_bools(con.witness.literals)
                assert w in merged and holds(w)


def council(agg, solver, source_dir):
    return vantrel.merge(vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.profile")),
                         aggregation=agg, solver=solver)


def test_council_table_by_names(solver, source_dir):
    r = council("sum", solver, source_dir)
    rows = records(r.table())
    # The DIMACS twin numbers pool, tennis, parking 1, 2, 3, as the profile does.
    twin = vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.txt"))
    names = {1: "pool", 2: "tennis", 3: "parking"}
    assert [(tuple(names[v] for v in true_atoms(lits)), ds, a, m) for lits, ds, a, m in brute_rows(twin, "hamming", "sum")] \
        == [(row["atoms"], [row[s] for s in ["m1", "m2", "m3", "m4"]], row["aggregate"], row["merged"]) for row in rows]
    assert rows[0] == {"atoms": ("tennis", "parking"), "m1": 1, "m2": 1, "m3": 2, "m4": 0, "aggregate": 4,
                       "merged": True}
    assert len(rows) == 7 and sum(row["merged"] for row in rows) == 1


@pytest.mark.parametrize("atoms", ["pool tennis", "pool,tennis", ["pool", "tennis"], [1, 2], "1 tennis"])
def test_council_why_not_pool_and_tennis(atoms, solver, source_dir):
    e = council("sum", solver, source_dir).explain(atoms)
    assert e.atoms == ["pool", "tennis"] and e.literals == [1, 2, -3]
    assert e.satisfies_constraint and e.violated == []
    assert (e.distances, e.aggregate, e.optimum, e.merged, e.difference) == ([1, 1, 2, 2], 6, 4, False, 2)
    assert council("max", solver, source_dir).explain(atoms).merged is True
    lex = council("leximax", solver, source_dir).explain(atoms)
    assert (lex.aggregate, lex.optimum, lex.merged, lex.loses_at) == ([2, 2, 1, 1], [2, 1, 1, 0], False, (2, 2, 1))


def test_council_outside_the_constraint(solver, source_dir):
    e = council("sum", solver, source_dir).explain("pool tennis parking")
    assert not e.satisfies_constraint and e.violated == ["!(pool & tennis & parking)"]
    assert (e.distances, e.aggregate, e.merged, e.difference) == ([0, 0, 3, 1], 4, False, None)


def test_council_entails_and_consistent(solver, source_dir):
    r = council("sum", solver, source_dir)
    assert r.entails("tennis") and r.entails("tennis & parking & !pool").witness is None
    assert not r.consistent("pool") and r.consistent("pool").witness is None
    c = r.consistent("tennis | pool")
    assert c and c.witness.atoms == ["tennis", "parking"] and c.witness.names == ["-pool", "tennis", "parking"]
    m = council("max", solver, source_dir)
    no = m.entails("tennis")
    assert not no and "tennis" not in no.witness.atoms
    assert {tuple(no.witness.atoms)} <= {("parking",), ("pool", "parking")}


def test_table_as_dataframe_when_pandas_is_there(monkeypatch, solver, source_dir):
    made = []
    fake = types.ModuleType("pandas")
    fake.DataFrame = lambda rows, columns: made.append((rows, columns)) or "frame"
    monkeypatch.setitem(sys.modules, "pandas", fake)
    assert council("sum", solver, source_dir).table() == "frame"
    rows, columns = made[0]
    assert columns == ["atoms", "m1", "m2", "m3", "m4", "aggregate", "merged"] and len(rows) == 7


def test_problem_only_no_marks_no_answers(source_dir):
    r = vantrel.merge(vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.profile")),
                      problem_only=True)
    rows = records(r.table())
    assert len(rows) == 7 and {row["merged"] for row in rows} == {None}
    e = r.explain("tennis")
    assert (e.distances, e.aggregate, e.merged, e.optimum) == ([2, 2, 1, 1], 6, None, None)
    for ask in (r.entails, r.consistent):
        with pytest.raises(vantrel.UsageError, match="no merged base"):
            ask("tennis")


@pytest.mark.parametrize("ask, message", [
    (lambda r: r.explain("pool swimming"), "The word 'swimming' of -explain is not an atom"),
    (lambda r: r.explain([4]), "The word '4' of -explain is not an atom"),
    (lambda r: r.entails("pool &"), "The formula of -entails, column 7: expected"),
    (lambda r: r.consistent("golf"), "The formula of -consistent, column 1: expected an atom of the instance"),
    (lambda r: r.table(limit=6), "has 7 models over the atoms, more than the limit of 6"),
])
def test_question_errors(ask, message, solver, source_dir, capfd):
    r = council("sum", solver, source_dir)
    with pytest.raises(vantrel.UsageError, match=message) as e:
        ask(r)
    assert e.value.status == 64
    assert capfd.readouterr() == ("", "")
    assert r.entails("tennis")  # the result still answers


def test_questions_can_be_turned_off(solver, source_dir):
    r = vantrel.merge(os.path.join(source_dir, "examples", "council.profile"), solver=solver, questions=False)
    with pytest.raises(vantrel.UsageError):
        r.table()
