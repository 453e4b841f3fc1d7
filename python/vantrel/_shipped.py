"""Where the shipped solver is: ``maxsat-portfolio`` (with the engine
``vantrel-maxsat`` it runs beside itself), installed with the module.

``pip install .`` and ``cmake --install`` put the programs into PREFIX/bin and
the package into PREFIX/lib/pythonX.Y/site-packages/vantrel (dist-packages
for Debian's interpreter); a build folder holds them in build/ and
build/python/vantrel.  The first of these (the build folder first) that
holds the program is taken, then the environment's own folder of programs,
then PATH."""

import os as _os
import shutil as _shutil
import sys as _sys
import sysconfig as _sysconfig

PROGRAM = "maxsat-portfolio"
# The name that merge(..., solver=NAME) takes for the shipped solver.
NAME = "shipped"


def _candidates():
    here = _os.path.dirname(_os.path.abspath(__file__))
    yield _os.path.join(here, "..", "..", PROGRAM)  # build/python/vantrel
    yield _os.path.join(here, "..", "..", "..", "..", "bin", PROGRAM)  # PREFIX/lib/pythonX.Y/site-packages/vantrel
    try:
        yield _os.path.join(_sysconfig.get_path("scripts"), PROGRAM)
    except KeyError:
        pass
    yield _os.path.join(_sys.prefix, "bin", PROGRAM)
    found = _shutil.which(PROGRAM)
    if found:
        yield found


def shipped_solver():
    """The path of the shipped solver, or None when none is installed."""
    for path in _candidates():
        if _os.path.isfile(path) and _os.access(path, _os.X_OK):
            return _os.path.normpath(path)
    return None
