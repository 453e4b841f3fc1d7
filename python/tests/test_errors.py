"""Every kind of error raised as its Python exception, with the command
line's status and message; an interrupted solver run ends with every process
it started; the caller's own children are left alone."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import vantrel


def test_input_error_names_line(tmp_path):
    bad = tmp_path / "bad.cnf"
    bad.write_text("p cnf 2 1\ns 1\n1 0\nw 1 [ 2\n")
    with pytest.raises(vantrel.InputError) as e:
        vantrel.Profile.from_file(bad)
    assert e.value.status == 3 and e.value.line == 4
    assert "Line 4" in e.value.message


@pytest.mark.parametrize("make", [lambda: vantrel.Profile.from_text("source\n  a & (b |\n"),
                                  lambda: vantrel.Profile(sources=[["a", "a & )"]])],
                         ids=["text", "formulas"])
def test_profile_text_error_names_the_text(make, solver):
    # A profile given as text or formulas has no file of its own: its errors
    # name the text, with the line and column in it.
    with pytest.raises(vantrel.InputError) as e:
        vantrel.merge(make(), solver=solver)
    assert e.value.status == 3 and e.value.line > 0 and e.value.column > 0
    assert e.value.message.startswith("<profile text>:%d:%d: expected" % (e.value.line, e.value.column))
    assert str(e.value) == e.value.message


def test_inconsistent_source_is_input_error(solver):
    with pytest.raises(vantrel.InputError) as e:
        vantrel.merge(vantrel.Profile([[[1], [-1]]]), solver=solver)
    assert e.value.status == 3 and "no model" in e.value.message
    assert e.value.report is not None and e.value.report["status"] == 3


@pytest.mark.parametrize("options", [dict(distance="euclid"), dict(aggregation="median"),
                                     dict(aggregation="psum", power=1), dict(aggregation="psum", power=9), dict(timeout=-1)])
def test_usage_errors(options):
    with pytest.raises(vantrel.UsageError) as e:
        vantrel.merge(vantrel.Profile([[[1]]]), **options)
    assert e.value.status == 64


def test_io_errors(tmp_path, solver):
    with pytest.raises(vantrel.IoError) as e:
        vantrel.Profile.from_file(tmp_path / "missing.cnf")
    assert e.value.status == 1 and "Could not open file" in e.value.message
    r = vantrel.merge(vantrel.Profile([[[1]]]), solver=solver)
    with pytest.raises(vantrel.IoError):
        r.write_cnf(tmp_path / "no" / "such" / "folder.cnf")


def test_solver_errors(tmp_path):
    with pytest.raises(vantrel.SolverError) as e:
        vantrel.merge(vantrel.Profile([[[1]]]), solver=str(tmp_path / "nothing"))
    assert e.value.status == 2
    assert "Could not run the solver %s: No such file or directory" % (tmp_path / "nothing") in e.value.message
    failing = tmp_path / "failing"
    failing.write_text("#!/bin/sh\nkill -9 $$\n")
    failing.chmod(0o755)
    with pytest.raises(vantrel.SolverError) as e:
        vantrel.merge(vantrel.Profile([[[1]]]), solver=str(failing))
    assert e.value.status in (2, 3)


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the address sanitizer reserves more address space than the limit")
def test_out_of_memory(tmp_path):
    # A weight line for variable 2000000000 asks for 7629 MB of weights: in a
    # child interpreter whose address space is limited to 2 GB the
    # allocation fails, and the failure is OutOfMemory (also a MemoryError)
    # with the command line's message, not the end of the interpreter.
    heavy = tmp_path / "heavy.cnf"
    heavy.write_text("p cnf 2 1\ns 1\n1 0\nw 2000000000 1\n")
    script = textwrap.dedent("""\
        import resource, sys, vantrel
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        try:
            vantrel.merge(vantrel.Profile.from_file(%r))
        except vantrel.OutOfMemory as e:
            print(e.status, isinstance(e, MemoryError), e.message)
        """ % str(heavy))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120, env=os.environ.copy())
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode().strip() == "3 True c ERROR! Out of memory: variable 2000000000 needs 7629 MB of weights"


def alive(pid):
    """Whether pid runs (a zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return False
    return state not in ("Z", "X")


def test_interrupt_ends_solver_and_descendants(tmp_path):
    # A solver that starts a helper in a new session, records both pids, and
    # hangs; the merging runs in a child interpreter that gets SIGINT.
    pids = tmp_path / "pids"
    hang = tmp_path / "hang"
    hang.write_text(textwrap.dedent("""\
        #!/bin/sh
        setsid sleep 300 &
        echo $$ $! > %s.tmp && mv %s.tmp %s
        sleep 300
        """ % (pids, pids, pids)))
    hang.chmod(0o755)
    script = textwrap.dedent("""\
        import sys, vantrel
        try:
            vantrel.merge(vantrel.Profile([[[1]]]), solver=%r)
        except KeyboardInterrupt:
            print("interrupted"); sys.exit(7)
        """ % str(hang))
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, env=os.environ.copy())
    try:
        for _ in range(1000):
            if pids.exists():
                break
            time.sleep(0.01)
        solver_pids = [int(x) for x in pids.read_text().split()]
        assert all(alive(p) for p in solver_pids)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 7 and out.strip() == b"interrupted"
    assert not any(alive(p) for p in solver_pids)


def test_caller_children_and_handlers_stay(solver):
    before = signal.getsignal(signal.SIGINT)
    own = subprocess.Popen(["sleep", "30"])
    try:
        vantrel.merge(vantrel.Profile([[[1]], [[-1]]]), solver=solver)
        assert alive(own.pid)
        assert signal.getsignal(signal.SIGINT) is before
        # The interpreter's own SIGINT handler is back in place.
        with pytest.raises(KeyboardInterrupt):
            os.kill(os.getpid(), signal.SIGINT)
            time.sleep(1)
    finally:
        own.kill()
        own.wait()


@pytest.mark.parametrize("sig", ["SIGPIPE", "SIGHUP"])
def test_signal_the_caller_ignores_leaves_the_solver_alone(tmp_path, sig, solver):
    # The interpreter ignores SIGPIPE (a write to a closed pipe is an
    # exception), and a caller under nohup ignores SIGHUP: such a signal
    # coming during a call (here sent by the solver itself to the caller)
    # neither ends the solver nor fails the merging.
    signalling = tmp_path / "solver"
    signalling.write_text("#!/bin/sh\nkill -%s $PPID\nsleep 1\nexec %s \"$@\"\n" % (sig[3:], solver))
    signalling.chmod(0o755)
    script = textwrap.dedent("""\
        import signal, vantrel
        signal.signal(signal.%s, signal.SIG_IGN)
        r = vantrel.merge(vantrel.Profile([[[1]], [[-1]]]), solver=%r)
        print(r.optimum, signal.getsignal(signal.%s) is signal.SIG_IGN)
        """ % (sig, str(signalling), sig))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120, env=os.environ.copy())
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode().strip() == "1 True"
