"""`pip install .` as a Python user runs it: a copy of the sources in a
scratch folder, a fresh venv on Debian's interpreter with its packages
(pybind11, setuptools), nothing downloaded (--no-index,
--no-build-isolation).  The module then merges from another folder with its
engine and with the shipped solver it finds by itself, the `vantrel` command
runs, no test was built, and `pip uninstall` removes every file it put.

A ctest of its own (Python.Install), left out of the module's suite: it
builds the project once more."""

import json
import os
import shutil
import subprocess
import sys

import pytest

import vantrel
from conftest import brute_merge

PROGRAMS = ["vantrel", "maxsat-portfolio", "vantrel-maxsat"]

# Run by the venv's interpreter in a folder of its own: the merged bases of
# the council under max, with the engine and with the shipped solver, and
# where the module and the solver were found.
SCRIPT = r"""
import json, sys, vantrel
p = vantrel.Profile.from_file(sys.argv[1])
out = {"module": vantrel.__file__, "shipped": vantrel.shipped_solver(), "runs": {}}
for solver in sys.argv[2:]:
    r = vantrel.merge(p, aggregation="max", solver=None if solver == "engine" else solver)
    out["runs"][solver] = [r.optimum, sorted(m.literals for m in r.models), r.report["options"]["solver"]]
print(json.dumps(out))
"""


def _environment():
    """No network, no preloaded sanitizer, nothing of the test's module."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "PYTHONPATH") and not k.startswith("PIP_")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INPUT="1")
    return env


def _run(args, cwd, env, **kw):
    done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          universal_newlines=True, **kw)
    assert done.returncode == 0, "%s failed (%d):\n%s" % (" ".join(args), done.returncode, done.stdout[-4000:])
    return done.stdout


def _copy_sources(source_dir, target):
    def ignore(folder, names):
        top = os.path.samefile(folder, source_dir)
        return [n for n in names if n == "__pycache__" or n == ".git" or (top and n.startswith("build"))]
    shutil.copytree(source_dir, target, ignore=ignore, symlinks=True)


def test_pip_install_and_uninstall(tmp_path, source_dir):
    interpreter = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    env = _environment()
    src, venv, elsewhere = tmp_path / "src", tmp_path / "venv", tmp_path / "elsewhere"
    _copy_sources(source_dir, str(src))
    elsewhere.mkdir()
    _run([interpreter, "-m", "venv", "--system-site-packages", str(venv)], str(tmp_path), env)
    python, pip = str(venv / "bin" / "python"), [str(venv / "bin" / "python"), "-m", "pip"]
    _run(pip + ["install", "--no-index", "--no-build-isolation", "."], str(src), env)

    # Nothing of the test suite was built, only the module and the programs.
    built = {name for _, _, files in os.walk(str(src)) for name in files}
    assert "exact-maxsat" not in built and "vantrel_tests" not in built
    site = _run([python, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))"], str(elsewhere), env).strip()
    for program in PROGRAMS:
        assert os.access(str(venv / "bin" / program), os.X_OK), program

    # From another folder: the installed module, its engine, the shipped
    # solver found beside it, the same merged base as the brute force.
    council = os.path.join(source_dir, "examples", "council.txt")
    solvers = ["engine"] + (["shipped"] if shutil.which("clasp") else [])
    out = json.loads(_run([python, "-c", SCRIPT, council] + solvers, str(elsewhere), env))
    assert os.path.dirname(out["module"]) == os.path.join(site, "vantrel")
    assert out["shipped"] == str(venv / "bin" / "maxsat-portfolio")
    profile = vantrel.Profile.from_file(council)
    n = profile.atom_count
    expected, optimum = brute_merge(n, profile.constraint, [s.clauses for s in profile.sources],
                                    [s.weight for s in profile.sources], [1] * n, "hamming", "max")
    for solver in solvers:
        got_optimum, got_models, name = out["runs"][solver]
        assert got_optimum == optimum and {tuple(m) for m in got_models} == expected, solver
        assert name == ("builtin" if solver == "engine" else out["shipped"]), name

    # The command, from PATH of the venv, on the same profile.
    command = _run([str(venv / "bin" / "vantrel"), council, str(elsewhere / "council"), "-d", "hamming", "-a", "max",
                    "-solver", "builtin", "-models", "0"], str(elsewhere), env)
    assert "c The optimal value found is: %d\n" % optimum in command, command
    assert "c Number of merged models: %d\n" % len(expected) in command, command

    # Uninstalled: no program, no package left, the module no more found.
    _run(pip + ["uninstall", "-y", "vantrel"], str(elsewhere), env)
    for program in PROGRAMS:
        assert not os.path.exists(str(venv / "bin" / program)), program
    assert not os.path.exists(os.path.join(site, "vantrel"))
    gone = subprocess.run([python, "-c", "import vantrel"], cwd=str(elsewhere), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert gone.returncode != 0
