"""The postulates as a call: ``vantrel.postulates`` on random profiles against
the command line's verdicts and counterexamples (each counterexample's
merged bases against a brute-force merging of its profiles' text, written
here), and on the caller's own profiles against a brute-force check of the
postulates written here, on the counterexamples the random checker finds,
and the refusals."""

import itertools
import os
import random
import re
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import vantrel
from conftest import aggregate

NAMES = ("IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC6", "IC7", "IC8", "Maj", "Arb")


def verdict_blocks(out, names):
    """The verdict of each postulate named by the pattern `names` in the
    checker's output: None when it holds, else the lines that follow it."""
    verdicts, current = {}, None
    for line in out.splitlines(keepends=True):
        m = re.match(names + r" (holds|fails)", line)
        if m:
            current = m.group(1)
            verdicts[current] = None if m.group(2) == "holds" else ""
        else:
            verdicts[current] += line
    return verdicts


def command_line(vantrel_bin, distance, aggregation, within, count, atoms, seed, extra=()):
    """The verdict of each postulate: None when it holds, else the lines of its counterexample."""
    args = [vantrel_bin, "-postulates", "-d", distance, "-a", aggregation, "-count", str(count),
            "-atoms", str(atoms), "-seed", str(seed)] + (["-within", within] if within else []) + list(extra)
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    return verdict_blocks(out, r"(IC\d|Maj|Arb)")


# A brute-force merging of a profile's text (the counterexamples' profile
# format: "atoms", "constraint", "source sK [W]", one formula a line), each
# formula evaluated by Python: the distance to a source is the least one to
# a model of all its formulas, or with `within` the sum or the largest of
# the least distances to each formula's models.

def formula_models(formula, atoms):
    expr = re.sub(r"[A-Za-z_][A-Za-z0-9_]*",
                  lambda m: {"true": "True", "false": "False"}.get(m.group(0), "v[%r]" % m.group(0)), formula)
    expr = expr.replace("!", " not ").replace("&", " and ").replace("|", " or ")
    found = set()
    for bits in itertools.product((False, True), repeat=len(atoms)):
        v = dict(zip(atoms, bits))
        if eval(expr, {}, {"v": v}):
            found.add(frozenset(a for a in atoms if v[a]))
    return found


def parse(text):
    atoms, constraint, sources, current = [], [], [], None
    for line in text.splitlines():
        words = line.split()
        if words[0] == "atoms":
            atoms = words[1:]
        elif words[0] == "constraint":
            current = constraint
        elif words[0] == "source":
            sources.append(([], int(words[2]) if len(words) > 2 else 1))
            current = sources[-1][0]
        else:
            current.append(line.strip())
    return atoms, constraint, sources


def brute_base(text, distance, aggregation, within):
    atoms, constraint, sources = parse(text)
    every = [frozenset(a for a, b in zip(atoms, bits) if b) for bits in itertools.product((0, 1), repeat=len(atoms))]

    def dist(w, v):
        d = len(w ^ v)
        return d if distance == "hamming" else min(d, 1)

    def least(w, models):
        return min(dist(w, v) for v in models)

    mu = set(every)
    for f in constraint:
        mu &= formula_models(f, atoms)
    scored = []
    for w in mu:
        ds = []
        for items, _ in sources:
            per = [formula_models(f, atoms) for f in items]
            if within is None:
                ds.append(least(w, set.intersection(*per)))
            else:
                item = [least(w, m) for m in per]
                ds.append(sum(item) if within == "sum" else max(item))
        scored.append((aggregate(aggregation, ds, [s[1] for s in sources], 2), w))
    if not scored:
        return frozenset()
    best = min(a for a, _ in scored)
    return frozenset(w for a, w in scored if a == best)


# Few rounds each (the sanitizer build runs them too), every case but two
# breaking some postulate on its draws.
RANDOM_CASES = [
    ("hamming", "sum", None, 40, 3, 0),
    ("hamming", "max", None, 40, 3, 0),
    ("drastic", "max", None, 30, 3, 3),
    ("hamming", "leximax", None, 40, 3, 1),
    ("hamming", "psum", None, 30, 2, 5),
    ("drastic", "sum", "sum", 30, 2, 0),
    ("hamming", "max", "max", 30, 3, 2),
]


@pytest.mark.parametrize("distance,aggregation,within,count,atoms,seed", RANDOM_CASES)
def test_random_profiles_give_the_command_lines_verdicts(vantrel_bin, distance, aggregation, within, count, atoms,
                                                           seed):
    got = vantrel.postulates(distance=distance, aggregation=aggregation, within=within, count=count, atoms=atoms,
                             seed=seed)
    expected = command_line(vantrel_bin, distance, aggregation, within, count, atoms, seed)
    assert list(got) == list(NAMES) == list(expected)
    for name in NAMES:
        if expected[name] is None:
            assert got[name] is None, name
            continue
        c = got[name]
        assert isinstance(c, vantrel.Counterexample) and str(c) == expected[name], name
        assert c.why.startswith(name + ": ")
        for label, profile in c.profiles.items():
            assert isinstance(profile, vantrel.Profile)
            assert c.bases[label] == brute_base(profile.text, distance, aggregation, within), (name, label)
        for label, formula in c.formulas.items():
            vantrel._vantrel.check_formula(formula)


def test_some_random_verdicts_fail():
    # Max breaks IC6 and Maj on these draws: the table above compares
    # counterexamples, not only lines that say "holds".
    got = vantrel.postulates(aggregation="max", count=30)
    assert got["IC6"] is not None and got["Maj"] is not None
    assert all(got[n] is None for n in NAMES if n not in ("IC6", "Maj"))


# The caller's own profiles, against a brute-force check of the postulates
# on model sets: each profile clauses over a, b, c, its sources consistent.

ATOMS = ["a", "b", "c"]
EVERY = [frozenset(a for a, b in zip(ATOMS, bits) if b) for bits in itertools.product((0, 1), repeat=3)]


def clause_models(clauses):
    return {w for w in EVERY if all(any((ATOMS[abs(l) - 1] in w) == (l > 0) for l in c) for c in clauses)}


def merged(constraint, sources, distance, aggregation):
    mu = clause_models(constraint)
    scored = []
    for w in mu:
        ds = [min(len(w ^ v) if distance == "hamming" else min(len(w ^ v), 1) for v in clause_models(s))
              for s in sources]
        scored.append((aggregate(aggregation, ds, [1] * len(sources), 2), w))
    best = min((a for a, _ in scored), default=None)
    return frozenset(w for a, w in scored if a == best)


def brute_postulates(profiles, distance, aggregation):
    """IC0, IC1, IC2, IC5, IC6, IC7, IC8 as the call states their premises:
    a key for each met, True when it holds wherever met."""
    out = {}

    def met(name, holds):
        out[name] = out.get(name, True) and holds

    for mu, e in profiles:
        d, m = merged(mu, e, distance, aggregation), clause_models(mu)
        met("IC0", d <= m)
        if m:
            met("IC1", bool(d))
        agreed = set(m)
        for s in e:
            agreed &= clause_models(s)
        if agreed:
            met("IC2", d == agreed)
    for (i, (mi, ei)), (j, (mj, ej)) in itertools.permutations(enumerate(profiles), 2):
        di, dj = merged(mi, ei, distance, aggregation), merged(mj, ej, distance, aggregation)
        Mi, Mj = clause_models(mi), clause_models(mj)
        if i < j and Mi == Mj and Mi:
            du = merged(mi, ei + ej, distance, aggregation)
            met("IC5", di & dj <= du)
            if di & dj:
                met("IC6", du <= di & dj)
        if Mi:
            dc = merged(mi + mj, ei, distance, aggregation)
            met("IC7", di & Mj <= dc)
            if di & Mj:
                met("IC8", dc <= di & Mj)
    return out


def random_clauses(rng, count):
    return [[rng.choice((1, -1)) * a for a in rng.sample((1, 2, 3), rng.randint(1, 2))] for _ in range(count)]


def random_user_profiles(rng):
    shared = random_clauses(rng, rng.randint(0, 1))
    profiles = []
    for _ in range(rng.randint(2, 3)):
        mu = shared if rng.random() < 0.6 else random_clauses(rng, rng.randint(0, 2))
        sources = []
        while len(sources) < rng.randint(1, 3):
            s = random_clauses(rng, rng.randint(1, 2))
            if clause_models(s):
                sources.append(s)
        profiles.append((mu, sources))
    return profiles


@pytest.mark.parametrize("distance,aggregation", [("hamming", "sum"), ("drastic", "sum"), ("hamming", "max"),
                                                  ("drastic", "max"), ("hamming", "leximax")])
def test_own_profiles_against_brute_force(distance, aggregation):
    failures = 0
    for seed in range(10):
        rng = random.Random(seed * 31 + len(aggregation))
        parts = random_user_profiles(rng)
        profiles = [vantrel.Profile(sources, mu, atoms=ATOMS) for mu, sources in parts]
        got = vantrel.postulates(distance=distance, aggregation=aggregation, profiles=profiles)
        expected = brute_postulates(parts, distance, aggregation)
        for name, holds in expected.items():
            assert name in got, name
            assert (got[name] is None) == holds, (name, parts)
            if got[name] is not None:
                failures += 1
                for label, profile in got[name].profiles.items():
                    assert got[name].bases[label] == vantrel.merge(profile, distance=distance,
                                                                   aggregation=aggregation, models=0).base
        assert set(got) - set(expected) <= {"IC3", "IC4", "Maj", "Arb"}
        if aggregation == "sum":
            assert all(v is None for v in got.values()), parts
    # Max breaks IC6 on some of these draws: failures are compared too.
    assert failures > 0 or aggregation != "max"


def clauses_of(models):
    """Clauses over a, b, c whose models are `models`."""
    return [[-(v + 1) if ATOMS[v] in w else v + 1 for v in range(3)] for w in EVERY if w not in models]


def brute_arbitration(parts, distance, aggregation):
    """Arb on every two profiles of one source each: None when no pair meets
    its premise, else whether it holds on every pair that does."""
    verdict = None
    for (mu1, (k1,)), (mu2, (k2,)) in itertools.combinations(parts, 2):
        m1, m2 = clause_models(mu1), clause_models(mu2)
        d1 = merged(mu1, [k1], distance, aggregation)
        if d1 != merged(mu2, [k2], distance, aggregation) or m1 <= m2 or m2 <= m1:
            continue
        if merged(clauses_of(m1 ^ m2), [k1, k2], distance, aggregation) != m1 ^ m2:
            continue
        verdict = (verdict is not False) and merged(clauses_of(m1 | m2), [k1, k2], distance, aggregation) == d1
    return verdict


@pytest.mark.parametrize("distance,aggregation", [("hamming", "max"), ("hamming", "sum"), ("drastic", "leximax")])
def test_arbitration_on_own_profiles_against_brute_force(distance, aggregation):
    met = 0
    for seed in range(12):
        rng = random.Random(seed)
        parts = []
        for _ in range(8):
            # Constraints and sources drawn by their models, most constraints
            # sharing one model with the others.
            models = {EVERY[0]} if rng.random() < 0.7 else set()
            models |= set(rng.sample(EVERY, rng.randint(1, 2)))
            source = clauses_of(set(rng.sample(EVERY, rng.randint(1, 2))))
            parts.append((clauses_of(models), [source]))
        profiles = [vantrel.Profile(sources, mu, atoms=ATOMS) for mu, sources in parts]
        got = vantrel.postulates(distance=distance, aggregation=aggregation, profiles=profiles)
        expected = brute_arbitration(parts, distance, aggregation)
        if expected is None:
            assert "Arb" not in got
            continue
        met += 1
        assert (got["Arb"] is None) == expected, parts
    assert met > 0


# The counterexample of the random checker, its profiles given as the
# caller's: the same postulate fails on them (the same words where both
# checks word it alike).
@pytest.mark.parametrize("distance,aggregation,within,name,labels,same_why", [
    ("hamming", "max", None, "IC6", ["E1 under mu", "E2 under mu"], True),
    ("drastic", "max", None, "IC6", ["E1 under mu", "E2 under mu"], True),
    ("hamming", "max", None, "Maj", ["E1 under mu", "E2 under mu"], False),
    ("hamming", "sum", "sum", "IC3", ["E1 under mu", "E1' under mu'"], False),
    ("drastic", "leximax", "sum", "IC4", ["K1+K2 under mu"], True),
])
def test_the_random_counterexamples_fail_as_own_profiles(distance, aggregation, within, name, labels, same_why):
    c = vantrel.postulates(distance=distance, aggregation=aggregation, within=within, count=40)[name]
    own = vantrel.postulates(distance=distance, aggregation=aggregation, within=within,
                             profiles=[c.profiles[l] for l in labels])
    assert own[name] is not None
    assert own[name].profiles["profiles[0]"] is c.profiles[labels[0]]
    assert own[name].bases["profiles[0]"] == c.bases[labels[0]]
    # Maj tries n up to a bound of its own on the caller's profiles (from
    # their largest distance), the random checker up to one from the atoms.
    assert own[name].why == c.why if same_why else own[name].why.startswith(name + ": ")
    assert "# profile profiles[0]\n" + c.profiles[labels[0]].text in str(own[name])


def test_own_profiles_of_formulas_and_a_file(source_dir):
    council = vantrel.Profile.from_file(source_dir + "/examples/council.profile")
    mine = vantrel.Profile(sources=[["pool & !tennis"], ["parking", "tennis | pool"]],
                           constraint=["!(pool & tennis & parking)"], atoms=["pool", "tennis", "parking"])
    got = vantrel.postulates(aggregation="max", profiles=[council, mine])
    assert {"IC0", "IC1", "IC2", "IC5", "IC6", "IC7", "IC8", "Maj"} <= set(got)
    assert got["IC0"] is None and got["IC1"] is None
    got = vantrel.postulates(aggregation="sum", profiles=[council, mine])
    assert all(v is None for v in got.values())


# The options of quota and owa reach the checker: the command line's
# verdicts and counterexamples, each counterexample's profiles merged again
# under the same options giving its bases.
@pytest.mark.parametrize("distance,aggregation,options,extra", [
    ("drastic", "quota", {}, []),
    ("drastic", "quota", {"quota": 2}, ["-quota", "2"]),
    ("hamming", "owa", {"owa": [3, 2, 1]}, ["-owa", "3,2,1"]),
    ("drastic", "owa", {"owa": [1, 0]}, ["-owa", "1,0"]),
])
def test_quota_and_owa_give_the_command_lines_verdicts(vantrel_bin, distance, aggregation, options, extra):
    got = vantrel.postulates(distance=distance, aggregation=aggregation, count=30, atoms=2, seed=1, **options)
    expected = command_line(vantrel_bin, distance, aggregation, None, 30, 2, 1, extra)
    assert list(got) == list(expected)
    for name, c in got.items():
        assert (c is None) == (expected[name] is None), name
        if c is None:
            continue
        assert str(c) == expected[name], name
        for label, profile in c.profiles.items():
            weight = sum(s.weight for s in profile.sources)
            merged_options = dict(options)
            if aggregation == "quota" and "quota" not in options:
                merged_options["quota"] = weight // 2 + 1
            if merged_options.get("quota", 0) > weight:
                continue  # the checker takes every model of mu there, as no source set reaches the quota
            if aggregation == "owa":
                ws = options["owa"]
                merged_options["owa"] = (ws + [ws[-1]] * weight)[:weight]
            r = vantrel.merge(profile, distance=distance, aggregation=aggregation, **merged_options)
            assert r.base == c.bases[label], (name, label)


@pytest.mark.parametrize("call,message", [
    (lambda: vantrel.postulates(aggregation="owa"), "-owa is required with -a owa"),
    (lambda: vantrel.postulates(aggregation="sum", quota=2), "-quota goes with -a quota only"),
    (lambda: vantrel.postulates(aggregation="quota"), "-a quota takes -d drastic only"),
    (lambda: vantrel.postulates(aggregation="median"), "Unknown aggregator: median"),
    (lambda: vantrel.postulates(distance="euclid"), "Unknown distance: euclid"),
    (lambda: vantrel.postulates(within="min"), "Unknown within-source aggregation: min"),
    (lambda: vantrel.postulates(atoms=7), "-atoms must be a number of atoms from 1 to 6: 7"),
    (lambda: vantrel.postulates(count=0), "-count must be a number of profiles from 1 to 1000000: 0"),
    (lambda: vantrel.postulates(seed=-1), "-seed must be an integer from 0 to 4294967295: -1"),
    (lambda: vantrel.postulates(profiles=[]), "holds no profile"),
    (lambda: vantrel.postulates(profiles=["a"]), "profiles[0] is a str, not a Profile"),
    (lambda: vantrel.postulates(profiles=[vantrel.Profile([[[1]]], atoms=["a"]),
                                          vantrel.Profile([[[1]]], atoms=["b"])]), "the same atoms"),
])
def test_refusals(call, message):
    with pytest.raises(vantrel.UsageError) as e:
        call()
    assert message in e.value.message


@pytest.mark.parametrize("call", ['aggregation="max"', 'revise="satoh", atoms=6'])
def test_an_interrupt_ends_the_rounds(call):
    # A million rounds would take hours: Ctrl-C ends them, KeyboardInterrupt.
    script = textwrap.dedent("""\
        import sys, vantrel
        print("started", flush=True)
        try:
            vantrel.postulates(%s, count=1000000)
        except KeyboardInterrupt:
            print("interrupted", flush=True); sys.exit(7)
        """) % call
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, env=os.environ.copy())
    try:
        assert child.stdout.readline().strip() == b"started"
        time.sleep(0.5)  # into the rounds (an earlier Ctrl-C is a KeyboardInterrupt too)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 7 and out.strip() == b"interrupted"


def test_a_counterexample_in_a_notebook():
    c = vantrel.postulates(aggregation="max", count=30)["IC6"]
    page = c._repr_html_()
    assert page.count("<pre>") == len(c.profiles) == 3
    for label, profile in c.profiles.items():
        assert "<b>%s</b>, merged base: " % label in page
        assert profile.text.splitlines()[1] in page
    assert "IC6: the merged bases of E1 and E2 meet" in page


# The postulates of revision and update.

REVISIONS = ("dalal", "fullmeet", "satoh", "weber", "borgida")
UPDATES = ("forbus", "winslett")


def change_command_line(vantrel_bin, word, op, count, atoms, seed):
    """Each verdict of `vantrel -postulates -revise OP` (`-update OP`): None
    when it holds, else the lines of its counterexample."""
    out = subprocess.run([vantrel_bin, "-postulates", word, op, "-count", str(count), "-atoms", str(atoms),
                          "-seed", str(seed)], capture_output=True, text=True, check=True).stdout
    return verdict_blocks(out, r"([RU]\d)")


@pytest.mark.parametrize("op,count,atoms,seed", [(op, 40, 3, 3) for op in REVISIONS + UPDATES] + [
    ("weber", 30, 2, 1), ("satoh", 25, 4, 5), ("borgida", 20, 3, 9), ("winslett", 20, 4, 2), ("forbus", 30, 1, 0)])
def test_change_postulates_give_the_command_lines_verdicts(vantrel_bin, op, count, atoms, seed):
    update = op in UPDATES
    word, names = ("-update", ["U%d" % k for k in range(1, 9)]) if update else \
        ("-revise", ["R%d" % k for k in range(1, 7)])
    expected = change_command_line(vantrel_bin, word, op, count, atoms, seed)
    got = vantrel.postulates(count=count, atoms=atoms, seed=seed, **{word[1:]: op})
    assert list(got) == names == list(expected)
    atom_names = [chr(ord("a") + v) for v in range(atoms)]
    call = vantrel.update if update else vantrel.revise
    for name in names:
        c = got[name]
        assert (c is None) == (expected[name] is None), name
        if c is None:
            continue
        assert str(c) == expected[name]
        assert c.postulate == name and ("# %s\n" % c.why) in str(c) and c.why.startswith(name + ": ")
        assert c.profiles and set(c.bases) == set(c.profiles)
        assert ("# %s base: " % ("updated" if update else "revised")) in str(c)
        assert (", %s base: " % ("updated" if update else "revised")) in c._repr_html_()
        for label, profile in c.profiles.items():
            # K the one source, phi the constraint; the changed base is the
            # operator's on that profile, and inside phi (R1, U1).
            assert isinstance(profile, vantrel.Profile) and profile.atom_names == atom_names
            assert [s.name for s in profile._read.instance.sources] == ["K"]
            base = c.bases[label]
            assert isinstance(base, frozenset) and all(isinstance(m, frozenset) for m in base)
            assert call(profile, op, models=0).base == base, (name, label)
            phi = frozenset(frozenset(m) for m in formula_models(
                " & ".join("(%s)" % l.strip() for l in profile.text.split("constraint\n")[1]
                           .split("source K\n")[0].splitlines()), atom_names))
            assert base <= phi
        if name in ("R5", "R6", "U5"):
            # What breaks, from the bases: (K o phi) & psi against K o (phi & psi).
            first, second = c.bases.values()
            psi = frozenset(frozenset(m) for m in formula_models(c.formulas["psi"], atom_names))
            if name == "R6":
                assert first & psi and not second <= first & psi
            else:
                assert not first & psi <= second


def test_some_change_postulates_fail():
    # The random bases find the known failures: Satoh's and Borgida's
    # revisions break R6, Weber's R5 and R6; the others hold throughout.
    failing = {op: [n for n, c in vantrel.postulates(count=60, seed=3, **{
        "update" if op in UPDATES else "revise": op}).items() if c is not None] for op in REVISIONS + UPDATES}
    assert failing == {"dalal": [], "fullmeet": [], "satoh": ["R6"], "weber": ["R5", "R6"], "borgida": ["R6"],
                       "forbus": [], "winslett": []}


@pytest.mark.parametrize("options,word", [
    (dict(revise="satoh", update="forbus"), ["The options -revise and -update name two changes: give one"]),
    (dict(revise="satoh", distance="drastic"), ["-d", "drastic"]),
    (dict(update="forbus", aggregation="max"), ["-a", "max"]),
    (dict(revise="dalal", within="sum"), ["-within", "sum"]),
    (dict(revise="weber", quota=2), ["-quota", "2"]),
    (dict(update="winslett", owa=[1, 2]), ["-owa", "1,2"]),
    (dict(revise="forbus"), ["Unknown revision operator: forbus (dalal, fullmeet, satoh, weber or borgida)"]),
    (dict(update="satoh"), ["Unknown update operator: satoh (forbus or winslett)"]),
    (dict(revise="satoh", atoms=7), ["-atoms", "7"]),
])
def test_change_postulates_refusals_are_the_command_lines(vantrel_bin, options, word):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.postulates(**options)
    if len(word) == 1:
        assert e.value.message == word[0]
        return
    # The same line as the command line's for the same options.
    args = [vantrel_bin, "-postulates"]
    for key in ("revise", "update"):
        if key in options:
            args += ["-" + key, options[key]]
    args += word
    line = subprocess.run(args, capture_output=True, text=True).stderr.splitlines()[0]
    assert "c " + e.value.message == line


@pytest.mark.parametrize("options,message", [
    (dict(revise="satoh", profiles=[vantrel.Profile([[[1]]], atoms=["a"])]),
     "profiles=[...] goes with merging, not with revise"),
    (dict(update="forbus", profiles=[]), "profiles=[...] goes with merging, not with update"),
    (dict(revise=3), "revise must be an operator's name, not 3"),
    (dict(update=""), "update must be an operator's name, not ''"),
])
def test_change_postulates_refuse_profiles(options, message):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.postulates(**options)
    assert message in e.value.message
