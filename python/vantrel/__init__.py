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

import gc as _gc
import json as _json
import os as _os
import re as _re
import tempfile as _tempfile
import warnings as _warnings

from . import _vantrel
from . import _shipped
from ._shipped import shipped_solver

__version__ = _vantrel.__version__

__all__ = ["Profile", "Source", "Result", "Model", "Explanation", "Answer", "merge", "revise", "update", "Error",
           "InputError", "UsageError", "SolverError", "IoError", "OutOfMemory", "shipped_solver", "__version__",
           "merge_many", "Table"]


class Error(Exception):
    """A failure of the library: ``status`` (the command line's exit status),
    ``message`` (the line it prints, without the "c " and "ERROR! " that mark
    it there), ``details`` (lines printed before it),
    ``report`` (the JSON report of the failed run as a dict, or None)."""

    def __init__(self, message, status=0, details="", report=None):
        super().__init__(message)
        self.message = message
        self.status = status
        self.details = details
        self.report = report

    def __reduce__(self):
        # Whole through a pipe or a pickle (merge_many's workers): the
        # arguments that make it again, not Exception's bare message.
        return (type(self), (self.message, self.status, self.details, self.report), self.__dict__)


class InputError(Error):
    """A malformed or inconsistent input, or no optimum (status 3); ``line``
    and ``column`` of the input where known, else 0."""

    def __init__(self, message, status=3, details="", report=None, line=0, column=0):
        super().__init__(message, status, details, report)
        self.line = line
        self.column = column

    def __reduce__(self):
        return (type(self), (self.message, self.status, self.details, self.report, self.line, self.column),
                self.__dict__)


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


def _plain(message):
    """The command line's error line without what marks it as one there: the
    comment's "c " and "ERROR! " (or "PARSE ERROR! "), and the line feed."""
    return _re.sub(r"^(c )?((PARSE |PARSEINT )?ERROR! )?", "", message.rstrip("\n"), count=1)


def _native(call, *args):
    try:
        return call(*args)
    except _vantrel.NativeError as e:
        kind, status, message, details, report, line, column = e.args
        message = _plain(message)
        report = _json.loads(report) if report else None
        cls = _KINDS.get(kind, Error)
        if cls is InputError:
            raise InputError(message, status, details, report, line, column) from None
        raise cls(message, status, details, report) from None


Source = _vantrel.Source


def _is_formula(item):
    return isinstance(item, str)


# A name of the profile format: a letter or _, then letters, digits, _ . '
# (not a keyword); a name of an extended DIMACS instance: one word that does
# not start with '-'.
_PROFILE_NAME = _re.compile(r"[A-Za-z_][A-Za-z0-9_.']*\Z")
_KEYWORDS = {"atoms", "weight", "constraint", "source", "not", "and", "or", "true", "false"}
_DIMACS_NAME = _re.compile(r"[^-\s][^\s]*\Z", _re.ASCII)


def _check_names(names, what, profile):
    for name in names:
        if profile:
            if not _PROFILE_NAME.match(name) or name in _KEYWORDS:
                raise UsageError("%s name %r is not a name of the profile format (a letter or _, then letters, "
                                 "digits, _, . or ', not a keyword)" % (what, name), 64)
        elif name and not _DIMACS_NAME.match(name):
            raise UsageError("%s name %r is not one word (without blanks, not starting with -)" % (what, name), 64)


class Profile:
    """A merging profile: integrity constraint, sources, atoms.

    ``Profile(sources, constraint=(), source_weights=None, source_names=None,
    atoms=None, atom_weights=None)``: each source and the constraint a list
    of items, an item a clause (a list of non-zero ints, DIMACS literals) or
    a formula over atom names (a string: ``"pool & !tennis"``, ``"a -> b"``,
    the syntax of the profile format); ``atoms`` a list of atom names (atom v
    is ``atoms[v-1]``) or their number, each an atom of the merged base
    whether an item mentions it or not; ``atom_weights`` one weight per atom.
    With formulas the atom and source names are names of the profile format
    (a letter or _, then letters, digits, _ . '), with clauses alone an atom
    name is one word not starting with -: another raises ``UsageError``.
    ``Profile.from_file(path)`` reads extended DIMACS or a profile (``.profile``),
    ``Profile.from_text(text)`` either format.  A profile of formulas is read
    when it is made (a syntax error raises ``InputError`` then, naming the
    formula: ``sources[1][0], column 5: ...``); its clauses are those the
    program encodes it into: the atoms 1..``atom_count``, then the auxiliary
    variables of its formulas (weight 0, fixed by the atoms).
    """

    def __init__(self, sources=(), constraint=(), source_weights=None, source_names=None, atoms=None,
                 atom_weights=None, _instance=None, _path=None, _read=None):
        self._instance = _instance  # the clauses, merged as a value; None for a profile of formulas
        self._read = _read  # a profile of formulas as the program's reader gives it
        self._path = _path
        self._format = None
        self._keep = None
        self._label = None  # what the profile was read from, for repr
        if _instance is not None or _read is not None:
            return
        sources = [list(s) for s in sources]
        constraint = list(constraint)
        formulas = any(_is_formula(i) for s in sources + [constraint] for i in s)
        _check_arguments(sources, constraint, source_weights, source_names, atoms, atom_weights, formulas)
        if formulas:
            self._from_formulas(sources, constraint, source_weights, source_names, atoms, atom_weights)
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
            _check_names(inst.atom_names, "atom", False)
            inst.atoms = len(inst.atom_names)
        if atom_weights is not None or inst.atoms:
            # Every atom given is an atom of the merged base, whether a
            # clause names it or not: each has a weight, 1 unless given.
            weights = [int(w) for w in atom_weights or []]
            inst.atom_weights = weights + [1] * (inst.atoms - len(weights))
        self._instance = inst

    def _from_formulas(self, sources, constraint, source_weights, source_names, atoms, atom_weights):
        names = None if atoms is None or isinstance(atoms, int) else [str(a) for a in atoms]
        _check_names(names or [], "atom", True)
        _check_names([str(n) for n in source_names or []], "source", True)

        def item(i, what):
            if _is_formula(i):
                # Read alone first, so that its syntax error is at its own line and column.
                try:
                    _native(_vantrel.check_formula, i)
                except InputError as e:
                    raise _formula_error(e, what, i) from None
                return i
            if names is None:
                raise UsageError("clauses beside formulas need the atom names (atoms=[...])", 64)
            return " | ".join(("!" if l < 0 else "") + names[abs(l) - 1] for l in i) or "false"

        # The profile text, and the argument each of its lines stands for
        # (its first line, its name).
        lines, where = [], []

        def put(text, what):
            where.append((where[-1][0] + lines[-1].count("\n") + 1 if where else 1, what))
            lines.append(text)

        if names:
            put("atoms " + " ".join(names), "atoms")
            for v, (name, w) in enumerate(zip(names, atom_weights or [])):
                if int(w) != 1:
                    put("weight %s %d" % (name, int(w)), "atom_weights[%d]" % v)
        if constraint:
            put("constraint", "constraint")
            for i, c in enumerate(constraint):
                put("  " + item(c, "constraint[%d]" % i), "constraint[%d]" % i)
        for k, s in enumerate(sources):
            if not s:
                raise UsageError("sources[%d]: no formula (a source holds one at least, \"true\" for none)" % k, 64)
            head = "source"
            if source_names is not None:
                head += " " + str(source_names[k])
            if source_weights is not None:
                head += " %d" % int(source_weights[k])
            put(head, "source_weights[%d]" % k if source_weights is not None else "sources[%d]" % k)
            for i, f in enumerate(s):
                put("  " + item(f, "sources[%d][%d]" % (k, i)), "sources[%d][%d]" % (k, i))
        text = "\n".join(lines) + "\n"
        try:
            self._read = _native(_vantrel.FormulaProfile.from_text, text, "<profile text>")
        except InputError as e:
            what = [w for first, w in where if first <= max(e.line, 1)][-1]
            raise InputError("%s: %s" % (what, _re.sub(r"^<profile text>:\d+:\d+: ", "", e.message)), e.status,
                             e.details, e.report) from None
        self._set_text(text, "profile")

    def _set_text(self, text, format):
        f = _tempfile.NamedTemporaryFile("w", suffix=".profile" if format == "profile" else ".cnf",
                                         prefix="vantrel-", delete=False)
        with f:
            f.write(text)
        self._keep = _Removed(f.name)
        self._path = f.name
        self._format = format
        self.text = text

    @classmethod
    def from_file(cls, path, format=None):
        """Reads an instance file: extended DIMACS, or a profile (``format="profile"``
        or a name ending in ``.profile`` / ``.profile.gz``)."""
        path = _os.fspath(path)
        _check_format(format)
        if format == "profile" or (format is None and _re.search(r"\.profile(\.gz)?$", path)):
            p = cls(_read=_native(_vantrel.FormulaProfile.from_file, path), _path=path)
            p._format = "profile"
        else:
            p = cls(_instance=_native(_vantrel.Instance.from_file, path), _path=path)
            p._format = format
        p._label = repr(path)
        return p

    @classmethod
    def from_text(cls, text, format=None):
        """Reads a profile text (``format="profile"``, or text with ``source`` or
        ``constraint`` lines) or an extended DIMACS text.  The errors of a
        profile text name it ``<profile text>``, with the line and column in it."""
        _check_format(format)
        if format is None:
            format = "profile" if _re.search(r"^\s*(source|constraint|atoms)\b", text, _re.M) else "dimacs"
        if format == "profile":
            p = cls(_read=_native(_vantrel.FormulaProfile.from_text, text, "<profile text>"))
            p._set_text(text, "profile")
            p._label = "profile text"
            return p
        return cls(_instance=_native(_vantrel.Instance.from_text, text))

    def _clauses(self):
        return self._instance if self._instance is not None else self._read.instance

    @property
    def atom_count(self):
        """N: the atoms 1..N the profile ranges over (a profile of formulas:
        without the auxiliary variables of its formulas)."""
        if self._instance is None:
            return self._read.atoms
        return self._instance.atom_count()

    @property
    def atom_names(self):
        """The name of each atom 1..N (its number when unnamed)."""
        names = list(self._clauses().atom_names)
        return [names[v] if v < len(names) and names[v] else str(v + 1) for v in range(self.atom_count)]

    @property
    def sources(self):
        """The sources (``clauses``, ``weight``, ``name``)."""
        return list(self._clauses().sources)

    @property
    def constraint(self):
        """The clauses of the integrity constraint (a profile of formulas: with
        the definitions of its sources' auxiliary variables)."""
        return list(self._clauses().constraint)

    def to_dimacs(self):
        """The profile as extended DIMACS text (a profile of formulas: as
        ``vantrel PROFILE OUT -dimacs`` writes it)."""
        if self._instance is None:
            return self._read.dimacs
        return _native(self._instance.to_dimacs)

    def __reduce__(self):
        # A profile goes to another process (merge_many) as what makes it
        # again there: its text, its file's name, or its clauses.
        if self._keep is not None:
            return (_profile_again, ("text", self.text, self._format, self._label))
        if self._path:
            return (_profile_again, ("file", self._path, self._format, self._label))
        i = self._instance
        clauses = (list(i.constraint), [(list(s.clauses), s.weight, s.name) for s in i.sources],
                   list(i.atom_weights), list(i.atom_names), i.atoms)
        return (_profile_again, ("clauses", clauses, self._format, self._label))

    def _repr_html_(self):
        from . import _html
        return _html.profile(self)

    def __repr__(self):
        shape = "%d atoms, %d sources" % (self.atom_count, len(self._clauses().sources))
        return "Profile(%s%s)" % (self._label + ", " if self._label else "", shape)


def _profile_again(kind, what, format, label):
    """The profile that Profile.__reduce__ describes."""
    if kind == "text":
        p = Profile.from_text(what, format or "dimacs")
    elif kind == "file":
        p = Profile.from_file(what, format)
    else:
        constraint, sources, atom_weights, atom_names, atoms = what
        inst = _vantrel.Instance()
        inst.constraint = constraint
        made = []
        for clauses, weight, name in sources:
            s = _vantrel.Source()
            s.clauses, s.weight, s.name = clauses, weight, name
            made.append(s)
        inst.sources = made
        inst.atom_weights, inst.atom_names, inst.atoms = atom_weights, atom_names, atoms
        p = Profile(_instance=inst)
        p._format = format
    p._label = label
    return p


def _check_format(format):
    if format not in (None, "dimacs", "profile"):
        raise UsageError("format=%r: the format is 'dimacs' or 'profile'" % (format,), 64)


def _check_arguments(sources, constraint, source_weights, source_names, atoms, atom_weights, formulas):
    """The arguments of a profile made in Python, each checked by its name."""
    for what, given in (("source_names", source_names), ("source_weights", source_weights)):
        if given is not None and len(given) != len(sources):
            raise UsageError("%s: %d given for %d sources" % (what, len(given), len(sources)), 64)
    if isinstance(atoms, int):
        if atoms < 0:
            raise UsageError("atoms=%d: the number of atoms is 0 or more" % atoms, 64)
        if formulas:
            raise UsageError("atoms=%d: formulas name their atoms (atoms=[...])" % atoms, 64)
    elif atoms is not None:
        seen = set()
        for a in atoms:
            if str(a) in seen:
                raise UsageError("atoms: the name %r twice" % str(a), 64)
            seen.add(str(a))
    if atom_weights is None:
        return
    if formulas and atoms is None:
        raise UsageError("atom_weights with formulas need the atom names (atoms=[...])", 64)
    if atoms is not None:
        count = atoms if isinstance(atoms, int) else len(atoms)
        if len(atom_weights) != count:
            raise UsageError("atom_weights: %d given for %d atoms" % (len(atom_weights), count), 64)
    else:
        largest = max((abs(int(l)) for s in sources + [constraint] for c in s for l in c), default=0)
        if len(atom_weights) < largest:
            raise UsageError("atom_weights: %d given for %d atoms" % (len(atom_weights), largest), 64)


def _formula_error(e, what, formula):
    """The syntax error of a formula read alone, named by the argument that
    holds it, at its line (when it has several) and column."""
    own = formula.split("\n")
    line, column = e.line, e.column
    reason = _re.sub(r"^formula:\d+:\d+: ", "", e.message)
    place = "%s, line %d, column %d" % (what, line, column) if len(own) > 1 else "%s, column %d" % (what, column)
    return InputError("%s: %s" % (place, reason), e.status, e.details, e.report, line, column)


class _Removed:
    """Removes a temporary file with the last profile that uses it."""

    def __init__(self, path):
        self.path = path

    def __del__(self):
        try:
            _os.unlink(self.path)
        except OSError:
            pass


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


class Explanation:
    """Why (not) an interpretation: ``atoms`` (its true atoms),
    ``literals``, ``satisfies_constraint``, ``violated`` (the falsified
    formulas or clauses of the constraint), ``distances`` (to each source),
    ``aggregate``, ``optimum``, ``merged`` (None with ``problem_only``),
    ``difference`` (its aggregate minus the optimum; sum, max, psum) or
    ``loses_at`` (position from 1, its value, the optimum's; leximin,
    leximax), None when merged or unknown.  With ``removed``: ``falsified``
    (the items it falsifies, as (source, formula) pairs), ``removed_set``
    (they form a removed set; None outside the constraint) and ``smaller``
    (else the true atoms of a model of the constraint falsifying fewer);
    all three None for the other operators.  With aggregation "quota":
    ``satisfied_sources`` (the names, else numbers from 1, of the sources at
    distance 0), ``satisfied_weight`` (their weight), ``quota`` and
    ``quota_met``; with "owa": ``sorted_distances`` (the distances repeated
    by the sources' weights, sorted decreasing) and ``place_weights`` (the
    weight of each place); None otherwise, as -explain's line.

    A revised or updated result (not dalal's, a merge) explains in the
    operator's terms: ``change`` (the operator's name; None for a merge),
    ``in_result``, ``verdict`` (the command line's line, "in the result:
    ..." or "not in the result: ..."), ``change_difference`` (its
    difference with ``base_model``, a model of the base), ``change_minimal``
    (the minimal difference it is checked against: satoh, the one inside
    its least difference; weber, Ω, the union of the minimal differences;
    winslett, a smaller difference of a model of the new information),
    ``change_distance`` and ``least_distance`` (forbus: its distance to
    ``base_model`` and that model's least distance to the new information),
    each None where the verdict names none; the merging's fields are None
    (``violated`` empty, ``satisfies_constraint`` None)."""

    def __init__(self, native, result):
        self.atoms = list(native.atoms)
        self.literals = list(native.literals)
        self.satisfies_constraint = native.satisfies_constraint
        self.violated = list(native.violated)
        self.distances = None if native.source_without_model else list(native.distances)
        self.aggregate = None if native.source_without_model else result._aggregate(native.aggregate)
        self.optimum = result._aggregate(native.optimum) if native.has_optimum else None
        self.merged = native.merged if native.optimised else None
        lexicographic = result._lexicographic
        losing = native.has_optimum and not native.merged and native.satisfies_constraint
        self.difference = native.difference if losing and not lexicographic else None
        self.loses_at = ((native.loss_position, native.loss_mine, native.loss_theirs)
                         if losing and lexicographic else None)
        removed = native.removed
        self.falsified = [tuple(f) for f in native.falsified] if removed else None
        self.removed_set = native.removed_set if removed and native.satisfies_constraint else None
        self.smaller = list(native.smaller) if removed and native.has_smaller else None
        quota, owa = native.quota_terms, native.owa_terms
        self.satisfied_sources = list(native.satisfied_sources) if quota else None
        self.satisfied_weight = native.satisfied_weight if quota else None
        self.quota = native.quota if quota else None
        self.quota_met = native.quota_met if quota else None
        self.sorted_distances = list(native.sorted_distances) if owa else None
        self.place_weights = list(native.place_weights) if owa else None
        change = native.change
        self.change = native.change_operator if change else None
        self.in_result = native.in_result if change else None
        self.verdict = native.verdict if change else None
        self.change_difference = list(native.change_difference) if change and native.has_difference else None
        self.change_minimal = list(native.change_minimal) if change and len(native.change_minimal) > 0 else None
        self.base_model = list(native.base_model) if change and native.has_base_model else None
        forbus = change and native.least_distance >= 0
        self.change_distance = native.change_distance if forbus else None
        self.least_distance = native.least_distance if forbus else None
        if change:
            self.satisfies_constraint = None
            self.distances = None
            self.aggregate = None
            self.merged = None

    def _repr_html_(self):
        from . import _html
        return _html.explanation(self)

    def __repr__(self):
        if self.change is not None:
            return "Explanation(%s, %s: %s)" % (self.atoms, self.change, self.verdict)
        return "Explanation(%s, distances=%s, aggregate=%s, optimum=%s, merged=%s)" % (
            self.atoms, self.distances, self.aggregate, self.optimum, self.merged)


class Answer:
    """The answer to ``entails`` or ``consistent``: true or false as a bool
    (``holds``), and ``witness``, a merged ``Model`` (literals, names,
    atoms; no distances) that shows it, or None.  With ``problem_only`` there
    is no merged base: the call raises ``UsageError``."""

    def __init__(self, native, result, question):
        if not native.known:
            raise UsageError("%s: no merged base, the problem only was written (problem_only)" % question, 64)
        self.holds = native.holds
        self.witness = Model(native.witness, False) if native.has_witness else None

    def __bool__(self):
        return self.holds

    def __repr__(self):
        return "Answer(%s, witness=%s)" % (self.holds, self.witness and self.witness.atoms)


class Result:
    """The outcome of ``merge``: ``optimum``, ``models``, ``distances``,
    ``report`` (the JSON report as a dict), ``write_cnf(path)``, and the
    questions ``table()``, ``explain(atoms)``, ``entails(formula)``,
    ``consistent(formula)``."""

    def __init__(self, native, profile, aggregation):
        self._native = native
        self._profile = profile
        lexicographic = native.sorted_aggregate
        self._lexicographic = lexicographic
        self.aggregation = aggregation
        opt = list(native.optimum)
        if not native.has_optimum:
            self.optimum = None
        else:
            self.optimum = opt if lexicographic else opt[0]
        # A long listing makes a great many lists and dicts, none in a cycle:
        # the collector's passes over them would take most of the time.
        collecting = _gc.isenabled()
        _gc.disable()
        try:
            self.models = [Model(m, lexicographic) for m in native.models]
            self.report = _json.loads(native.report)
        finally:
            if collecting:
                _gc.enable()
        self.models_complete = native.models_complete
        self.operator = None  # revise and update: the operator
        self.optimum_expected = True  # a merge has an optimum when solved
        self.kind_word = "merged"
        names = list(native.source_names) or [""] * len(self.report["instance"]["source_weights"] or [])
        self.source_names = [n or str(k + 1) for k, n in enumerate(names)]

    @property
    def distances(self):
        """For each merged model, its distance to each source."""
        return [m.distances for m in self.models]

    def _aggregate(self, values):
        values = list(values)
        if self._lexicographic:
            return values
        return values[0] if values else None

    def table(self, limit=4096, frame=None):
        """The distance table: every model of the integrity constraint over
        the atoms, one row each, sorted by aggregate (ties by their sets of
        true atoms) as the command line's ``-table`` sorts them.  A row is a
        dict: ``atoms`` (a tuple of the true atoms' names), the distance to
        each source (one key per source name), ``aggregate``, ``merged``
        (None with ``problem_only``).  ``frame``: True a pandas DataFrame, False a
        ``Table`` (a list of dicts), None (the default) a DataFrame when
        pandas is installed, else a ``Table``.  More than ``limit`` models: a
        ``UsageError`` saying how many."""
        t = _native(self._native.table, int(limit))
        if not t.complete and not t.source_without_model:
            how = t.model_count or "more than %d" % int(limit)
            raise UsageError("the integrity constraint has %s models over the atoms, more than the limit of %d: "
                             "no table (table(limit=K) raises it)" % (how, int(limit)), 64)
        rows = []
        for r in t.rows:
            row = {"atoms": tuple(r.atoms)}
            for name, d in zip(self.source_names, r.distances):
                row[name] = d
            row["aggregate"] = self._aggregate(r.aggregate)
            row["merged"] = r.merged if t.marked else None
            rows.append(row)
        if frame is False:
            return Table(rows)
        try:
            import pandas
        except ImportError:
            if frame:
                raise
            return Table(rows)
        return pandas.DataFrame(rows, columns=["atoms"] + self.source_names + ["aggregate", "merged"])

    def explain(self, atoms):
        """Why (not) this interpretation: ``atoms`` its true atoms (a list of
        names or numbers, or a string of them separated by blanks or commas
        as on the command line), all others false.  An ``Explanation``."""
        if not isinstance(atoms, str):
            atoms = " ".join(str(a) for a in atoms)
        return Explanation(_native(self._native.explain, atoms), self)

    def entails(self, formula):
        """Whether every merged model satisfies ``formula`` (the profile
        syntax, over the atoms' names or numbers).  An ``Answer``: true or
        false, with ``witness`` a merged model that falsifies it when not."""
        return Answer(_native(self._native.entails, formula), self, "entails")

    def consistent(self, formula):
        """Whether some merged model satisfies ``formula``.  An ``Answer``:
        true or false, with ``witness`` a merged model that satisfies it."""
        return Answer(_native(self._native.consistent, formula), self, "consistent")

    # The merged base as a value.

    @property
    def base(self):
        """The merged base as a ``frozenset`` of models, each the
        ``frozenset`` of its true atoms' names (an unnamed atom by its number,
        as a string): ``r1.base == r2.base``, ``<=``, ``&`` compare merged
        bases directly.  It is made of the listed models: a listing cut short
        (``models_complete`` false: the ``models`` limit, ``models=-1``, the
        timeout) raises ``UsageError``, as does ``problem_only``.  Of
        ``revise`` and ``update``: the revised (updated) base."""
        if self.optimum is None and self.optimum_expected:
            raise UsageError("base: no merged base, the problem only was written (problem_only)", 64)
        if not self.models_complete:
            raise UsageError("base: the listing holds %d merged models, not all of them (merge with models=0 "
                             "to list all)" % len(self.models), 64)
        return frozenset(frozenset(m.atoms) for m in self.models)

    def formula(self, limit=4096):
        """The merged base as a formula of the profile syntax over the
        atoms, as ``-formula 1`` prints it: a disjunction of prime
        implicants that covers the merged models (``"false"`` when there is
        none, ``"true"`` when every interpretation is merged), e.g.
        ``"(!pool & parking) | (tennis & !parking)"``.  Found by
        satisfiability calls, without listing the interpretations; more
        than ``limit`` terms raises ``UsageError``."""
        return _native(_vantrel.base_formula, self._native, int(limit))

    def write_cnf(self, path):
        """Copies the result CNF to ``path``, whole or not at all as the
        program writes its files (under a temporary name renamed onto
        ``path`` once complete); never onto the input file (``IoError``)."""
        _native(self._native.write_cnf, _os.fspath(path))

    def __getstate__(self):
        # A result goes through a pickle without the library's own object:
        # its questions merge the profile again where it arrives.
        state = dict(self.__dict__)
        state.pop("_native", None)
        return state

    def __getattr__(self, name):
        if name != "_native":
            raise AttributeError(name)
        again = self.__dict__.get("_again")
        if again is None:
            raise UsageError("this result came without its profile: no question can be answered", 64)
        profile, options = again[:2]
        with _warnings.catch_warnings():
            _warnings.simplefilter("ignore")
            if len(again) > 2:  # revise or update: (kind, operator)
                kind, operator = again[2]
                self._native = (revise if kind == "revise" else update)(profile, operator, **options)._native
            else:
                self._native = merge(profile, **options)._native
        return self._native

    def _repr_html_(self):
        from . import _html
        return _html.result(self)

    def __repr__(self):
        return "Result(optimum=%s, %d %s models)" % (self.optimum, len(self.models), self.kind_word)


class Table(list):
    """A table as a list of dicts, one a row (the distance table of
    ``Result.table`` without pandas, or rows of one's own): shown in a
    notebook as an HTML table with the merged rows marked, printed as
    aligned columns."""

    def _repr_html_(self):
        from . import _html
        return _html.table(self)

    def __str__(self):
        from . import _html
        return _html.text(self)


# The merged models listed when ``merge`` is not told how many: a merged base
# can hold more models than memory (2^40 over 40 free atoms).
DEFAULT_MODELS = 10000


def _timeout_of(timeout):
    """The -timeout seconds: None for no limit, else a whole number >= 1."""
    if timeout is None:
        return 0
    try:
        whole = not isinstance(timeout, bool) and 1 <= timeout <= 2 ** 31 - 1 and timeout == int(timeout)
    except (TypeError, ValueError, OverflowError):
        whole = False
    if not whole:
        raise UsageError("timeout must be a whole number of seconds from 1, or None for no limit, not %r"
                         % (timeout,), 64)
    return int(timeout)


def _quota_and_owa(quota, owa):
    """The quota (0 for None) and the list of OWA weights ([] for None) as the
    library takes them; a value that is no whole number is a UsageError."""
    def whole(v):
        return isinstance(v, int) and not isinstance(v, bool) and v < 2 ** 62
    if quota is not None and (not whole(quota) or quota < 1):
        raise UsageError("quota must be a whole number from 1 to 2^62 - 1, not %r" % (quota,), 64)
    if owa is not None:
        if isinstance(owa, (str, bytes)):
            raise UsageError("owa must be a list of whole numbers from 0, not %r" % (owa,), 64)
        try:
            weights = list(owa)
        except TypeError:
            raise UsageError("owa must be a list of whole numbers from 0, not %r" % (owa,), 64) from None
        if not weights or not all(whole(w) and w >= 0 for w in weights):
            raise UsageError("owa must be a non-empty list of whole numbers from 0 to 2^62 - 1, not %r" % (owa,), 64)
        owa = weights
    return (0 if quota is None else quota), ([] if owa is None else owa)


def _solver_of(solver):
    """The solver's path: ``"shipped"`` names the shipped solver installed
    with the module (a file of that name in the current folder is
    ``"./shipped"``)."""
    if solver is None:
        return ""
    solver = _os.fspath(solver)
    if solver == _shipped.NAME:
        path = shipped_solver()
        if path is None:
            raise SolverError("the shipped solver %s is not installed beside the module (pip install . or "
                              "cmake --install installs it)" % _shipped.PROGRAM, 2)
        return path
    return solver


def merge(profile, distance="hamming", aggregation="sum", solver=None, within=None, power=2, timeout=None,
          models=None, show=False, output=None, questions=True, lex_encoding=None, problem_only=False, removed=None,
          quota=None, owa=None):
    """Merges ``profile`` (a Profile, or the name of an instance file).

    ``distance``: "hamming" or "drastic"; ``aggregation``: "sum", "max",
    "psum" (with ``power``, 2 to 8), "leximin", "leximax", "quota" (with
    ``quota``, the least total weight of the sources a merged model
    satisfies, from 1 to the total source weight; only with distance
    "drastic") or "owa" (with ``owa``, the list of the weights W1, ..., Wm
    of the ordered weighted average, m the total source weight); ``within``:
    None, or "sum" / "max" for the DA² operators (each item of a source
    measured, then aggregated within the source); ``solver``: the path of
    a MaxSAT solver program, or "shipped" for the shipped solver installed
    with the module (``shipped_solver()``; None: the program's own engine,
    in the process); ``problem_only``: write the problem files only, solve
    nothing (no merged base);
    ``timeout``: seconds per solver run and for the listing (a whole number
    from 1; None, no limit); ``models``: how many merged models to list
    (None: at most ``DEFAULT_MODELS``, with a warning when there are more;
    0 all; K at most K; -1 none), the listing cut short by the timeout or
    the limit has ``models_complete`` false; ``output``: keep OUT.wcnf,
    OUT.opt, OUT.cnf under that base name (else a private folder, removed
    with the result);
    ``questions``: keep what ``Result.table``, ``explain``, ``entails`` and
    ``consistent`` need (False saves memory on large runs); ``lex_encoding``:
    None, or "pairwise" / "compact" for leximin, leximax and owa (the
    sorting of the distances: pairwise constraints, or a sorting network);
    ``removed``: None, or a removed-set strategy, "sigma", "card", "max",
    "gmax" or "inclusion", merging in place of ``distance`` and
    ``aggregation`` (each formula line or clause of a source an item; the
    models' distances are their counts of falsified items).
    """
    again = (profile, dict(distance=distance, aggregation=aggregation, solver=solver, within=within, power=power,
                           timeout=timeout, models=models, show=show, output=output, questions=questions,
                           lex_encoding=lex_encoding, problem_only=problem_only, removed=removed,
                           quota=quota, owa=owa))
    limit = DEFAULT_MODELS if models is None else int(models)
    quota_value, owa_weights = _quota_and_owa(quota, owa)
    args = (distance, aggregation, within or "", int(power), _solver_of(solver),
            _timeout_of(timeout), limit, bool(show),
            _os.fspath(output) if output is not None else "", bool(questions), lex_encoding or "", bool(problem_only),
            removed or "", quota_value, owa_weights)
    native, profile = _call(profile, lambda path, format: (_vantrel.merge_file, path, format) + args,
                            lambda instance: (_vantrel.merge_instance, instance) + args)
    result = Result(native, profile, removed or aggregation)
    result._again = again
    return _listed(result, native, models, limit, timeout, 3)


def _call(profile, by_file, by_instance):
    """The native call on ``profile`` (a Profile or a file name), and the
    Profile (None for a file name)."""
    if isinstance(profile, Profile):
        if profile._keep is not None:
            # A profile given as text or formulas is read from a temporary
            # file of its own: its errors name the text, not that file.
            try:
                return _native(*by_file(profile._path, profile._format or "")), profile
            except Error as e:
                e.message = e.message.replace(profile._path, "<profile text>")
                e.details = e.details.replace(profile._path, "<profile text>")
                e.args = (e.message,)
                raise
        if profile._path:
            return _native(*by_file(profile._path, profile._format or "")), profile
        return _native(*by_instance(profile._instance)), profile
    return _native(*by_file(_os.fspath(profile), "")), None


def _listed(result, native, models, limit, timeout, stacklevel):
    """``result``, with a warning when its listing was cut short."""
    listed = len(result.models)
    complete = native.has_optimum or not result.optimum_expected
    if complete and limit >= 0 and not result.models_complete:
        if models is None and listed == limit:
            _warnings.warn("the %s base has more than %d models: %d listed (models=0 lists all, models=K at "
                           "most K)" % (result.kind_word, limit, listed), stacklevel=stacklevel)
        elif limit == 0 or listed < limit:
            _warnings.warn("the listing of the %s models ran out of the timeout of %s s: %d listed"
                           % (result.kind_word, timeout, listed), stacklevel=stacklevel)
    return result


def _change(kind, profile, operator, solver, timeout, models, show, output, questions, enumeration_limit):
    again = (profile, dict(solver=solver, timeout=timeout, models=models, show=show, output=output,
                           questions=questions, enumeration_limit=enumeration_limit), (kind, operator))
    limit = DEFAULT_MODELS if models is None else int(models)
    args = (_solver_of(solver), _timeout_of(timeout), limit, bool(show),
            _os.fspath(output) if output is not None else "", bool(questions), int(enumeration_limit))
    native, profile = _call(profile, lambda path, format: (_vantrel.change_file, kind, operator, path, format) + args,
                            lambda instance: (_vantrel.change_instance, kind, operator, instance) + args)
    result = Result(native, profile, "sum" if operator == "dalal" else None)
    result.operator = operator
    result.optimum_expected = operator == "dalal"
    result.kind_word = "revised" if kind == "revise" else "updated"
    result._again = again
    return _listed(result, native, models, limit, timeout, 4)


def revise(profile, operator, solver=None, timeout=None, models=None, show=False, output=None, questions=True,
           enumeration_limit=100000):
    """Revises the base K, the one source of ``profile`` (a Profile, or the
    name of an instance file), by its constraint φ, the new information.

    ``operator``: "dalal" (the models of φ closest to K: one-source merging
    under hamming and sum, with an optimum, distances and questions),
    "fullmeet" (K ∧ φ if consistent, else φ), "satoh" (the models of φ
    whose difference with a model of K is ⊆-minimal), "weber" (the models
    of φ that differ from a model of K only on atoms of some minimal
    difference) or "borgida" (K ∧ φ if consistent, else the Winslett
    update).  Every result answers ``entails`` and ``consistent``; only
    dalal's, a merge, has a ``table``; the others' ``explain`` gives the
    operator's verdict (``Explanation.change``).  Another count of sources
    than one is an ``InputError``.  ``solver``, ``timeout``, ``models``,
    ``show``, ``output`` and ``questions`` as for ``merge``;
    ``enumeration_limit``: the most minimal differences or models of K
    enumerated, past which the call raises an ``InputError``.  A
    ``Result``: its ``models`` are those of the revised base.
    """
    return _change("revise", profile, operator, solver, timeout, models, show, output, questions, enumeration_limit)


def update(profile, operator, solver=None, timeout=None, models=None, show=False, output=None, questions=True,
           enumeration_limit=100000):
    """Updates the base K, the one source of ``profile``, by its constraint
    φ: ``operator`` "forbus" (for each model of K, the models of φ at the
    least weighted Hamming distance from it; their union) or "winslett"
    (for each model of K, the models of φ whose difference with it is
    ⊆-minimal; their union).  A base without model updates to nothing.
    The other arguments and the ``Result`` as for ``revise``.
    """
    return _change("update", profile, operator, solver, timeout, models, show, output, questions, enumeration_limit)


# Merged bases as values: equivalence.

def equivalent(a, b):
    """Whether ``a`` and ``b`` have the same models over the atoms: each a
    ``Result`` (its merged base), or one of them a formula of the profile
    syntax (a string) over the other's atoms.  Two results must range over
    the same atoms (the same number, each of the same name).  Decided by
    satisfiability calls in both directions, without listing the merged
    models (the listing of ``merge`` may be cut short or off)."""
    if isinstance(a, str) and isinstance(b, Result):
        a, b = b, a
    if not isinstance(a, Result):
        raise UsageError("equivalent: a Result and a Result or a formula, not %s and %s"
                         % (type(a).__name__, type(b).__name__), 64)
    if isinstance(b, str):
        return _native(_vantrel.equivalent_to_formula, a._native, b)
    if not isinstance(b, Result):
        raise UsageError("equivalent: a Result and a Result or a formula, not %s and %s"
                         % (type(a).__name__, type(b).__name__), 64)
    return _native(_vantrel.equivalent_bases, a._native, b._native)


__all__ += ["equivalent"]


# The rationality postulates as a call.

from . import _postulates  # noqa: E402

Counterexample = _postulates.Counterexample


def postulates(distance="hamming", aggregation="sum", within=None, count=200, atoms=3, seed=0, profiles=None,
               quota=None, owa=None, revise=None, update=None):
    """Checks the rationality postulates of merging (IC0-IC8, Maj, Arb) for
    the operator ``distance``, ``aggregation``, ``within`` (its options at
    their defaults) and returns a dict from each postulate's name to None
    (it holds on every profile tried) or a ``Counterexample`` (the profiles
    involved as ``Profile`` objects, their merged bases as sets of models,
    the formulas, and ``why``).  ``quota`` (of "quota": K, None for a strict
    majority of each profile's total weight) and ``owa`` (of "owa", required
    there: its weights, the last repeated for heavier profiles) are the
    operator's options.

    Without ``profiles``: on ``count`` random profiles of ``atoms`` atoms
    (1 to 6, named a, b, c, ...) drawn from ``seed``, as ``vantrel
    -postulates`` checks them: every postulate is a key, and the verdicts
    and counterexamples are the command line's for the same options.
    With ``profiles`` (a list of ``Profile`` objects over the same atoms):
    on those profiles, each postulate wherever they meet its premises
    (IC0-IC2 and IC4 on each profile, IC3, IC5, IC6 on two profiles with
    equivalent constraints, IC7 and IC8 with the constraint of another
    profile as mu2, Maj on two profiles of equivalent constraints as E1 and
    E2, Arb on two profiles of one source each); a postulate whose premises
    none meet is no key, and a counterexample is the first found.
    With ``revise`` or ``update`` (an operator's name, in place of
    ``distance`` .. ``owa``): the postulates R1-R6 of that revision or
    U1-U8 of that update on random bases, as ``vantrel -postulates -revise
    OP`` (``-update OP``) checks them; a counterexample's profiles are each
    a base K (the one source) changed by phi (the constraint), its bases
    the changed bases, as ``revise`` and ``update`` give them.
    An interrupt raises ``KeyboardInterrupt``."""
    for what, value in (("revise", revise), ("update", update)):
        if value is not None and (not isinstance(value, str) or not value):
            raise UsageError("postulates: %s must be an operator's name, not %r" % (what, value), 64)
    if (revise is not None or update is not None) and profiles is not None:
        raise UsageError("postulates: profiles=[...] goes with merging, not with %s: the postulates of change are "
                         "tried on random bases" % ("revise" if revise is not None else "update"), 64)
    if profiles is None:
        for what, value in (("count", count), ("atoms", atoms), ("seed", seed)):
            if isinstance(value, bool) or not isinstance(value, int):
                raise UsageError("postulates: %s must be an int, not %r" % (what, value), 64)
        if not 0 <= seed <= 2 ** 32 - 1:
            raise UsageError("The value of -seed must be an integer from 0 to 4294967295: %d" % seed, 64)
        if not 1 <= count <= 1000000:
            raise UsageError("The value of -count must be a number of profiles from 1 to 1000000: %d" % count, 64)
        return _native(_postulates._random, Profile, distance, aggregation, within, count, atoms, seed, quota, owa,
                       revise, update)
    profiles = list(profiles)
    for k, p in enumerate(profiles):
        if not isinstance(p, Profile):
            raise UsageError("postulates: profiles[%d] is a %s, not a Profile" % (k, type(p).__name__), 64)
    # The operator's checks.
    _native(_vantrel.postulates, distance, aggregation, within or "", 1, 0, 1, int(quota or 0), list(owa or []), "",
            "")
    options = {"distance": distance, "aggregation": aggregation, "within": within}
    options.update({k: v for k, v in (("quota", quota), ("owa", owa)) if v is not None})
    return _postulates._users(Profile, merge, UsageError, InputError, profiles, options, aggregation, 2)


__all__ += ["postulates", "Counterexample"]

# Batches on every core (python/vantrel/_batch.py).
from ._batch import merge_many  # noqa: E402
