"""Revision and update from Python against brute-force twins written here
from the definitions: every operator on random small profiles (clauses and
formulas, atom weights with weight-0 atoms, bases and informations without
model), the results the module returns compared model for model; dalal
against the merge of the one source; the errors."""

import itertools
import random
import subprocess

import pytest

import vantrel

REVISIONS = ["dalal", "fullmeet", "satoh", "weber", "borgida"]
UPDATES = ["forbus", "winslett"]


def models_of(clauses, n):
    """The interpretations of atoms 1..n (tuples of bools) satisfying the clauses."""
    return {w for w in itertools.product((False, True), repeat=n)
            if all(any(w[abs(l) - 1] == (l > 0) for l in c) for c in clauses)}


def difference(w, v, weights):
    """The atoms of weight > 0 on which w and v differ."""
    return frozenset(i for i in range(len(w)) if w[i] != v[i] and weights[i] > 0)


def cost(d, weights):
    return sum(weights[i] for i in d)


def minimal(sets):
    return {d for d in sets if not any(e < d for e in sets)}


def winslett(k, phi, weights):
    out = set()
    for b in k:
        least = minimal({difference(m, b, weights) for m in phi})
        out |= {m for m in phi if difference(m, b, weights) in least}
    return out


def twin(op, k, phi, weights):
    """The changed base, by the definition of ``op``, over sets of models."""
    if not k:
        return set() if op in UPDATES else set(phi)
    if op == "fullmeet":
        return (k & phi) or set(phi)
    if op == "borgida":
        return (k & phi) or winslett(k, phi, weights)
    if op == "winslett":
        return winslett(k, phi, weights)
    if op == "dalal":
        if not phi:
            return set()
        least = min(cost(difference(m, b, weights), weights) for m in phi for b in k)
        return {m for m in phi if any(cost(difference(m, b, weights), weights) == least for b in k)}
    if op == "forbus":
        out = set()
        for b in k:
            if phi:
                least = min(cost(difference(m, b, weights), weights) for m in phi)
                out |= {m for m in phi if cost(difference(m, b, weights), weights) == least}
        return out
    least = minimal({difference(m, b, weights) for m in phi for b in k})
    omega = frozenset().union(*least) if least else frozenset()
    if op == "satoh":
        return {m for m in phi if any(difference(m, b, weights) in least for b in k)}
    assert op == "weber"
    return {m for m in phi if any(difference(m, b, weights) <= omega for b in k)}


def listed(result, n):
    """The listed models as interpretations of atoms 1..n."""
    return {tuple(l > 0 for l in m.literals[:n]) for m in result.models}


def random_case(rng):
    """(n, base clauses, information clauses, atom weights): each one time in
    two random clauses (one time in six without model), else a random set of
    models; φ one time in two without K's models; weights from 0 to 3."""
    n = rng.randint(1, 4)

    def clauses(count):
        out = []
        for _ in range(count):
            atoms = rng.sample(range(1, n + 1), rng.randint(1, min(2, n)))
            out.append([a if rng.random() < 0.5 else -a for a in atoms])
        if rng.random() < 1 / 6:
            out += [[1], [-1]]
        return out

    def excluding(w):
        return [-(i + 1) if t else i + 1 for i, t in enumerate(w)]

    def by_models(density):
        # The clauses excluding each interpretation outside a random set.
        return [excluding(w) for w in itertools.product((False, True), repeat=n) if rng.random() >= density]

    weights = [rng.choice([0, 1, 1, 2, 3]) for _ in range(n)]
    base = by_models(0.3) if rng.random() < 0.5 else clauses(rng.randint(1, 3))
    information = by_models(0.6) if rng.random() < 0.5 else clauses(rng.randint(0, 3))
    if rng.random() < 0.5:
        # Most often K ∧ φ has no model: where the operators part.
        information += [excluding(w) for w in models_of(base, n)]
    return n, base, information, weights


def change(op, profile, **options):
    call = vantrel.update if op in UPDATES else vantrel.revise
    return call(profile, op, models=0, **options)


@pytest.mark.parametrize("op", REVISIONS + UPDATES)
def test_random_profiles_against_the_twin(op):
    rng = random.Random(op)
    for _ in range(60):
        n, base, information, weights = random_case(rng)
        profile = vantrel.Profile([base], information, atoms=n, atom_weights=weights)
        expected = twin(op, models_of(base, n), models_of(information, n), weights)
        r = change(op, profile)
        assert listed(r, n) == expected, (op, n, base, information, weights)
        assert r.models_complete
        assert r.operator == op
        assert r.report["change"]["operator"] == op
        assert r.report["options"]["update" if op in UPDATES else "revise"] == op


def test_dalal_is_the_merge_of_the_one_source():
    rng = random.Random(7)
    for _ in range(15):
        n, base, information, weights = random_case(rng)
        profile = vantrel.Profile([base], information, atoms=n, atom_weights=weights)
        if not (models_of(base, n) and models_of(information, n)):
            # Merging refuses a source or constraint without model; dalal
            # gives φ for the one, nothing for the other.
            with pytest.raises(vantrel.InputError):
                vantrel.merge(profile)
            r = vantrel.revise(profile, "dalal", models=0)
            assert listed(r, n) == (models_of(information, n) if models_of(information, n) else set())
            assert r.optimum is None
            continue
        r = vantrel.revise(profile, "dalal", models=0)
        m = vantrel.merge(profile, distance="hamming", aggregation="sum", models=0)
        assert listed(r, n) == listed(m, n)
        assert r.optimum == m.optimum


# A profile of formulas, from its text and from a file: the names of the
# atoms in the listing, the atoms' weights read.
PROFILE = """atoms a b c
weight c 0
constraint
  !c | a
  b -> a
source K
  !a & !b & c
"""


@pytest.mark.parametrize("op", REVISIONS + UPDATES)
def test_a_profile_of_formulas_from_text_and_file(op, tmp_path):
    path = tmp_path / "k.profile"
    path.write_text(PROFILE)
    phi = {w for w in itertools.product((False, True), repeat=3) if (not w[2] or w[0]) and (not w[1] or w[0])}
    expected = twin(op, {(False, False, True)}, phi, [1, 1, 0])
    for profile in (vantrel.Profile.from_text(PROFILE), str(path)):
        r = change(op, profile)
        assert listed(r, 3) == expected
        assert {tuple(m.atoms) for m in r.models} == {tuple(a for a, t in zip("abc", w) if t) for w in expected}


@pytest.mark.parametrize("op", REVISIONS + UPDATES)
def test_entailment_and_consistency_against_the_twin(op):
    """Every result answers entails and consistent about its models; only
    dalal's, a merge, has a table."""
    rng = random.Random("questions " + op)
    formulas = [("a", lambda w: w[0]), ("!a | b", lambda w: not w[0] or w[1]), ("a & c", lambda w: w[0] and w[2]),
                ("b -> (a | c)", lambda w: not w[1] or w[0] or w[2]), ("false", lambda w: False),
                ("true", lambda w: True)]
    for _ in range(8):
        n, base, information, weights = random_case(rng)
        n = max(n, 3)
        degenerate = not (models_of(base, n) and models_of(information, n))
        profile = vantrel.Profile([base], information, atoms=["a", "b", "c", "d"][:n], atom_weights=weights +
                                  [1] * (n - len(weights)))
        result = change(op, profile)
        changed = twin(op, models_of(base, n), models_of(information, n), weights + [1] * (n - len(weights)))
        for f, holds in formulas:
            satisfying = {w for w in itertools.product((False, True), repeat=n) if holds(w)}
            entails, consistent = result.entails(f), result.consistent(f)
            assert bool(entails) == (changed <= satisfying), (op, f)
            assert bool(consistent) == bool(changed & satisfying), (op, f)
            if not entails:
                assert tuple(l > 0 for l in entails.witness.literals[:n]) in changed - satisfying
            if consistent:
                assert tuple(l > 0 for l in consistent.witness.literals[:n]) in changed & satisfying
        if op == "dalal" and not degenerate:
            assert result.table(frame=False)
            assert result.explain("a").change is None
        else:  # no merge ran: no table, the explanation in the operator's terms
            with pytest.raises(vantrel.UsageError) as e:
                result.table()
            assert "no distances" in e.value.message
            assert result.explain("a").change == op


def least_differences(w, k, weights):
    """The ⊆-least differences of w with the models of K."""
    return minimal({difference(w, b, weights) for b in k})


def check_facts(op, e, w, k, phi, weights, names):
    """The facts an explanation names hold by the definitions: its base
    model is one of K, its difference is w's with it, the minimal
    difference and the distances are those the verdict claims."""
    index = {a: i for i, a in enumerate(names)}

    def atoms_of(listed_atoms):
        return frozenset(index[a] for a in listed_atoms)

    b = None
    if e.base_model is not None:
        b = tuple(i in atoms_of(e.base_model) for i in range(len(w)))
        assert b in k
        assert atoms_of(e.change_difference) == difference(w, b, weights)
    if w not in phi or not k or (op in ("fullmeet", "borgida") and k & phi) or op == "fullmeet":
        return
    everyone = minimal({difference(m, v, weights) for m in phi for v in k})
    d = atoms_of(e.change_difference) if e.change_difference is not None else None
    m = atoms_of(e.change_minimal) if e.change_minimal is not None else frozenset()
    if op == "satoh":
        assert d is not None
        if e.in_result:
            assert d in everyone
        else:  # a least difference of w, containing a smaller minimal one
            assert d in least_differences(w, k, weights) and m in everyone and m < d
    elif op == "weber":
        omega = frozenset().union(*everyone) if everyone else frozenset()
        assert m == omega
        if e.in_result:
            assert d <= omega
    elif op == "forbus":
        assert b is not None
        least = min(cost(difference(v, b, weights), weights) for v in phi)
        assert e.least_distance == least
        assert e.change_distance == cost(difference(w, b, weights), weights)
        assert (e.change_distance == least) == e.in_result
    else:  # winslett, borgida when K ∧ φ has no model
        assert b is not None
        theirs = minimal({difference(v, b, weights) for v in phi})
        if e.in_result:
            assert d in theirs
        else:
            assert m < d and any(difference(v, b, weights) == m for v in phi)

            def shown(s):
                return "{" + ", ".join(names[i] for i in sorted(s)) + "}"
            assert e.verdict.endswith("(with %s: %s inside %s)" % (shown(atoms_of(e.base_model)), shown(m), shown(d)))


@pytest.mark.parametrize("op", REVISIONS + UPDATES)
def test_explanations_against_the_twin(op):
    """Every interpretation of random small profiles explained: in the
    result exactly when the twin has it, the verdict the command line's,
    and the facts it names true by the definitions."""
    rng = random.Random("explain " + op)
    names = ["a", "b", "c", "d"]
    verdicts = set()
    for _ in range(12):
        n, base, information, weights = random_case(rng)
        k, phi = models_of(base, n), models_of(information, n)
        profile = vantrel.Profile([base], information, atoms=names[:n], atom_weights=weights)
        result = change(op, profile)
        changed = twin(op, k, phi, weights)
        for w in itertools.product((False, True), repeat=n):
            e = result.explain([a for a, t in zip(names, w) if t])
            where = (op, n, base, information, weights, w, e.verdict)
            if op == "dalal" and k and phi:  # a merge
                assert e.change is None and e.merged == (w in changed), where
                continue
            assert e.change == op, where
            assert e.in_result == (w in changed), where
            assert e.verdict.startswith("in the result: " if e.in_result else "not in the result: "), where
            assert e.atoms == [a for a, t in zip(names, w) if t]
            assert e.distances is None and e.merged is None and e.aggregate is None
            check_facts(op, e, w, k, phi, weights, names)
            verdicts.add((e.in_result, e.base_model is not None))
    assert {True, False} <= {i for i, _ in verdicts}
    if op in ("satoh", "weber", "forbus", "winslett", "borgida"):
        assert (True, True) in verdicts


def test_an_explanation_is_the_command_lines_line(tmp_path, vantrel_bin):
    """The verdict is the line -explain prints, word for word."""
    path = tmp_path / "k.profile"
    path.write_text(PROFILE)
    for op in REVISIONS[1:] + UPDATES:
        for atoms in ("", "a", "a b", "c"):
            e = change(op, str(path)).explain(atoms)
            word = "-update" if op in UPDATES else "-revise"
            run = subprocess.run([vantrel_bin, str(path), str(tmp_path / "out"), word, op, "-explain", atoms],
                                 capture_output=True, text=True)
            assert "c   %s: %s\n" % (op, e.verdict) in run.stdout + run.stderr, (op, atoms)


@pytest.mark.parametrize("call, error, words", [
    (lambda p: vantrel.revise(p, "forbus"), vantrel.UsageError, "Unknown revision operator: forbus"),
    (lambda p: vantrel.update(p, "satoh"), vantrel.UsageError, "Unknown update operator: satoh"),
    (lambda p: vantrel.revise(vantrel.Profile([[[1]], [[2]]]), "satoh"), vantrel.InputError,
     "exactly one source, the base: the instance has 2"),
    (lambda p: vantrel.update(vantrel.Profile([], [[1]], atoms=1), "winslett"), vantrel.InputError,
     "the instance has 0"),
    (lambda p: vantrel.revise(p, "satoh", enumeration_limit=1), vantrel.InputError, "minimal differences"),
    (lambda p: vantrel.update(vantrel.Profile([[[1, 2]]], atoms=2), "forbus", enumeration_limit=2),
     vantrel.InputError, ""),
    (lambda p: vantrel.revise(p, "weber", enumeration_limit=0), vantrel.UsageError, "enumeration limit"),
], ids=["revision by an update", "update by a revision", "two sources", "no source", "limit of differences",
        "limit of models", "limit zero"])
def test_errors(call, error, words):
    profile = vantrel.Profile([[[-1], [-2], [3]]], [[-3, 1]], atoms=3)
    with pytest.raises(error) as e:
        call(profile)
    assert words in e.value.message
    assert e.value.status == (64 if error is vantrel.UsageError else 3)


def test_a_pickled_result_answers_again():
    """A result sent through a pickle (to a worker process) changes its
    profile again for the questions, by the same operator."""
    import pickle
    k = vantrel.Profile([["!a & !b & !c"]], constraint=["a | (b & c)"], atoms=["a", "b", "c"])
    for op, entailed in (("satoh", "!a -> (b & c)"), ("forbus", "a & !b & !c")):
        kept = change(op, k)
        r = pickle.loads(pickle.dumps(kept))
        assert r.operator == op
        assert bool(r.entails(entailed))
        assert not r.entails("b")
        for atoms in ("a", "b c", "a b"):
            assert r.explain(atoms).verdict == kept.explain(atoms).verdict
