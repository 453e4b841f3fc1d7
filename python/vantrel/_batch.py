"""Batches: ``merge_many`` merges many profiles in worker processes, each
with its own engine, and gives the results back in order.

The library runs one call at a time in a process (a Ctrl-C ends them all),
so a batch uses processes, not threads.  Each worker ignores SIGINT: on
Ctrl-C the caller ends every worker by its pid (SIGTERM, which ends a
worker's solver and what it started too) before ``KeyboardInterrupt`` goes
on, and no process of the batch is left behind.
"""

import multiprocessing as _mp
import os as _os
import pickle as _pickle
import signal as _signal
import sys as _sys
import threading as _threading
import time as _time
import warnings as _warnings
from concurrent import futures as _futures

# A bar shows up once a batch has run this long (seconds): none for a quick one.
_PROGRESS_AFTER = 1.0


def _worker_start():
    # A Ctrl-C at the terminal reaches the whole process group: the caller
    # ends the workers, which neither print a traceback nor stop on their own.
    _signal.signal(_signal.SIGINT, _signal.SIG_IGN)


def _portable(error):
    """The exception itself when it goes through a pipe, else an Error
    saying what it was."""
    try:
        _pickle.loads(_pickle.dumps(error))
        return error
    except Exception:
        from . import Error
        return Error("%s: %s" % (type(error).__name__, error))


def _merge_one(profile, options):
    """(result or exception, warnings) of one merge, the result without its
    profile: the caller gives it back its own."""
    from . import merge
    with _warnings.catch_warnings(record=True) as caught:
        _warnings.simplefilter("always")
        try:
            value = merge(profile, **options)
            value._profile = None
            value._again = None
        except Exception as e:
            value = _portable(e)
    return value, [(str(w.message), w.category) for w in caught]


def _merge_chunk(chunk, options):
    return [_merge_one(p, options) for p in chunk]


class _Progress:
    """A bar on a terminal's stderr or a line in a notebook, shown once the
    batch has run ``_PROGRESS_AFTER`` seconds; ``forced`` shows it at once,
    wherever stderr goes."""

    def __init__(self, total, mode):
        self.total = total
        self.done = 0
        self.start = _time.monotonic()
        self.shown = False
        self.handle = None
        self.notebook = False
        self.enabled = False
        if mode is False or total == 0:
            return
        self.notebook = mode is not True and _in_notebook()
        tty = hasattr(_sys.stderr, "isatty") and _sys.stderr.isatty()
        self.enabled = bool(mode is True or self.notebook or tty)
        self.forced = mode is True

    def text(self):
        elapsed = _time.monotonic() - self.start
        width = 30
        filled = width * self.done // self.total
        return "merged %d/%d [%s%s] %3d%% %.1f s" % (self.done, self.total, "=" * filled, " " * (width - filled),
                                                     100 * self.done // self.total, elapsed)

    def advance(self, count):
        self.done += count
        if not self.enabled:
            return
        if not self.shown and not self.forced and _time.monotonic() - self.start < _PROGRESS_AFTER:
            return
        self.shown = True
        if self.notebook:
            self._notebook_show()
        else:
            _sys.stderr.write("\r" + self.text())
            _sys.stderr.flush()

    def close(self):
        if self.shown and not self.notebook:
            _sys.stderr.write("\n")
            _sys.stderr.flush()

    def _notebook_show(self):
        try:
            from IPython.display import HTML, display
        except ImportError:
            self.notebook = False
            return
        import html
        shown = HTML("<pre>%s</pre>" % html.escape(self.text()))
        if self.handle is None:
            self.handle = display(shown, display_id=True)
        else:
            self.handle.update(shown)


def _in_notebook():
    shell = _sys.modules.get("IPython")
    if shell is None:
        return False
    try:
        ip = shell.get_ipython()
    except Exception:
        return False
    return ip is not None and type(ip).__name__ == "ZMQInteractiveShell"


def _context():
    # fork: no re-import of the caller's script (which spawn needs behind an
    # `if __name__ == "__main__":`), and quick.  A process with threads of
    # its own (a notebook's kernel) starts its workers afresh instead.
    if "fork" in _mp.get_all_start_methods() and _threading.active_count() == 1:
        return _mp.get_context("fork")
    return _mp.get_context("spawn")


def _end_workers(pool):
    """Ends every worker of ``pool`` by its pid and waits for each."""
    workers = list((getattr(pool, "_processes", None) or {}).values())
    for w in workers:
        if w.is_alive():
            w.terminate()
    for w in workers:
        w.join(10)
        if w.is_alive():
            w.kill()
            w.join()
    pool.shutdown(wait=True, cancel_futures=True)


def merge_many(profiles, jobs=None, progress=None, raise_errors=False, **options):
    """Merges each profile of ``profiles`` (``Profile`` objects or instance
    file names) as ``merge(profile, **options)`` does, on ``jobs`` worker
    processes (None: ``os.cpu_count()``; 1: in this process, one after
    another), and returns the list of results in the order of ``profiles``.

    A merge that fails gives its exception object (a ``vantrel.Error``, with
    its ``status``, ``message`` and ``report``) in its place in the list, and
    the others go on; ``raise_errors=True`` raises the first failure (by
    position) once the batch is done.  Warnings of the merges are issued in
    the caller.  ``progress``: None shows a bar on stderr when it is a
    terminal, or a line in a notebook, once the batch has run a second;
    True always, False never.  Ctrl-C ends every worker (and its solver) and
    raises ``KeyboardInterrupt``.  ``output`` holds ``{}``, replaced by the
    profile's position, so that each merge keeps files of its own.

    A result from a worker holds its optimum, models, distances and report;
    its questions (``table``, ``explain``, ``entails``, ``consistent``,
    ``write_cnf``) merge the profile once more, in this process, when first
    asked."""
    from . import Profile, UsageError
    profiles = list(profiles)
    for k, p in enumerate(profiles):
        if not isinstance(p, (Profile, str, bytes, _os.PathLike)):
            raise UsageError("profiles[%d]: a Profile or an instance file name, not %s" % (k, type(p).__name__),
                             64)
    output = options.get("output")
    if output is not None and "{}" not in _os.fspath(output) and len(profiles) > 1:
        raise UsageError("output=%r: each merge of a batch writes files of its own: put {} in the name, "
                         "replaced by the profile's position" % (output,), 64)
    if jobs is None:
        jobs = _os.cpu_count() or 1
    if not isinstance(jobs, int) or isinstance(jobs, bool) or jobs < 1:
        raise UsageError("jobs=%r: the number of worker processes is a whole number from 1" % (jobs,), 64)

    def options_of(k):
        if output is None:
            return options
        return dict(options, output=_os.fspath(output).replace("{}", str(k)))

    bar = _Progress(len(profiles), progress)
    values = [None] * len(profiles)
    try:
        if jobs == 1 or len(profiles) <= 1:
            for k, p in enumerate(profiles):
                values[k] = _merge_one(p, options_of(k))
                bar.advance(1)
        else:
            _run_pool(profiles, jobs, options_of, values, bar)
    finally:
        bar.close()

    results = []
    for k, (value, caught) in enumerate(values):
        for message, category in caught:
            _warnings.warn(message, category, stacklevel=2)
        if not isinstance(value, BaseException):
            value._profile = profiles[k] if isinstance(profiles[k], Profile) else None
            value._again = (profiles[k], options_of(k))
        results.append(value)
    if raise_errors:
        for value in results:
            if isinstance(value, BaseException):
                raise value
    return results


def _run_pool(profiles, jobs, options_of, values, bar):
    # Chunks of several profiles: a small merge takes less than a pipe's
    # round trip.  Several chunks a worker keep them all busy to the end.
    size = max(1, min(64, len(profiles) // (jobs * 8)))
    chunks = [list(range(start, min(start + size, len(profiles)))) for start in range(0, len(profiles), size)]
    jobs = min(jobs, len(chunks))
    same = options_of(0) is options_of(1)
    pool = _futures.ProcessPoolExecutor(max_workers=jobs, mp_context=_context(), initializer=_worker_start)
    try:
        pending = {}
        for chunk in chunks:
            if same:
                f = pool.submit(_merge_chunk, [profiles[k] for k in chunk], options_of(0))
            else:
                f = pool.submit(_merge_many_options, [(profiles[k], options_of(k)) for k in chunk])
            pending[f] = chunk
        while pending:
            done, _ = _futures.wait(pending, timeout=0.2, return_when=_futures.FIRST_COMPLETED)
            for f in done:
                chunk = pending.pop(f)
                for k, value in zip(chunk, f.result()):
                    values[k] = value
                bar.advance(len(chunk))
    except BaseException:
        _end_workers(pool)
        raise
    pool.shutdown(wait=True)


def _merge_many_options(items):
    return [_merge_one(p, o) for p, o in items]
