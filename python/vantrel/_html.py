"""The HTML that a notebook shows for a result, a profile, an explanation
and a distance table (``_repr_html_``).  Every text from the profile
(atom, source and formula names) is escaped."""

import html as _html

# Rows shown before "... N more": a notebook cell is no place for a listing.
ROWS_SHOWN = 64
# The lines of a profile's text shown.
LINES_SHOWN = 200
_MERGED_STYLE = ' style="font-weight:bold;background:#e6f2e6"'


def _e(value):
    return _html.escape(str(value))


def _atoms(atoms):
    return ", ".join(atoms) if atoms else "\u2205"


def _table(header, rows, marked, more=0):
    """An HTML table: ``rows`` lists of cells, ``marked`` whether each row is
    merged (None: no mark)."""
    out = ["<table>", "<thead><tr>" + "".join("<th>%s</th>" % _e(h) for h in header) + "</tr></thead>", "<tbody>"]
    for cells, mark in zip(rows, marked):
        style = ' class="merged"' + _MERGED_STYLE if mark else ""
        out.append("<tr%s>" % style + "".join("<td>%s</td>" % _e(c) for c in cells) + "</tr>")
    if more:
        out.append('<tr><td colspan="%d">\u2026 %d more</td></tr>' % (len(header), more))
    out.append("</tbody></table>")
    return "\n".join(out)


def _mark(merged):
    return "" if merged is None else ("\u2713 merged" if merged else "")


def result(r):
    """The optimum, then the distance table with the merged rows marked when
    the result can tell it at once (kept questions, few models of the
    constraint), else the merged models and their distances."""
    count = len(r.models)
    if r.optimum is None:
        title = "<p><b>no merged base</b> (%s): the problem only was written</p>" % _e(r.aggregation)
    else:
        title = "<p><b>merged base</b> (%s): optimum <b>%s</b>, %d merged model%s%s</p>" % (
            _e(r.aggregation), _e(r.optimum), count, "" if count == 1 else "s",
            "" if r.models_complete else " listed (the listing cut short)")
    header = ["atoms"] + list(r.source_names) + ["aggregate", "merged"]
    rows = _distance_rows(r)
    more = 0
    if rows is None:
        rows = [([_atoms(m.atoms)] + list(m.distances) + [m.aggregate, _mark(True)], True)
                for m in r.models[:ROWS_SHOWN]]
        more = max(0, count - ROWS_SHOWN)
    return "<div>%s\n%s</div>" % (title, _table(header, [c for c, _ in rows], [m for _, m in rows], more))


def _distance_rows(r):
    """The rows of the whole distance table with their marks, or None when
    the result has no questions kept, came from a worker (it is not merged
    again to be shown), knows no merged base or has too many rows."""
    native = r.__dict__.get("_native")
    if native is None or r.optimum is None:
        return None
    try:
        t = native.table(ROWS_SHOWN)
    except Exception:
        return None
    if not t.complete or not t.marked:
        return None
    return [([_atoms(x.atoms)] + list(x.distances) + [_value(r, x.aggregate), _mark(x.merged)], x.merged)
            for x in t.rows]


def _value(r, aggregate):
    values = list(aggregate)
    if r._lexicographic:
        return values
    return values[0] if values else None


def profile(p):
    """The profile's text (its file's, or its extended DIMACS), its first
    ``LINES_SHOWN`` lines."""
    lines = None
    text = getattr(p, "text", None)
    if text is None and p._path and p._format == "profile":
        lines = _first_lines(p._path)
    if lines is None:
        lines = (text if text is not None else p.to_dimacs()).splitlines()
    shown = "\n".join(lines[:LINES_SHOWN])
    if len(lines) > LINES_SHOWN:
        shown += "\n\u2026 more lines"
    return "<div><p>%s</p><pre>%s</pre></div>" % (_e(repr(p)), _e(shown))


def _first_lines(path):
    """The first ``LINES_SHOWN`` + 1 lines of a profile file (gzipped or
    not), None when it cannot be read."""
    import gzip
    import itertools
    try:
        opened = gzip.open(path, "rt", errors="replace") if path.endswith(".gz") else open(path, errors="replace")
        with opened as f:
            return [line.rstrip("\n") for line in itertools.islice(f, LINES_SHOWN + 1)]
    except (OSError, EOFError):
        return None


def explanation(x):
    """Each field of the explanation as a row."""
    if getattr(x, "change", None) is not None:
        # A revision or an update: the operator's verdict and its facts.
        fields = [("atoms", _atoms(x.atoms)), ("operator", x.change), ("in the result", x.in_result),
                  ("verdict", x.verdict)]
        for label, value in (("difference", x.change_difference), ("minimal difference", x.change_minimal),
                             ("base model", x.base_model)):
            if value is not None:
                fields.append((label, _atoms(value)))
        if x.least_distance is not None:
            fields.append(("distance, least distance", (x.change_distance, x.least_distance)))
        return "<div><p><b>explanation</b></p>%s</div>" % _table(["", ""], [[k, v] for k, v in fields],
                                                                  [False] * len(fields))
    fields = [("atoms", _atoms(x.atoms)), ("satisfies the constraint", x.satisfies_constraint),
              ("violated", "; ".join(str(v) for v in x.violated) or "\u2014"),
              ("distances", x.distances), ("aggregate", x.aggregate), ("optimum", x.optimum),
              ("merged", x.merged)]
    if x.difference is not None:
        fields.append(("difference", x.difference))
    if x.loses_at is not None:
        fields.append(("loses at (position, its value, the optimum's)", x.loses_at))
    if getattr(x, "falsified", None) is not None:
        # Removed-set merging: the falsified items and their minimality.
        fields.append(("falsified", "; ".join("%s: %s" % f for f in x.falsified) or "\u2014"))
        fields.append(("removed set", x.removed_set))
        if x.smaller is not None:
            fields.append(("falsifies fewer", _atoms(x.smaller)))
    if getattr(x, "quota", None) is not None:
        fields.append(("satisfied sources (weight, quota, met)",
                       (", ".join(x.satisfied_sources) or "\u2014", x.satisfied_weight, x.quota, x.quota_met)))
    if getattr(x, "sorted_distances", None) is not None:
        fields.append(("sorted distances, their weights", (x.sorted_distances, x.place_weights)))
    return "<div><p><b>explanation</b></p>%s</div>" % _table(["", ""], [[k, v] for k, v in fields],
                                                              [False] * len(fields))


def table(rows):
    """A distance table given as a list of dicts."""
    if not rows:
        return "<div><p>an empty table</p></div>"
    header = list(rows[0])
    shown = rows[:ROWS_SHOWN]
    cells = [[_cell(k, row.get(k, "")) for k in header] for row in shown]
    marked = [bool(row.get("merged")) for row in shown]
    return "<div>%s</div>" % _table(header, cells, marked, max(0, len(rows) - ROWS_SHOWN))


def _cell(key, value):
    if key == "atoms":
        return _atoms(value)
    if key == "merged":
        return _mark(value)
    return str(value)


def text(rows):
    """A list of dicts as aligned columns, the keys of its first row as the
    header (the text ``print`` shows)."""
    if not rows:
        return "(an empty table)"
    header = list(rows[0])
    cells = [header] + [[_cell(k, row.get(k, "")) for k in header] for row in rows]
    widths = [max(len(line[c]) for line in cells) for c in range(len(header))]
    return "\n".join("  ".join(v.ljust(w) for v, w in zip(line, widths)).rstrip() for line in cells)
