"""The examples at the prompt of docs/python.md give what the page shows,
with pandas installed and without."""

import doctest
import os
import sys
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
