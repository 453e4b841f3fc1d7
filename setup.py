"""The build of `pip install .`: CMake builds the module `_vantrel` and the
programs (`vantrel`, the shipped solver `maxsat-portfolio` and the engine
`vantrel-maxsat` it runs beside itself), without the tests and the
benchmarks; setuptools installs the package `vantrel` and the programs into
the environment's `bin`, each listed in the installation's record so that
`pip uninstall vantrel` removes it.

The CMake build folder is build-python/cmake-TAG (TAG names the
interpreter, e.g. cpython-311) beside setuptools' own build folder
build-python/, and is reused by the next install from the same checkout, as
setuptools reuses its own.  CMAKE_BUILD_PARALLEL_LEVEL sets the number of
compile jobs (else one per core)."""

import glob
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_BASE = "build-python"
CMAKE_BUILD = os.path.join(BUILD_BASE, "cmake-" + sys.implementation.cache_tag)
PROGRAMS = ["vantrel", "maxsat-portfolio", "vantrel-maxsat"]


def version():
    """The version that CMakeLists.txt names, the one place that names it."""
    with open(os.path.join(HERE, "CMakeLists.txt")) as f:
        return re.search(r"project\(vantrel VERSION ([0-9.]+)", f.read()).group(1)


def built_elsewhere(build):
    """Whether the CMake folder `build` was made for the sources in another
    folder (a checkout copied or moved with its build-python/), which CMake
    refuses to reuse."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            home = [line.split("=", 1)[1].strip() for line in f if line.startswith("CMAKE_HOME_DIRECTORY:")]
    except OSError:
        return False
    try:
        return not home or not os.path.samefile(home[0], HERE)
    except OSError:
        return True


class CMakeBuild(build_ext):
    """Builds the module and the programs with CMake, then copies the module
    where setuptools packs it; the programs stay in the CMake folder, where
    the data files below name them."""

    def build_extension(self, ext):
        build = os.path.join(HERE, CMAKE_BUILD)
        if built_elsewhere(build):
            shutil.rmtree(build)
        configure = ["cmake", "-S", HERE, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DVANTREL_TESTS=OFF",
                     "-DVANTREL_BENCH=OFF", "-DVANTREL_PYTHON=ON", "-DVANTREL_WERROR=OFF",
                     "-DPython3_EXECUTABLE=" + sys.executable]
        subprocess.check_call(configure, stdout=subprocess.DEVNULL)
        jobs = [] if os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") else ["--parallel", str(len(os.sched_getaffinity(0)))]
        subprocess.check_call(["cmake", "--build", build, "--target", "_vantrel"] + PROGRAMS + jobs)
        built = glob.glob(os.path.join(build, "python", "vantrel", "_vantrel*.so"))
        if len(built) != 1:
            raise RuntimeError("the CMake build made %d modules _vantrel*.so, not one" % len(built))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built[0], target)


os.makedirs(os.path.join(HERE, BUILD_BASE), exist_ok=True)
setup(
    version=version(),
    package_dir={"": "python"},
    packages=["vantrel"],
    ext_modules=[Extension("vantrel._vantrel", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # The programs go to PREFIX/bin, beside PREFIX/lib/pythonX.Y/site-packages/vantrel.
    data_files=[("bin", [os.path.join(CMAKE_BUILD, p) for p in PROGRAMS])],
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
    zip_safe=False,
)
