"""merge_many against a loop of merge and the brute-force merging, profiles of
every kind going through the workers, failures in their places, the
progress bar, and Ctrl-C leaving no worker and no solver behind."""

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
from conftest import SOURCE_DIR
from test_errors import alive
from test_merge import brute_of, random_profile
from test_questions import brute_rows, records


def base(result):
    return {tuple(m.literals) for m in result.models}


@pytest.mark.parametrize("dist,agg", [("hamming", "sum"), ("drastic", "max"), ("hamming", "leximax"),
                                      ("hamming", "psum")])
def test_batch_is_the_loop_and_the_brute_force(dist, agg):
    rng = random.Random(dist + agg)
    randoms = [random_profile(rng) for _ in range(40)]
    council = os.path.join(SOURCE_DIR, "examples", "council.profile")
    # Every way of making a profile crosses to a worker: clauses, formulas,
    # a profile text, a file read, a file name; and two that fail.
    others = [vantrel.Profile(sources=[["a & b"], ["!a | !b"]], atoms=["a", "b", "c"]),
              vantrel.Profile.from_text("atoms x y\nconstraint\n  x | y\nsource s1\n  !x\nsource s2 2\n  !y\n"),
              vantrel.Profile.from_file(council), council,
              vantrel.Profile([[[1]]], constraint=[[1], [-1]]), os.path.join(SOURCE_DIR, "no-such.cnf")]
    profiles = randoms[:20] + others + randoms[20:]
    batch = vantrel.merge_many(profiles, jobs=3, distance=dist, aggregation=agg, progress=False)
    assert len(batch) == len(profiles)
    for p, r in zip(profiles, batch):
        try:
            alone = vantrel.merge(p, distance=dist, aggregation=agg)
        except vantrel.Error as e:
            assert type(r) is type(e) and (r.status, r.message, r.details) == (e.status, e.message, e.details)
            assert getattr(r, "line", None) == getattr(e, "line", None)
            continue
        assert isinstance(r, vantrel.Result)
        assert (r.optimum, base(r), r.distances, r.models_complete) == (alone.optimum, base(alone),
                                                                        alone.distances, alone.models_complete)
        assert r.source_names == alone.source_names and r.report["optimum"] == alone.report["optimum"]
    for p, r in zip(randoms, batch[:20] + batch[20 + len(others):]):
        assert (base(r), r.optimum) == brute_of(p, dist, agg)
    # The questions of a result from a worker: the profile merged once more here.
    r, p = batch[3], randoms[3]
    got = [(tuple(x for x in row["atoms"]), row["aggregate"], row["merged"]) for row in records(r.table())]
    want = [(tuple(str(l) for l in lits if l > 0), a, m) for lits, _, a, m in brute_rows(p, dist, agg)]
    assert got == want
    assert isinstance(batch[24], vantrel.InputError) and isinstance(batch[25], vantrel.IoError)


def test_failures_raised_at_the_end_and_arguments():
    good, bad = vantrel.Profile([[[1]], [[-1]]]), vantrel.Profile([[[1]]], constraint=[[1], [-1]])
    with pytest.raises(vantrel.InputError, match="no model"):
        vantrel.merge_many([good, bad, good], jobs=2, raise_errors=True)
    # One worker: in this process, the same results.
    assert [base(r) for r in vantrel.merge_many([good, good], jobs=1)] == [{(1,), (-1,)}] * 2
    assert vantrel.merge_many([]) == []
    for wrong in ({"jobs": 0}, {"jobs": 1.5}, {"output": "same-name"}):
        with pytest.raises(vantrel.UsageError):
            vantrel.merge_many([good, good], **wrong)
    with pytest.raises(vantrel.UsageError, match=r"profiles\[1\]"):
        vantrel.merge_many([good, 3])


def test_output_names_each_merge(tmp_path):
    profiles = [vantrel.Profile([[[1]]]), vantrel.Profile([[[-1]]])]
    vantrel.merge_many(profiles, jobs=2, output=str(tmp_path / "run{}"))
    alone = [vantrel.merge(p, output=str(tmp_path / ("alone%d" % k))) for k, p in enumerate(profiles)]
    for k in range(2):
        assert (tmp_path / ("run%d.cnf" % k)).read_text() == (tmp_path / ("alone%d.cnf" % k)).read_text()
    assert (tmp_path / "run0.cnf").read_text() != (tmp_path / "run1.cnf").read_text()
    del alone


def test_progress_bar_only_when_asked_or_on_a_terminal(capsys):
    profiles = [vantrel.Profile([[[1]], [[-1]]])] * 6
    vantrel.merge_many(profiles, jobs=2, progress=True)
    err = capsys.readouterr().err
    assert err.endswith("\n") and err.rstrip("\n").split("\r")[-1].startswith("merged 6/6 [")
    vantrel.merge_many(profiles, jobs=2)  # stderr is no terminal here
    assert capsys.readouterr().err == ""


def test_interrupt_ends_every_worker_and_solver(tmp_path):
    # Each merge runs a solver that starts a helper in a new session and one
    # in its own, records its pid, its parent's (the worker) and the
    # helpers', and waits.  SIGINT to the batch's process ends every one of them.
    pids = tmp_path / "pids"
    pids.mkdir()
    hang = tmp_path / "hang"
    hang.write_text("#!/bin/sh\nsetsid sleep 300 &\napart=$!\nsleep 300 &\n"
                    "echo $$ $PPID $apart $! > %s/$$.tmp && mv %s/$$.tmp %s/$$\nwait\n" % (pids, pids, pids))
    hang.chmod(0o755)
    # The batch's process takes in the orphans of its descendants (a
    # subreaper): once interrupted, any process left of the batch, recorded
    # or not, is a child of its own, and it names them.
    script = textwrap.dedent("""\
        import ctypes, os, sys, time, vantrel
        assert ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) == 0  # PR_SET_CHILD_SUBREAPER
        def children():
            found = []
            for d in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open("/proc/%%s/stat" %% d) as f:
                        state, parent = f.read().rsplit(")", 1)[1].split()[:2]
                except OSError:
                    continue
                if int(parent) == os.getpid() and state not in ("Z", "X"):
                    found.append(int(d))
            return found
        try:
            vantrel.merge_many([vantrel.Profile([[[1]]])] * 6, jobs=2, solver=%r)
        except KeyboardInterrupt:
            for _ in range(1000):  # an ending signal takes effect at once, its process may still be exiting
                left = children()
                if not left:
                    break
                time.sleep(0.01)
            print("interrupted", left); sys.exit(7)
        """ % str(hang))
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, env=os.environ.copy())
    recorded = []
    try:
        for _ in range(3000):
            if len([f for f in os.listdir(pids) if not f.endswith(".tmp")]) == 2:
                break
            time.sleep(0.01)
        recorded = [[int(x) for x in (pids / f).read_text().split()] for f in os.listdir(pids)
                    if not f.endswith(".tmp")]
        assert len(recorded) == 2 and all(len(r) == 4 for r in recorded)
        workers = {r[1] for r in recorded}
        assert len(workers) == 2 and child.pid not in workers
        for w in workers:
            with open("/proc/%d/status" % w) as f:
                assert "PPid:\t%d\n" % child.pid in f.read()
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    everyone = [p for r in recorded for p in r] + [int(p) for p in re.findall(rb"\d+", out)]
    left = [p for p in everyone if alive(p)]
    for p in left:
        os.kill(p, signal.SIGKILL)
    assert child.returncode == 7 and out.strip() == b"interrupted []"
    assert not left


def test_progress_in_a_notebook_is_one_line_updated(monkeypatch, capsys):
    # A kernel's shell and its display, as IPython gives them: the bar is one
    # output, shown once and updated in place, nothing on stderr.
    import types
    from vantrel import _batch
    shown = []

    class Handle:
        def update(self, what):
            shown.append(("update", what.data))

    def display(what, display_id=False):
        assert display_id is True
        shown.append(("display", what.data))
        return Handle()

    class ZMQInteractiveShell:
        pass

    ipython = types.ModuleType("IPython")
    ipython.get_ipython = ZMQInteractiveShell
    shell_display = types.ModuleType("IPython.display")
    shell_display.HTML = lambda data: types.SimpleNamespace(data=data)
    shell_display.display = display
    monkeypatch.setitem(sys.modules, "IPython", ipython)
    monkeypatch.setitem(sys.modules, "IPython.display", shell_display)
    monkeypatch.setattr(_batch, "_PROGRESS_AFTER", 0)
    profiles = [vantrel.Profile([[[1]], [[-1]]])] * 5
    results = vantrel.merge_many(profiles, jobs=1)
    assert len(results) == 5 and capsys.readouterr().err == ""
    assert [kind for kind, _ in shown] == ["display"] + ["update"] * 4
    assert [int(re.search(r"merged (\d)/5 \[", data).group(1)) for _, data in shown] == [1, 2, 3, 4, 5]
    assert all(data.startswith("<pre>") and data.endswith("</pre>") for _, data in shown)
    # A shell that is no kernel's (a terminal's IPython): no notebook line.
    ipython.get_ipython = lambda: None
    shown.clear()
    vantrel.merge_many(profiles, jobs=1)
    assert shown == [] and capsys.readouterr().err == ""
