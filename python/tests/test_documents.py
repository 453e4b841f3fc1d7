"""The examples at the prompt of docs/python.md give what the page shows,
with pandas installed and without."""

import doctest
import os
import re
import sys
import textwrap
import types

import pytest

from conftest import SOURCE_DIR, solver_path


@pytest.mark.parametrize("pandas", ["absent", "present"])
def test_python_page_examples(pandas, tmp_path, monkeypatch):
    # The page runs in the source folder with scripts/clasp-maxsat; here it
    # runs in a folder of its own (write_cnf writes there) with the source's
    # examples and the tests' solver under that name.
    os.symlink(os.path.join(SOURCE_DIR, "examples"), tmp_path / "examples")
    solver = solver_path()
    if os.path.basename(solver) == "clasp-maxsat":
        os.symlink(os.path.dirname(os.path.abspath(solver)), tmp_path / "scripts")
    else:
        (tmp_path / "scripts").mkdir()
        os.symlink(solver, tmp_path / "scripts" / "clasp-maxsat")
    monkeypatch.chdir(tmp_path)
    if pandas == "absent":
        monkeypatch.setitem(sys.modules, "pandas", None)
    else:
        # A table indexed by its columns, as a DataFrame is: table[0] is a KeyError.
        fake = types.ModuleType("pandas")
        fake.DataFrame = lambda rows, columns: {c: [r[c] for r in rows] for c in columns}
        monkeypatch.setitem(sys.modules, "pandas", fake)
    failed, tried = doctest.testfile(os.path.join(SOURCE_DIR, "docs", "python.md"), module_relative=False)
    assert tried > 10 and failed == 0


def experiment_cells():
    """The code blocks of the page's last section, the experiment, and the
    text it shows it prints (a block after "which prints")."""
    with open(os.path.join(SOURCE_DIR, "docs", "python.md")) as f:
        page = f.read()
    section = page[page.rindex("\n## "):]
    assert section.startswith("\n## An experiment in a notebook")
    cells, printed = [], []
    for prose, block in re.findall(r"((?:^(?! {4}).*\n)+)((?:^(?: {4}.*)?\n)+)", section.lstrip("\n") + "\n", re.M):
        shown = textwrap.dedent(block).strip("\n") + "\n"
        (printed if prose.rstrip().endswith("which prints") else cells).append(shown)
    return cells, printed


@pytest.mark.parametrize("plot", ["matplotlib", "text"])
def test_notebook_experiment_runs_as_it_stands(plot, tmp_path, monkeypatch, capsys):
    # The cells run one after another in a folder of their own; the bases
    # they find are the brute force's, and so are the table and the plot.
    import vantrel
    from test_merge import brute_of
    cells, printed = experiment_cells()
    assert len(cells) >= 4 and len(printed) == 1
    if plot == "matplotlib":
        pytest.importorskip("matplotlib")
        monkeypatch.setenv("MPLBACKEND", "Agg")
        monkeypatch.setenv("MPLCONFIGDIR", str(tmp_path / "mpl"))
    else:
        monkeypatch.setitem(sys.modules, "matplotlib", None)
        monkeypatch.setitem(sys.modules, "matplotlib.pyplot", None)
    monkeypatch.chdir(tmp_path)
    cell_globals = {"__name__": "__main__"}
    exec(compile("\n".join(cells), "docs/python.md", "exec"), cell_globals)
    out = capsys.readouterr().out
    profiles, operators, bases = cell_globals["profiles"], cell_globals["operators"], cell_globals["bases"]
    assert len(profiles) == 200 and len(operators) == 4 and all(isinstance(p, vantrel.Profile) for p in profiles)
    brute = {name: [frozenset(brute_of(p, o.get("distance", "hamming"), o["aggregation"])[0]) for p in profiles]
             for name, o in operators.items()}
    assert bases == brute
    assert out.startswith(printed[0]) and str(cell_globals["summary"]) + "\n" == printed[0]
    # What the notebook shows below the cells: a profile's text, a result's
    # merged models, the summary as a table.
    from test_html import Tables
    first, summary = profiles[0], cell_globals["summary"]
    assert Tables(first._repr_html_()).pre == ["\n".join(first.to_dimacs().splitlines())]
    (shown,) = Tables(cell_globals["results"][0]._repr_html_()).tables
    assert len(shown["rows"]) == len(brute[list(operators)[-1]][0]) and all(m for _, m in shown["rows"])
    (shown,) = Tables(summary._repr_html_()).tables
    assert shown == {"header": list(summary[0]), "rows": [([str(v) for v in row.values()], False) for row in summary]}
    sizes = sorted({len(b) for bs in brute.values() for b in bs})
    if plot == "matplotlib":
        with open("operators.png", "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        assert out == printed[0]
    else:
        assert not os.path.exists("operators.png")
        bars = {}
        name = None
        for line in out[len(printed[0]):].splitlines():
            if not line.startswith(" "):
                name = line
                continue
            k, bar, n = line.split()
            assert set(bar) == {"#"}
            bars.setdefault(name, {})[int(k)] = int(n)
        assert bars == {name: {k: sum(len(b) == k for b in bs) for k in sizes if any(len(b) == k for b in bs)}
                        for name, bs in brute.items()}
