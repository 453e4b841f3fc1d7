"""What a notebook shows: the HTML of a result (its optimum, the distance
table with the merged rows marked, or its merged models), a profile (its
text), an explanation and a table, read back with an HTML parser and
compared with the brute-force merging; every name escaped."""

import gzip
import html.parser
import random

import pytest

import vantrel
from test_merge import brute_of, random_profile
from test_questions import brute_rows


class Tables(html.parser.HTMLParser):
    """The tables of a page: each a header and rows of (cells, marked), and
    the text of its <pre> and <p> elements."""

    def __init__(self, page):
        super().__init__(convert_charrefs=True)
        self.tables, self.pre, self.paragraphs = [], [], []
        self.cell = self.row = None
        self.inside = []
        self.feed(page)
        self.close()
        assert not self.inside, "unclosed elements: %s" % self.inside

    def handle_starttag(self, tag, attrs):
        self.inside.append(tag)
        if tag == "table":
            self.tables.append({"header": [], "rows": []})
        elif tag == "tr":
            self.row = ([], dict(attrs).get("class") == "merged")
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "pre":
            self.pre.append("")
        elif tag == "p":
            self.paragraphs.append("")

    def handle_endtag(self, tag):
        assert self.inside and self.inside[-1] == tag, "</%s> closes %s" % (tag, self.inside)
        self.inside.pop()
        if tag in ("td", "th"):
            self.row[0].append(self.cell)
            self.cell = None
        elif tag == "tr":
            cells, marked = self.row
            if "thead" in self.inside:
                self.tables[-1]["header"] = cells
            else:
                self.tables[-1]["rows"].append((cells, marked))

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if "pre" in self.inside:
            self.pre[-1] += data
        elif "p" in self.inside:
            self.paragraphs[-1] += data


def shown_atoms(names):
    return ", ".join(names) if names else "\u2205"


def expected_rows(profile, dist, agg):
    """The brute force's distance table as the cells a notebook shows."""
    names = profile.atom_names
    return [([shown_atoms([names[l - 1] for l in lits if l > 0])] + [str(d) for d in ds]
             + [str(a), "\u2713 merged" if merged else ""], merged)
            for lits, ds, a, merged in brute_rows(profile, dist, agg)]


OPERATORS = [("hamming", "sum"), ("drastic", "max"), ("hamming", "leximax"), ("hamming", "psum"),
             ("drastic", "leximin")]


@pytest.mark.parametrize("dist,agg", OPERATORS)
def test_result_shows_its_distance_table_with_the_merged_rows_marked(dist, agg):
    rng = random.Random("html" + dist + agg)
    for _ in range(15):
        p = random_profile(rng)
        r = vantrel.merge(p, distance=dist, aggregation=agg)
        page = Tables(r._repr_html_())
        (table,) = page.tables
        assert table["header"] == ["atoms"] + r.source_names + ["aggregate", "merged"]
        assert table["rows"] == expected_rows(p, dist, agg)
        merged, optimum = brute_of(p, dist, agg)
        assert "optimum %s, %d merged model%s" % (optimum, len(merged), "" if len(merged) == 1 else "s") \
            in page.paragraphs[0]
        # The same rows as the table a notebook shows for table().
        rows = r.table(frame=False)
        assert isinstance(rows, vantrel.Table) and list(rows) == [dict(x) for x in rows]
        assert Tables(rows._repr_html_()).tables == [table]


def test_result_without_its_table_shows_its_merged_models():
    rng = random.Random(31)
    profiles = [random_profile(rng) for _ in range(12)]
    # From a worker (not merged again to be shown), with no questions kept,
    # and over too many models of the constraint for the whole table.
    batch = vantrel.merge_many(profiles, jobs=2, aggregation="max", progress=False)
    alone = [vantrel.merge(p, aggregation="max", questions=False) for p in profiles]
    for p, r in [(p, r) for p, r in zip(profiles, batch)] + list(zip(profiles, alone)):
        (table,) = Tables(r._repr_html_()).tables
        assert "_native" not in r.__dict__ or r is alone[profiles.index(p)]
        merged, optimum = brute_of(p, "hamming", "max")
        shown = {c[0] for c, _ in table["rows"]}
        assert shown == {shown_atoms([p.atom_names[l - 1] for l in lits if l > 0]) for lits in merged}
        assert all(marked and c[-1] == "\u2713 merged" and c[-2] == str(optimum) for c, marked in table["rows"])
        for cells, _ in table["rows"]:
            model = [m for m in r.models if shown_atoms(m.atoms) == cells[0]][0]
            assert cells[1:-2] == [str(d) for d in model.distances]
    wide = vantrel.merge(vantrel.Profile([[[1]]], atoms=8))  # 128 merged models
    page = Tables(wide._repr_html_())
    rows = page.tables[0]["rows"]
    assert len(rows) == 65 and rows[-1] == (["\u2026 64 more"], False)
    assert all(marked for _, marked in rows[:64]) and "128 merged models" in page.paragraphs[0]
    cut = vantrel.merge(vantrel.Profile([[[1]]], atoms=8), models=3)
    assert "3 merged models listed (the listing cut short)" in Tables(cut._repr_html_()).paragraphs[0]
    none = vantrel.merge(vantrel.Profile([[[1]]]), problem_only=True)
    page = Tables(none._repr_html_())
    assert "no merged base" in page.paragraphs[0] and page.tables[0]["rows"] == []


COUNCIL_TEXT = ("# <b>budget</b> & more\natoms pool tennis parking\nconstraint\n  !(pool & tennis & parking)\n"
                "source m1\n  pool & tennis & parking\nsource m3 2\n  !pool & !tennis\n")


@pytest.mark.parametrize("make,text", [
    ("text", COUNCIL_TEXT),
    ("file", COUNCIL_TEXT),
    ("gzip", COUNCIL_TEXT),
    ("dimacs text", "p cnf 2 1\n1 2 0\nc source 3\n-1 0\n"),
    ("clauses", None),
    ("formulas", None),
    ("long", "".join("source s%d\n  a%d\n" % (k, k) for k in range(150))),
])
def test_profile_shows_its_text(make, text, tmp_path):
    path = tmp_path / "a <b> & c.profile"
    if make == "text" or make == "dimacs text" or make == "long":
        p = vantrel.Profile.from_text(text)
        if make == "dimacs text":  # read into clauses: shown as extended DIMACS
            text = p.to_dimacs()
    elif make == "file":
        path.write_text(text)
        p = vantrel.Profile.from_file(path)
    elif make == "gzip":
        path = tmp_path / "a <b> & c.profile.gz"
        with gzip.open(path, "wt") as f:
            f.write(text)
        p = vantrel.Profile.from_file(path)
    elif make == "clauses":
        p = vantrel.Profile([[[1], [2]], [[-1]]], constraint=[[1, 2]], atoms=["x", "y"])
        text = p.to_dimacs()
    else:
        p = vantrel.Profile(sources=[["x & y"], ["!x"]], atoms=["x", "y"])
        text = p.text
    markup = p._repr_html_()
    assert "<b>" not in markup and ("&lt;b&gt;" in markup) == (make in ("text", "file", "gzip"))
    page = Tables(markup)
    assert page.paragraphs == [repr(p)]
    lines = text.splitlines()
    if len(lines) <= 200:
        assert page.pre == ["\n".join(lines)]
    else:
        assert page.pre == ["\n".join(lines[:200]) + "\n\u2026 more lines"]


def test_explanation_shows_each_field():
    council = vantrel.Profile.from_text(COUNCIL_TEXT)
    cases = [  # aggregation, atoms, the optional row shown
        ("sum", "pool tennis", "difference"),
        ("sum", "parking", None),
        ("max", "pool tennis parking", None),
        ("leximax", "pool", "loses at (position, its value, the optimum's)"),
    ]
    for agg, atoms, optional in cases:
        e = vantrel.merge(council, aggregation=agg).explain(atoms)
        (table,) = Tables(e._repr_html_()).tables
        assert not any(marked for _, marked in table["rows"])
        got = {cells[0]: cells[1] for cells, _ in table["rows"]}
        want = {"atoms": shown_atoms(atoms.split()), "satisfies the constraint": str(e.satisfies_constraint),
                "violated": "; ".join(str(v) for v in e.violated) or "\u2014", "distances": str(e.distances),
                "aggregate": str(e.aggregate), "optimum": str(e.optimum), "merged": str(e.merged)}
        if optional:
            want[optional] = str(e.difference if optional == "difference" else e.loses_at)
        assert got == want, (agg, atoms)
    assert e.loses_at is not None and vantrel.merge(council).explain("pool tennis").difference > 0


def test_explanation_of_a_change_and_of_quota_and_owa_shows_their_terms():
    k = vantrel.Profile([["!a & !b & !c"]], constraint=["a | (b & c)"], atoms=["a", "b", "c"])
    cases = [  # the explanation, the rows it shows beyond the first ones
        (vantrel.revise(k, "satoh").explain("a b"), {"difference": "a, b", "minimal difference": "a"}),
        (vantrel.revise(k, "satoh").explain("a"), {"difference": "a", "minimal difference": "a",
                                                   "base model": "\u2205"}),
        (vantrel.update(k, "forbus").explain("a"), {"difference": "a", "base model": "\u2205",
                                                    "distance, least distance": "(1, 1)"}),
    ]
    for e, extra in cases:
        (table,) = Tables(e._repr_html_()).tables
        got = {cells[0]: cells[1] for cells, _ in table["rows"]}
        want = {"atoms": shown_atoms(e.atoms), "operator": e.change, "in the result": str(e.in_result),
                "verdict": e.verdict, **extra}
        assert got == want, e.verdict
    p = vantrel.Profile([["a"], ["b"], ["!a"]], atoms=["a", "b"])
    terms = [(dict(distance="drastic", aggregation="quota", quota=2), "satisfied sources (weight, quota, met)",
              "('1, 2', 2, 2, True)"),
             (dict(aggregation="owa", owa=[3, 2, 1]), "sorted distances, their weights", "([1, 0, 0], [3, 2, 1])")]
    for options, label, value in terms:
        (table,) = Tables(vantrel.merge(p, **options).explain("a b")._repr_html_()).tables
        assert {cells[0]: cells[1] for cells, _ in table["rows"]}[label] == value


def test_table_of_ones_own_rows_prints_and_shows():
    rows = vantrel.Table([{"operator": "sum", "models": 12, "same": True},
                          {"operator": "leximax <", "models": 3, "same": False}])
    assert str(rows).splitlines() == ["operator   models  same", "sum        12      True",
                                      "leximax <  3       False"]
    (table,) = Tables(rows._repr_html_()).tables
    assert table == {"header": ["operator", "models", "same"],
                     "rows": [(["sum", "12", "True"], False), (["leximax <", "3", "False"], False)]}
    assert "&lt;" in rows._repr_html_()
    assert str(vantrel.Table()) == "(an empty table)" and "empty" in vantrel.Table()._repr_html_()
