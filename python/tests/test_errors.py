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
from conftest import solver_path


def test_input_error_names_line(tmp_path):
    bad = tmp_path / "bad.cnf"
    bad.write_text("p cnf 2 1\ns 1\n1 0\nw 1 [ 2\n")
    with pytest.raises(vantrel.InputError) as e:
        vantrel.Profile.from_file(bad)
    assert e.value.status == 3 and e.value.line == 4
    assert "Line 4" in e.value.message


def test_profile_text_error_names_the_text():
    # A profile given as text has no file of its own: its errors name the
    # text, with the line and column in it, as it is read.
    with pytest.raises(vantrel.InputError) as e:
        vantrel.Profile.from_text("source\n  a & (b |\n")
    assert e.value.status == 3 and (e.value.line, e.value.column) == (3, 1)
    assert e.value.message.startswith("<profile text>:3:1: expected")
    assert str(e.value) == e.value.message


# A formula given in Python is read as the profile is made: its syntax error
# names its place among the arguments, at its own line and column.
@pytest.mark.parametrize("args, message, line, column", [
    (dict(sources=[["a", "a & )"]]), "sources[0][1], column 5: expected an atom", 1, 5),
    (dict(sources=[["a"]], constraint=["b", "!"]), "constraint[1], column 2: expected an atom", 1, 2),
    (dict(sources=[["a"], ["(a &\n  | b)"]]), "sources[1][0], line 2, column 3: expected an atom", 2, 3),
    (dict(sources=[["a & (b |"], ["c"]]), "sources[0][0], column 9: expected an atom, true, false, '!' or '(', "
                                           "found the end of the input", 1, 9),
    (dict(sources=[["a\nb"]]), "sources[0][0], line 2, column 1: expected the end of the formula, found 'b'", 2, 1),
    (dict(sources=[["source x"]]), "sources[0][0], column 1: expected an atom, true, false, '!' or '(', "
                                   "found the keyword 'source'", 1, 1),
    (dict(sources=[[[1]], ["a", "b -"]], atoms=["a", "b"]), "sources[1][1], column 3:", 1, 3),
], ids=["source", "constraint", "second-line", "open-parenthesis", "two-lines", "keyword", "beside-clauses"])
def test_formula_error_names_the_formula(args, message, line, column):
    with pytest.raises(vantrel.InputError) as e:
        vantrel.Profile(**args)
    assert e.value.message.startswith(message)
    assert (e.value.status, e.value.line, e.value.column) == (3, line, column)
    assert "<profile text>" not in e.value.message and str(e.value) == e.value.message


# The command line's error line without the marks of an error line there
# ("c ", "ERROR! ", "PARSE ERROR! ") and without its line feed.
@pytest.mark.parametrize("fail, kind, message", [
    (lambda d: vantrel.Profile.from_file(d / "missing.cnf"), vantrel.IoError, "Could not open file: {d}/missing.cnf"),
    (lambda d: vantrel.Profile.from_file(d / "missing.profile"), vantrel.IoError,
     "Could not open file: {d}/missing.profile"),
    (lambda d: vantrel.Profile.from_text("p cnf 2 1\ns 1\n1 0\nw 1 [ 2\n"), vantrel.InputError,
     "Line 4: expected the weight W in \"w V W or w [LO HI] W\", found '['"),
    (lambda d: vantrel.merge(vantrel.Profile([[[1], [-1]]]), solver=solver_path()), vantrel.InputError,
     "The hard clauses have no model: source 1 has no model"),
    (lambda d: vantrel.merge(vantrel.Profile([[[1]]]), distance="euclid"), vantrel.UsageError,
     "Unknown distance: euclid (hamming or drastic)"),
], ids=["io", "io-profile", "parse", "input", "usage"])
def test_messages_without_the_command_line_marks(fail, kind, message, tmp_path):
    with pytest.raises(kind) as e:
        fail(tmp_path)
    assert e.value.message == message.format(d=tmp_path)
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


# Each argument out of place a UsageError that names it.
@pytest.mark.parametrize("call, word", [
    (lambda: vantrel.Profile([[[1]], [[2]]], source_names=["a"]), "source_names"),
    (lambda: vantrel.Profile(sources=[["a"], ["b"]], source_names=["x"]), "source_names"),
    (lambda: vantrel.Profile([[[1]], [[2]]], source_weights=[1, 2, 3]), "source_weights"),
    (lambda: vantrel.Profile([[[1, 2]]], atom_weights=[1]), "atom_weights"),
    (lambda: vantrel.Profile([[[1]]], atoms=["a", "b"], atom_weights=[1]), "atom_weights"),
    (lambda: vantrel.Profile(sources=[["a"]], atom_weights=[2]), "atom_weights"),
    (lambda: vantrel.Profile([[[1]]], atoms=-4), "atoms=-4"),
    (lambda: vantrel.Profile([[[1], [2]]], atoms=["a", "a"]), "atoms"),
    (lambda: vantrel.Profile(sources=[["a"]], atoms=["a", "b", "a"]), "atoms"),
    (lambda: vantrel.Profile(sources=[["a"], []]), "sources[1]"),
    (lambda: vantrel.Profile.from_file("examples/council.profile", format="xml"), "format='xml'"),
    (lambda: vantrel.Profile.from_text("p cnf 1 0\n", format="xml"), "format='xml'"),
    (lambda: vantrel.merge(vantrel.Profile([[[1]]]), power=3), "power=3"),
    (lambda: vantrel.merge(vantrel.Profile([[[1]]]), aggregation="leximax", power=4), "power=4"),
    (lambda: vantrel.merge(vantrel.Profile([[[1]]]), lex_encoding="compact"), "-lex-encoding"),
    (lambda: vantrel.merge(vantrel.Profile([[[1]]]), aggregation="leximin", lex_encoding="bubble"), "-lex-encoding"),
])
def test_bad_arguments_name_themselves(call, word):
    with pytest.raises(vantrel.UsageError) as e:
        call()
    assert e.value.status == 64 and word in e.value.message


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
    assert done.stdout.decode().strip() == "3 True Out of memory: variable 2000000000 needs 7629 MB of weights"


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


def test_interrupt_ends_the_listing():
    # 2^39 merged models asked for: Ctrl-C during their listing ends it.
    script = textwrap.dedent("""\
        import sys, vantrel
        p = vantrel.Profile([[[1]]], atoms=40)
        print("ready", flush=True)
        try:
            vantrel.merge(p, solver=%r, models=0)
        except KeyboardInterrupt:
            print("interrupted"); sys.exit(7)
        """ % solver_path())
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, env=os.environ.copy())
    try:
        assert child.stdout.readline() == b"ready\n"
        time.sleep(1)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 7 and out.strip() == b"interrupted"


def test_write_cnf_is_whole_or_nothing(tmp_path, solver):
    # Under a file-size limit below the result CNF's size the copy fails:
    # what stood under the name stays as it was, and no temporary file is left.
    out = tmp_path / "out.cnf"
    out.write_text("what stood there\n")
    script = textwrap.dedent("""\
        import os, resource, vantrel
        r = vantrel.merge(vantrel.Profile([[[1, 2], [3]], [[-1], [-3, 2]]]), solver=%r)
        half = os.path.getsize(r._native.cnf_path) // 2
        resource.setrlimit(resource.RLIMIT_FSIZE, (half, half))
        for target in (%r, "/dev/full"):
            try:
                r.write_cnf(target)
            except vantrel.IoError as e:
                print(e.status, e.message)
        """ % (solver, str(out)))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120, env=os.environ.copy())
    assert done.returncode == 0, done.stderr
    lines = done.stdout.decode().splitlines()
    assert lines == ["1 Could not write file: %s (File too large)" % out,
                     "1 Could not write file: /dev/full (No space left on device)"]
    assert out.read_text() == "what stood there\n"
    assert os.listdir(tmp_path) == ["out.cnf"]


@pytest.mark.parametrize("name", ["council.profile", "council.txt"])
def test_write_cnf_never_over_the_input(name, tmp_path, solver, source_dir):
    path = tmp_path / name
    text = open(os.path.join(source_dir, "examples", name)).read()
    path.write_text(text)
    (tmp_path / "link").symlink_to(path)
    for r in (vantrel.merge(vantrel.Profile.from_file(path), solver=solver), vantrel.merge(str(path), solver=solver)):
        for target in (path, tmp_path / "link"):
            with pytest.raises(vantrel.IoError) as e:
                r.write_cnf(target)
            assert e.value.status == 1 and "is the input file" in e.value.message
    assert path.read_text() == text
    r.write_cnf(tmp_path / "merged.cnf")
    assert (tmp_path / "merged.cnf").read_text().startswith("p cnf ")


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
def test_killed_run_leaves_no_private_folder(tmp_path, sig):
    # A child interpreter merging with a solver that hangs is ended by the
    # signal, as by default; its private folder (with the WCNF) goes with it.
    tmp = tmp_path / "tmp"
    tmp.mkdir()
    pids = tmp_path / "pids"
    hang = tmp_path / "hang"
    hang.write_text("#!/bin/sh\necho $$ > %s.tmp && mv %s.tmp %s\nsleep 300\n" % (pids, pids, pids))
    hang.chmod(0o755)
    script = "import vantrel\nvantrel.merge(vantrel.Profile([[[1, 2]], [[-1]]], atoms=3), solver=%r)\n" % str(hang)
    env = dict(os.environ, TMPDIR=str(tmp))
    child = subprocess.Popen([sys.executable, "-c", script], env=env)
    try:
        for _ in range(3000):
            if pids.exists() or child.poll() is not None:
                break
            time.sleep(0.01)
        solver_pid = int(pids.read_text())
        assert os.listdir(tmp)
        child.send_signal(sig)
        child.wait(timeout=30)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == -sig
    assert os.listdir(tmp) == []
    assert not alive(solver_pid)


def test_interrupt_ends_the_merges_of_every_thread(tmp_path):
    # Three threads merge with a solver that hangs (one call at a time: two
    # wait).  Ctrl-C ends the running solver and the waiting calls, each
    # thread hears KeyboardInterrupt, and so does the main thread, waiting
    # in join.  No second solver starts.
    pids = tmp_path / "pids"
    hang = tmp_path / "hang"
    hang.write_text("#!/bin/sh\nsetsid sleep 300 &\necho $$ $! >> %s\nsleep 300\n" % pids)
    hang.chmod(0o755)
    script = textwrap.dedent("""\
        import sys, threading, vantrel
        heard = []
        def work():
            try:
                vantrel.merge(vantrel.Profile([[[1]], [[-1]]]), solver=%r)
            except BaseException as e:
                heard.append(type(e).__name__)
        threads = [threading.Thread(target=work) for _ in range(3)]
        for t in threads:
            t.start()
        try:
            for t in threads:
                t.join()
        except KeyboardInterrupt:
            for t in threads:
                t.join()
            print("main", *heard); sys.exit(7)
        """ % str(hang))
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, env=os.environ.copy())
    try:
        for _ in range(3000):
            if pids.exists() and pids.read_text().endswith("\n"):
                break
            time.sleep(0.01)
        time.sleep(1.0)  # the two other threads reach their wait, even on a loaded machine
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=30)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    solver_pids = [int(x) for x in pids.read_text().split()]
    try:
        assert child.returncode == 7 and out.split() == [b"main"] + [b"KeyboardInterrupt"] * 3
        assert len(solver_pids) == 2
    finally:
        alive_pids = [p for p in solver_pids if alive(p)]
        for p in alive_pids:
            os.kill(p, signal.SIGKILL)
    assert not alive_pids
