"""Profiles of formulas (a profile file, a profile text, formulas in Python)
list what the program reads: their clauses and names against the DIMACS
twins of the examples, their DIMACS text against the command line's
-dimacs, and their clauses against the merged base they give."""

import os
import subprocess

import pytest

import vantrel
from conftest import brute_merge

TWINS = ["agents", "council", "majority", "meeting", "survey", "weighted"]


def dimacs_of_command_line(vantrel_bin, path, tmp_path):
    out = tmp_path / "out"
    done = subprocess.run([vantrel_bin, str(path), str(out), "-dimacs"], capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return (tmp_path / "out.cnf").read_text()


def shape(profile):
    return (profile.atom_count, profile.constraint, [(s.clauses, s.weight) for s in profile.sources])


@pytest.mark.parametrize("name", TWINS)
def test_profile_file_and_text_list_their_dimacs_twin(name, source_dir, vantrel_bin, tmp_path):
    path = os.path.join(source_dir, "examples", name + ".profile")
    twin = vantrel.Profile.from_file(os.path.join(source_dir, "examples", name + ".txt"))
    with open(path) as f:
        text = f.read()
    cli = dimacs_of_command_line(vantrel_bin, path, tmp_path)
    for profile in (vantrel.Profile.from_file(path), vantrel.Profile.from_text(text)):
        assert shape(profile) == shape(twin)
        assert profile.to_dimacs() == cli
        assert vantrel.Profile.from_text(profile.to_dimacs()).constraint == twin.constraint


def test_council_three_ways(source_dir):
    path = os.path.join(source_dir, "examples", "council.profile")
    with open(path) as f:
        text = f.read()
    formulas = vantrel.Profile(
        sources=[["pool & tennis & parking"]] * 2 + [["!pool & !tennis & !parking"], ["!pool & tennis & parking"]],
        constraint=["!(pool & tennis & parking)"], atoms=["pool", "tennis", "parking"],
        source_names=["m1", "m2", "m3", "m4"])
    made = {"file": vantrel.Profile.from_file(path), "text": vantrel.Profile.from_text(text), "formulas": formulas}
    for p in made.values():
        assert p.atom_names == ["pool", "tennis", "parking"]
        assert [s.name for s in p.sources] == ["m1", "m2", "m3", "m4"]
        assert p.constraint == [[-1, -2, -3]] and p.sources[3].clauses == [[-1], [2], [3]]
    # Named by what they were read from, never by a temporary file.
    assert repr(made["file"]) == "Profile(%r, 3 atoms, 4 sources)" % path
    assert repr(made["text"]) == "Profile(profile text, 3 atoms, 4 sources)"
    assert repr(made["formulas"]) == "Profile(3 atoms, 4 sources)"


# Formulas that are no clause sets: the auxiliaries of their encoding follow
# the atoms, and the definitions of the sources' ones stand in the constraint.
FORMULAS = dict(sources=[["a -> (b & c)"], ["!a | (b <-> c)", "c"], ["a & !c"]], constraint=["a | b | c"],
                source_weights=[1, 2, 1], atoms=["a", "b", "c"], atom_weights=[2, 1, 1])


@pytest.mark.parametrize("agg", ["sum", "max", "leximax"])
def test_listed_clauses_are_those_merged(agg, solver, vantrel_bin, tmp_path):
    p = vantrel.Profile(**FORMULAS)
    assert p.atom_count == 3 and p.atom_names == ["a", "b", "c"]
    variables = max(abs(l) for c in p.constraint + [c for s in p.sources for c in s.clauses] for l in c)
    assert variables > 3
    weights = list(p._read.instance.atom_weights)
    assert weights[:3] == [2, 1, 1] and set(weights[3:]) == {0}
    merged, optimum = brute_merge(variables, p.constraint, [s.clauses for s in p.sources],
                                  [s.weight for s in p.sources], weights, "hamming", agg)
    r = vantrel.merge(p, aggregation=agg, solver=solver)
    assert {tuple(m.literals) for m in r.models} == {m[:3] for m in merged}
    assert r.optimum == optimum
    text = tmp_path / "formulas.profile"
    text.write_text(p.text)
    assert p.to_dimacs() == dimacs_of_command_line(vantrel_bin, text, tmp_path)


def test_dimacs_format_under_a_profile_name(tmp_path, solver):
    # format="dimacs" holds for the merging too, not only for the listing.
    path = tmp_path / "two.profile"
    path.write_text("p cnf 2 2\ns 1\n1 0\ns 1\n-1 2 0\n")
    p = vantrel.Profile.from_file(path, format="dimacs")
    assert p.sources[1].clauses == [[-1, 2]]
    r = vantrel.merge(p, solver=solver)
    assert r.optimum == 0 and {tuple(m.literals) for m in r.models} == {(1, 2)}
