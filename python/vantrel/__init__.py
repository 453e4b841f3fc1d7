"""Belief merging from Python.

A profile holds an integrity constraint and weighted, named sources over
named atoms; ``merge`` merges it under a distance and an aggregation with a
MaxSAT solver and returns the merged base as a ``Result``::

    import vantrel
    p = vantrel.Profile.from_file("examples/council.txt")
    r = vantrel.merge(p, aggregation="max", solver="scripts/clasp-maxsat")
    r.optimum, [m.atoms for m in r.models]

Errors raise ``vantrel.Error`` subclasses (``InputError`` with ``line`` and
``column``, ``UsageError``, ``SolverError``, ``IoError``, ``OutOfMemory``);
Ctrl-C during a solver run ends the solver and everything it started and
raises ``KeyboardInterrupt``.  The interpreter lock is released while the
library works.
"""

import json as _json
import os as _os

from . import _vantrel

__version__ = _vantrel.__version__

__all__ = ["Profile", "Source", "Result", "Model", "merge", "Error", "InputError", "UsageError",
           "SolverError", "IoError", "OutOfMemory", "__version__"]


class Error(Exception):
    """A failure of the library: ``status`` (the command line's exit status),
    ``message`` (the line it prints), ``details`` (lines printed before it),
    ``report`` (the JSON report of the failed run as a dict, or None)."""

    def __init__(self, message, status=0, details="", report=None):
        super().__init__(message)
        self.message = message
        self.status = status
        self.details = details
        self.report = report


class InputError(Error):
    """A malformed or inconsistent input, or no optimum (status 3); ``line``
    and ``column`` of the input where known, else 0."""

    def __init__(self, message, status=3, details="", report=None, line=0, column=0):
        super().__init__(message, status, details, report)
        self.line = line
        self.column = column


class UsageError(Error, ValueError):
    """Options out of place (status 64)."""


class SolverError(Error):
    """The solver could not run, failed or ran out of time (status 2)."""


class IoError(Error, OSError):
    """A file that cannot be read or written (status 1)."""


class OutOfMemory(Error, MemoryError):
    """Memory exhausted (status 3)."""


_KINDS = {"input": InputError, "usage": UsageError, "solver": SolverError, "io": IoError,
          "memory": OutOfMemory, "error": Error}


def _native(call, *args):
    try:
        return call(*args)
    except _vantrel.NativeError as e:
        kind, status, message, details, report, line, column = e.args
        report = _json.loads(report) if report else None
        cls = _KINDS.get(kind, Error)
        if cls is InputError:
            raise InputError(message, status, details, report, line, column) from None
        raise cls(message, status, details, report) from None


Source = _vantrel.Source


class Profile:
    """A merging profile: integrity constraint, sources, atoms.

    ``Profile(sources, constraint=(), source_weights=None, source_names=None,
    atoms=None, atom_weights=None)``: each source and the constraint a list of
    clauses, a clause a list of non-zero ints (DIMACS literals); ``atoms`` a
    list of atom names (atom v is ``atoms[v-1]``) or their number.
    ``Profile.from_file(path)`` and ``Profile.from_text(text)`` read the
    extended DIMACS format.
    """

    def __init__(self, sources=(), constraint=(), source_weights=None, source_names=None, atoms=None,
                 atom_weights=None, _instance=None):
        if _instance is not None:
            self._instance = _instance
            return
        inst = _vantrel.Instance()
        inst.constraint = [list(map(int, c)) for c in constraint]
        made = []
        for k, clauses in enumerate(sources):
            s = _vantrel.Source()
            s.clauses = [list(map(int, c)) for c in clauses]
            if source_weights is not None:
                s.weight = int(source_weights[k])
            if source_names is not None:
                s.name = str(source_names[k])
            made.append(s)
        inst.sources = made
        if isinstance(atoms, int):
            inst.atoms = atoms
        elif atoms is not None:
            inst.atom_names = [str(a) for a in atoms]
            inst.atoms = len(inst.atom_names)
        if atom_weights is not None:
            inst.atom_weights = [int(w) for w in atom_weights]
        self._instance = inst
        self._path = None

    @classmethod
    def from_file(cls, path):
        """Reads an instance file (extended DIMACS, plain or gzipped)."""
        p = cls(_instance=_native(_vantrel.Instance.from_file, _os.fspath(path)))
        p._path = _os.fspath(path)
        return p

    @classmethod
    def from_text(cls, text):
        """Reads an instance from its extended DIMACS text."""
        p = cls(_instance=_native(_vantrel.Instance.from_text, text))
        p._path = None
        return p

    @property
    def atom_count(self):
        """N: the atoms 1..N the profile ranges over."""
        return self._instance.atom_count()

    @property
    def atom_names(self):
        """The name of each atom 1..N (its number when unnamed)."""
        names = list(self._instance.atom_names)
        return [names[v] if v < len(names) and names[v] else str(v + 1) for v in range(self.atom_count)]

    @property
    def sources(self):
        """The sources (``clauses``, ``weight``, ``name``)."""
        return list(self._instance.sources)

    @property
    def constraint(self):
        """The clauses of the integrity constraint."""
        return list(self._instance.constraint)

    def to_dimacs(self):
        """The profile as extended DIMACS text."""
        return _native(self._instance.to_dimacs)

    def __repr__(self):
        return "Profile(%d atoms, %d sources)" % (self.atom_count, len(self._instance.sources))


class Model:
    """A merged model: ``literals`` (DIMACS literals over 1..N), ``names``
    (each literal by name, ``-name`` when false), ``atoms`` (the names of the
    true atoms), ``distances`` (to each source), ``aggregate`` (an int, or
    the sorted vector for leximin and leximax)."""

    def __init__(self, native, lexicographic):
        self.literals = list(native.literals)
        self.names = list(native.names)
        self.distances = list(native.distances)
        agg = list(native.aggregate)
        self.aggregate = agg if lexicographic else (agg[0] if agg else None)
        self.atoms = [n for n in self.names if not n.startswith("-")]

    def __repr__(self):
        return "Model(%s, distances=%s, aggregate=%s)" % (self.atoms, self.distances, self.aggregate)


class Result:
    """The outcome of ``merge``: ``optimum``, ``models``, ``distances``,
    ``report`` (the JSON report as a dict), ``write_cnf(path)``."""

    def __init__(self, native, profile, aggregation):
        self._native = native
        self._profile = profile
        lexicographic = aggregation in ("leximin", "leximax")
        self.aggregation = aggregation
        opt = list(native.optimum)
        if not native.has_optimum:
            self.optimum = None
        else:
            self.optimum = opt if lexicographic else opt[0]
        self.models = [Model(m, lexicographic) for m in native.models]
        self.models_complete = native.models_complete
        self.report = _json.loads(native.report)
        names = list(native.source_names) or [""] * len(self.report["instance"]["source_weights"] or [])
        self.source_names = [n or str(k + 1) for k, n in enumerate(names)]

    @property
    def distances(self):
        """For each merged model, its distance to each source."""
        return [m.distances for m in self.models]

    def table(self):
        """The merged models as rows: the true atoms, one column per source
        (its distance), the aggregate.  A pandas DataFrame when pandas is
        installed, else a list of dicts."""
        rows = []
        for m in self.models:
            row = {"model": " ".join(m.atoms)}
            for name, d in zip(self.source_names, m.distances):
                row[name] = d
            row["aggregate"] = m.aggregate
            rows.append(row)
        try:
            import pandas
        except ImportError:
            return rows
        return pandas.DataFrame(rows)

    def write_cnf(self, path):
        """Copies the result CNF to ``path``."""
        _native(self._native.write_cnf, _os.fspath(path))

    def __repr__(self):
        return "Result(optimum=%s, %d merged models)" % (self.optimum, len(self.models))


def merge(profile, distance="hamming", aggregation="sum", solver=None, within=None, power=2, timeout=None,
          models=0, show=False, output=None):
    """Merges ``profile`` (a Profile, or the name of an instance file).

    ``distance``: "hamming" or "drastic"; ``aggregation``: "sum", "max",
    "psum" (with ``power``), "leximin" or "leximax"; ``solver``: the path of
    a MaxSAT solver (None: the problem files only, no merged base);
    ``timeout``: seconds per solver run; ``models``: how many merged models
    to list (0 all, -1 none); ``output``: keep OUT.wcnf, OUT.opt, OUT.cnf
    under that base name (else a private folder, removed with the result).
    """
    if within is not None:
        raise UsageError("within needs the DA2 operators, not part of this build", 64)
    args = (distance, aggregation, int(power), _os.fspath(solver) if solver is not None else "",
            int(timeout) if timeout is not None else 0, int(models), bool(show),
            _os.fspath(output) if output is not None else "")
    if isinstance(profile, Profile):
        if profile._path is not None:
            native = _native(_vantrel.merge_file, profile._path, *args)
        else:
            native = _native(_vantrel.merge_instance, profile._instance, *args)
    else:
        native = _native(_vantrel.merge_file, _os.fspath(profile), *args)
        profile = None
    return Result(native, profile, aggregation)
