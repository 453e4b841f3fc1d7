#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then a C++ user's program built on
# it twice, with find_package(vantrel) (tests/install/CMakeLists.txt) and
# with pkg-config, after the prefix has moved; the module installed beside
# the programs finds the shipped solver there by itself.
#
#   install-test.sh BUILD_DIR SOURCE_DIR CXX
set -euo pipefail
build=$1 source=$2 cxx=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install"; }
# The installed tree works wherever it is moved.
mv "$scratch/first" "$scratch/prefix"
prefix=$scratch/prefix
for f in bin/vantrel bin/maxsat-portfolio bin/vantrel-maxsat; do
    [ -x "$prefix/$f" ] || fail "$f not installed"
done
for f in lib/libvantrel.a include/vantrel/vantrel.h lib/cmake/vantrel/vantrelConfig.cmake lib/pkgconfig/vantrel.pc; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
done
"$prefix/bin/vantrel" --version | grep -q '^vantrel ' || fail "the installed program does not run"

council=$source/examples/council.txt
# The council's merged base under max (docs/python.md): optimum 2, five models.
expected=$(printf '%s\n' "optimum 2, 5 merged models" " -pool -tennis parking" " -pool tennis parking" \
    " -pool tennis -parking" " pool tennis -parking" " pool -tennis parking")
check() {
    local out
    out=$("$1" "$council") || fail "$2: the program failed"
    [ "$(printf '%s\n' "$out" | head -1)" = "$("$prefix/bin/vantrel" --version | sed 's/^vantrel //') $(printf '%s\n' "$expected" | head -1)" ] \
        || fail "$2: $out"
    [ "$(printf '%s\n' "$out" | tail -n +2 | sort)" = "$(printf '%s\n' "$expected" | tail -n +2 | sort)" ] || fail "$2: $out"
}

cmake -S "$here" -B "$scratch/cmake" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "find_package"; }
cmake --build "$scratch/cmake" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "the find_package build"; }
check "$scratch/cmake/consumer" find_package

flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs vantrel) || fail "pkg-config vantrel"
# shellcheck disable=SC2086
"$cxx" -o "$scratch/consumer-pc" "$here/consumer.cc" $flags || fail "the pkg-config build"
check "$scratch/consumer-pc" pkg-config

# The module beside the programs, when the build made it, imported from
# another folder by the interpreter it was built for.
if [ -f "$build/python/vantrel/__init__.py" ]; then
    python=$(sed -n 's/^_\{0,1\}Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt" | head -1)
    site=$(find "$prefix/lib" -maxdepth 3 -type d -name vantrel -path '*/python3*')
    [ -n "$site" ] || fail "the module is not installed"
    mkdir "$scratch/elsewhere"
    found=$(cd "$scratch/elsewhere" && env -u LD_PRELOAD PYTHONPATH="$(dirname "$site")" "$python" -c \
        "import vantrel; print(vantrel.__file__); print(vantrel.shipped_solver())") || fail "import vantrel"
    [ "$found" = "$(printf '%s\n' "$site/__init__.py" "$prefix/bin/maxsat-portfolio")" ] || fail "module and solver: $found"
fi
echo "installed, linked with find_package and pkg-config, module beside the programs"
