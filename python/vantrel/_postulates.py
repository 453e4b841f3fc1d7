"""The rationality postulates of merging as a call: ``vantrel.postulates``.

On random profiles it is the command line's checker (``vantrel -postulates``)
run in the library: the same options give the same verdicts and the same
counterexamples.  On the caller's own profiles (``profiles=[...]``) each
postulate is checked wherever the profiles meet its premises, every profile
and every derived one (E1+E2, mu & mu2, E1+E2^n, ...) merged by ``merge``
with the program's own engine and compared as sets of models.
"""

import gzip as _gzip
import itertools as _itertools

from . import _vantrel

NAMES = ("IC0", "IC1", "IC2", "IC3", "IC4", "IC5", "IC6", "IC7", "IC8", "Maj", "Arb")


class Counterexample:
    """A violation of a postulate: ``profiles`` (label to ``Profile``, in the
    order of the command line's counterexample), ``bases`` (label to the
    merged base of that profile, a ``frozenset`` of models each the
    ``frozenset`` of its true atoms), ``formulas`` (label to a formula of
    the profile syntax, e.g. IC7's ``mu2``) and ``why`` (what breaks, as
    the command line's ``# IC6: ...`` line says it).  ``str()`` gives the
    counterexample in the command line's lines."""

    def __init__(self, postulate, why, profiles, bases, formulas, lines, changed="merged"):
        self._changed = changed
        self.postulate = postulate
        self.why = why
        self.profiles = profiles
        self.bases = bases
        self.formulas = formulas
        self._lines = lines

    def __str__(self):
        return self._lines

    def __repr__(self):
        return "Counterexample(%s: %s)" % (self.postulate, ", ".join(list(self.profiles) + list(self.formulas)))

    def _repr_html_(self):
        """In a notebook: what breaks, then each profile (its text and its
        merged base) and each formula, by label."""
        from . import _html
        out = ["<div><p><b>%s</b></p>" % _html._e(self.why)]
        for label, p in self.profiles.items():
            base = "; ".join(sorted("{" + ", ".join(sorted(m)) + "}" for m in self.bases[label])) or "none"
            out.append("<p><b>%s</b>, %s base: %s</p>%s" % (_html._e(label), self._changed, _html._e(base),
                                                             _html.profile(p)))
        for label, f in self.formulas.items():
            out.append("<p><b>%s</b>: <code>%s</code></p>" % (_html._e(label), _html._e(f)))
        return "\n".join(out) + "</div>"


def _set_text(base, names):
    """A merged base as the command line writes it: "{a, c} {b}" by
    interpretation number, "none" when empty."""
    def number(m):
        return sum(1 << v for v, a in enumerate(names) if a in m)
    text = ["{" + ", ".join(a for a in names if a in m) + "}" for m in sorted(base, key=number)]
    return " ".join(text) or "none"


def _formula_of_lines(text):
    """Formula lines (conjoined, each indented) as one formula."""
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    if len(lines) == 1:
        return lines[0]
    return " & ".join("(%s)" % l if ("|" in l or "&" in l) else l for l in lines)


def _random(Profile, distance, aggregation, within, count, atoms, seed, quota=None, owa=None, revise=None,
            update=None):
    """On random profiles.  With ``revise`` or ``update``: a profile is a
    base K (its one source) changed by phi (its constraint), its base the
    changed base, printed "# revised base: ..." ("# updated base: ...")."""
    verdicts = _vantrel.postulates(distance, aggregation, within or "", count, seed, atoms, int(quota or 0),
                                   list(owa or []), revise or "", update or "")
    changed = "revised" if revise else "updated" if update else "merged"
    names = [chr(ord("a") + v) for v in range(atoms)]
    out = {}
    for v in verdicts:
        if v.holds:
            out[v.name] = None
            continue
        profiles, bases, formulas, lines = {}, {}, {}, ""
        for piece in v.counterexample:
            if piece.profile:
                profiles[piece.label] = Profile.from_text(piece.text, format="profile")
                bases[piece.label] = frozenset(frozenset(m) for m in piece.merged)
                lines += "# profile %s\n%s# %s base: %s\n" % (piece.label, piece.text, changed,
                                                               _set_text(bases[piece.label], names))
            else:
                formulas[piece.label] = _formula_of_lines(piece.text)
                lines += "# formula %s\n%s" % (piece.label, piece.text)
        lines += "# %s\n" % v.why
        out[v.name] = Counterexample(v.name, v.why, profiles, bases, formulas, lines, changed)
    return out


# The caller's profiles.

class _Recipe:
    """A profile as its parts, from which derived profiles are made: the
    atoms' names and weights, the constraint's items, and each source's
    items, weight and name.  Items are clauses (lists of ints) or formulas
    (strings of the profile syntax)."""

    def __init__(self, names, atom_weights, constraint, sources, numbered):
        self.names = names
        self.atom_weights = atom_weights
        self.constraint = constraint
        self.sources = sources  # [(items, weight, name)]
        self.numbered = numbered  # clauses only, atoms without names

    def derived(self, constraint=None, sources=None):
        return _Recipe(self.names, self.atom_weights, self.constraint if constraint is None else constraint,
                     self.sources if sources is None else sources, self.numbered)

    def _named(self):
        names = [s[2] for s in self.sources]
        return all(names) and len(set(names)) == len(names)

    def constraint_text(self):
        """The constraint as one formula over the atoms' names."""
        items = ["(" + (i if isinstance(i, str) else
                        " | ".join(("!" if l < 0 else "") + self.names[abs(l) - 1] for l in i) or "false") + ")"
                 for i in self.constraint]
        return " & ".join(items) or "true"

    def key(self):
        return repr((self.constraint, self.sources))

    def profile(self, Profile):
        formulas = any(isinstance(i, str) for s in self.sources for i in s[0]) or any(
            isinstance(i, str) for i in self.constraint)
        weights = None if all(w == 1 for w in self.atom_weights) else self.atom_weights
        return Profile(sources=[list(s[0]) or (["true"] if formulas else []) for s in self.sources],
                       constraint=list(self.constraint),
                       source_weights=[s[1] for s in self.sources],
                       source_names=[s[2] for s in self.sources] if self._named() else None,
                       atoms=len(self.names) if self.numbered and not formulas else self.names,
                       atom_weights=weights)


_KEYWORDS = ("atoms", "weight", "constraint", "source")


def _profile_text(profile):
    text = getattr(profile, "text", None)
    if text is not None:
        return text
    path = profile._path
    opener = _gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        return f.read()


def _recipe_of(profile):
    """The parts of a Profile: a profile of formulas by its text (one item
    per formula, a formula running on while a parenthesis is open), a
    profile of clauses by its clauses."""
    names = profile.atom_names
    if profile._instance is not None:
        inst = profile._instance
        weights = list(inst.atom_weights)[:len(names)]
        weights += [1] * (len(names) - len(weights))
        sources = [([list(c) for c in s.clauses], int(s.weight), s.name) for s in inst.sources]
        numbered = not any(inst.atom_names)
        return _Recipe(names, weights, [list(c) for c in inst.constraint], sources, numbered)
    read = profile._read.instance
    weights = list(read.atom_weights)[:len(names)]
    weights += [1] * (len(names) - len(weights))
    constraint, sources = [], []
    current, depth, item = None, 0, ""
    for raw in _profile_text(profile).splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if depth == 0 and words[0] in _KEYWORDS:
            if words[0] == "constraint":
                current = constraint
            elif words[0] == "source":
                name, weight = "", 1
                for w in words[1:]:
                    if w.isdigit():
                        weight = int(w)
                    else:
                        name = w
                sources.append(([], weight, name))
                current = sources[-1][0]
            continue
        item = item + " " + line if depth > 0 else line
        depth += line.count("(") - line.count(")")
        if depth <= 0:
            depth = 0
            current.append(item)
    names_of = [s.name for s in read.sources]
    sources = [(items, w, name or (names_of[k] if k < len(names_of) else ""))
               for k, (items, w, name) in enumerate(sources)]
    return _Recipe(names, weights, constraint, sources, False)


def _clauses_of(models, names):
    """The clauses over atoms 1..A whose models are `models` (each excluding
    one interpretation outside them)."""
    clauses = []
    for bits in _itertools.product([False, True], repeat=len(names)):
        m = frozenset(a for a, b in zip(names, bits) if b)
        if m not in models:
            clauses.append([-(v + 1) if b else v + 1 for v, b in enumerate(bits)])
    return clauses or []


class _Checker:
    def __init__(self, Profile, merge, UsageError, InputError, options):
        self.Profile = Profile
        self._merge = merge
        self.InputError = InputError
        self.options = options
        self.cache = {}
        self.found = {}
        self.met = set()

    def merged(self, recipe):
        """The merged base of a profile and the models of its constraint
        (frozensets of models); empty both when the constraint has none."""
        key = recipe.key()
        if key not in self.cache:
            p = recipe.profile(self.Profile)
            try:
                r = self._merge(p, models=0, **self.options)
            except self.InputError:
                if self.constraint_models(recipe):
                    raise
                self.cache[key] = (p, frozenset(), frozenset())
            else:
                rows = r.table(limit=1 << 16, frame=False)
                self.cache[key] = (p, r.base, frozenset(frozenset(row["atoms"]) for row in rows))
        return self.cache[key]

    def constraint_models(self, recipe):
        """The models of the constraint over the atoms, by a merge of one
        source "true" under it (no merge when the constraint has none)."""
        free = recipe.derived(sources=[([], 1, "t")])
        p = free.profile(self.Profile)
        try:
            r = self._merge(p, models=0, **self.options)
        except self.InputError:
            return frozenset()
        return r.base

    def source_models(self, recipe):
        """The models of each source over the atoms, and the largest distance
        of an interpretation to each: the table of the sources without the
        constraint."""
        key = ("sources", recipe.key())
        if key not in self.cache:
            free = recipe.derived(constraint=[])
            r = self._merge(free.profile(self.Profile), models=0, **self.options)
            rows = r.table(limit=1 << 16, frame=False)
            cols = r.source_names
            models = [frozenset(frozenset(row["atoms"]) for row in rows if row[c] == 0) for c in cols]
            largest = [max(row[c] for row in rows) for c in cols]
            self.cache[key] = (models, largest)
        return self.cache[key]

    def fail(self, names, name, why, pieces, formulas=None):
        self.met.add(name)
        if name in self.found:
            return
        profiles = {label: p for label, (p, base) in pieces.items()}
        bases = {label: base for label, (p, base) in pieces.items()}
        lines = ""
        for label, (p, base) in pieces.items():
            text = getattr(p, "text", None) or p.to_dimacs()
            lines += "# profile %s\n%s# merged base: %s\n" % (label, text, _set_text(base, names))
        for label, f in (formulas or {}).items():
            lines += "# formula %s\n  %s\n" % (label, f)
        self.found[name] = Counterexample(name, why, profiles, bases, formulas or {}, lines + "# %s\n" % why)

    def ok(self, name):
        self.met.add(name)


def _users(Profile, merge, UsageError, InputError, profiles, options, aggregation, power):
    recipes = [_recipe_of(p) for p in profiles]
    if not recipes:
        raise UsageError("postulates: profiles=[] holds no profile", 64)
    for k, s in enumerate(recipes[1:], 1):
        if s.names != recipes[0].names:
            raise UsageError("postulates: profiles[%d] ranges over the atoms %s, profiles[0] over %s: the merged "
                             "bases compare over the same atoms" % (k, s.names, recipes[0].names), 64)
    c = _Checker(Profile, merge, UsageError, InputError, options)
    names = recipes[0].names
    label = ["profiles[%d]" % k for k in range(len(recipes))]
    # (profile, base, constraint models), each the caller's own profile
    own = [(p,) + c.merged(s)[1:] for p, s in zip(profiles, recipes)]
    src = [c.source_models(s) for s in recipes]

    def piece(k):
        return {label[k]: (own[k][0], own[k][1])}

    def same_sources(i, j):
        a = sorted((repr(sorted(map(sorted, m))), s[1]) for m, s in zip(src[i][0], recipes[i].sources))
        b = sorted((repr(sorted(map(sorted, m))), s[1]) for m, s in zip(src[j][0], recipes[j].sources))
        return a == b

    for k, s in enumerate(recipes):
        p, base, mu = own[k]
        c.ok("IC0")
        if base - mu:
            c.fail(names, "IC0", "IC0: merged models outside the constraint: %s" % _set_text(base - mu, names), piece(k))
        if mu:
            c.ok("IC1")
            if not base:
                c.fail(names, "IC1", "IC1: the constraint has a model, the merged base none", piece(k))
        agreed = mu
        for m in src[k][0]:
            agreed = agreed & m
        if agreed:
            c.ok("IC2")
            if base != agreed:
                c.fail(names, "IC2", "IC2: the sources and the constraint share %s, the merged base is %s"
                       % (_set_text(agreed, names), _set_text(base, names)), piece(k))
        if len(s.sources) == 2 and s.sources[0][1] == s.sources[1][1]:
            k1, k2 = src[k][0]
            if k1 and k2 and k1 <= mu and k2 <= mu:
                c.ok("IC4")
                if bool(base & k1) != bool(base & k2):
                    c.fail(names, "IC4", "IC4: K1 (%s) and K2 (%s) entail mu; the merged base meets %s"
                           % (s.sources[0][2] or "s1", s.sources[1][2] or "s2",
                              "K1 but not K2" if base & k1 else "K2 but not K1"), piece(k))

    for i, j in _itertools.permutations(range(len(recipes)), 2):
        (pi, di, mi), (pj, dj, mj) = own[i], own[j]
        both = {**piece(i), **piece(j)}
        if i < j and mi == mj and same_sources(i, j):
            c.ok("IC3")
            if di != dj:
                c.fail(names, "IC3", "IC3: %s and %s have equivalent constraints and sources, and the merged bases differ"
                       % (label[i], label[j]), both)
        if i < j and mi == mj and mi:
            joined = recipes[i].derived(sources=recipes[i].sources + recipes[j].sources)
            pu, du, _ = c.merged(joined)
            pieces = {**both, "%s+%s under mu" % (label[i], label[j]): (pu, du)}
            c.ok("IC5")
            if di & dj - du:
                c.fail(names, "IC5", "IC5: merged for E1 and for E2, not for E1+E2: %s" % _set_text(di & dj - du, names),
                       pieces)
            if di & dj:
                c.ok("IC6")
                if du - (di & dj):
                    c.fail(names, "IC6", "IC6: the merged bases of E1 and E2 meet; merged for E1+E2 but not for both: %s"
                           % _set_text(du - (di & dj), names), pieces)
        if mi:
            conj = recipes[i].derived(constraint=recipes[i].constraint + recipes[j].constraint)
            pc, dc, _ = c.merged(conj)
            pieces = {label[i]: (pi, di), "%s under mu & mu2" % label[i]: (pc, dc)}
            formulas = {"mu2": recipes[j].constraint_text()}
            c.ok("IC7")
            if di & mj - dc:
                c.fail(names, "IC7", "IC7: merged under mu and models of mu2, not merged under mu & mu2: %s"
                       % _set_text(di & mj - dc, names), pieces, formulas)
            if di & mj:
                c.ok("IC8")
                if dc - (di & mj):
                    c.fail(names, "IC8", "IC8: the merged base under mu meets mu2; merged under mu & mu2 but not under mu: "
                           "%s" % _set_text(dc - (di & mj), names), pieces, formulas)
        if mi == mj and mi:
            _majority(c, recipes, own, src, i, j, label, names, aggregation, power)
        if i < j and len(recipes[i].sources) == 1 and len(recipes[j].sources) == 1 and \
                recipes[i].sources[0][1] == recipes[j].sources[0][1]:
            _arbitration(c, recipes, own, i, j, label, names)
    return {name: c.found.get(name) for name in NAMES if name in c.met}


def _majority(c, recipes, own, src, i, j, label, names, aggregation, power):
    e1, e2 = recipes[i].sources, recipes[j].sources
    dj = own[j][1]
    largest = max(src[i][1]) * max(s[1] for s in e1)
    one = largest ** power if aggregation == "psum" else largest
    top = 1 + len(e1) * max(one, 1)
    c.ok("Maj")
    for n in range(1, top + 1):
        recipe = recipes[i].derived(sources=e1 + e2 * n)
        p, d, _ = c.merged(recipe)
        if not d - dj:
            return
    c.fail(names, "Maj", "Maj: for every n from 1 to %d the merged base of E1+E2^n has a model outside that of E2; for "
           "n = %d: %s" % (top, top, _set_text(d - dj, names)),
           {label[i]: own[i][:2], label[j]: own[j][:2], "%s+%s^%d under mu" % (label[i], label[j], top): (p, d)})


def _arbitration(c, recipes, own, i, j, label, names):
    (pi, d1, m1), (pj, d2, m2) = own[i], own[j]
    if d1 != d2 or not (m1 - m2) or not (m2 - m1):
        return
    pair = recipes[i].sources + recipes[j].sources
    x = m1 ^ m2
    px, dx, _ = c.merged(recipes[i].derived(constraint=_clauses_of(x, names), sources=pair))
    if dx != x:
        return
    c.ok("Arb")
    pu, du, _ = c.merged(recipes[i].derived(constraint=_clauses_of(m1 | m2, names), sources=pair))
    if du != d1:
        c.fail(names, "Arb", "Arb: K1 under mu1 and K2 under mu2 merge to the same base, every model of mu1 xor mu2 is "
               "merged for K1+K2 under it, neither of mu1, mu2 entails the other; under mu1 | mu2 the merged base is "
               "%s, not %s" % (_set_text(du, names), _set_text(d1, names)),
               {label[i]: (pi, d1), label[j]: (pj, d2), "K1+K2 under mu1 xor mu2": (px, dx),
                "K1+K2 under mu1 | mu2": (pu, du)})
