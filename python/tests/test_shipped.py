"""solver="shipped": the shipped solver found beside the module (here the
build folder's), its merged bases those of the brute force, and the error
when it is not there."""

import os
import shutil

import pytest

import vantrel
from conftest import brute_merge


def test_found_in_the_build_folder():
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(vantrel.__file__))))
    assert vantrel.shipped_solver() == os.path.join(build, "maxsat-portfolio")
    assert os.access(vantrel.shipped_solver(), os.X_OK)


@pytest.mark.skipif(shutil.which("clasp") is None, reason="the shipped solver runs clasp")
@pytest.mark.parametrize("agg", ["sum", "max", "leximax"])
def test_merges_as_the_brute_force(agg, source_dir):
    p = vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.txt"))
    n = p.atom_count
    expected, optimum = brute_merge(n, p.constraint, [s.clauses for s in p.sources], [s.weight for s in p.sources],
                                    [1] * n, "hamming", agg)
    r = vantrel.merge(p, aggregation=agg, solver="shipped")
    assert r.optimum == optimum
    assert {tuple(m.literals) for m in r.models} == expected
    assert r.report["options"]["solver"] == vantrel.shipped_solver()


def test_missing_is_a_solver_error(monkeypatch, source_dir, tmp_path):
    monkeypatch.setattr(vantrel._shipped, "_candidates", lambda: iter(()))
    assert vantrel.shipped_solver() is None
    p = vantrel.Profile.from_file(os.path.join(source_dir, "examples", "council.txt"))
    with pytest.raises(vantrel.SolverError) as e:
        vantrel.merge(p, solver="shipped")
    assert e.value.status == 2 and "maxsat-portfolio is not installed" in e.value.message
    # A program of that name in the current folder is "./shipped", as any path.
    monkeypatch.chdir(tmp_path)
    with pytest.raises(vantrel.SolverError) as e:
        vantrel.merge(p, solver="./shipped")
    assert "./shipped" in e.value.message
