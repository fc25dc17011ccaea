#!/usr/bin/env bash
# The installed package, seen from outside: install this build tree into a
# private prefix, then build and run a small consumer against that prefix.
#
#   run.sh install      install the build tree into $LANTHOR_PKG_PREFIX
#   run.sh cmake        consumer through find_package(lanthor_f32)
#   run.sh pkg-config   consumer through pkg-config and the C compiler alone,
#                       as the README shows it (a run path, no LD_LIBRARY_PATH)
#   run.sh python       the installed Python package loads the installed library
#   run.sh deb          cpack -G DEB: its contents and dependencies, then the
#                       consumer, the brain and Python against the unpacked tree
#   run.sh source       the source package holds the sources and nothing else
#
# Settings come from the environment (tests/package/CMakeLists.txt sets them):
# LANTHOR_PKG_BUILD_DIR, LANTHOR_PKG_PREFIX, LANTHOR_PKG_WORK_DIR,
# LANTHOR_PKG_CONSUMER, LANTHOR_PKG_CONFIG, LANTHOR_PKG_VERSION, CMAKE, CPACK,
# CC, CFLAGS, LDFLAGS, LANTHOR_PKG_GENERATOR, LANTHOR_PKG_SOURCE_DIR,
# and LANTHOR_PKG_PYTHON. Exit status 77 means skipped.
set -euo pipefail

skip=77
mode=${1:?usage: run.sh install|cmake|pkg-config|python|deb|source}
: "${LANTHOR_PKG_BUILD_DIR:?}" "${LANTHOR_PKG_PREFIX:?}" "${LANTHOR_PKG_WORK_DIR:?}"
: "${LANTHOR_PKG_CONSUMER:?}" "${CMAKE:=cmake}" "${CC:=cc}"
config=${LANTHOR_PKG_CONFIG:-}
prefix=$LANTHOR_PKG_PREFIX

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip_without() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "SKIPPED: $tool not found"
            exit $skip
        }
    done
}

require_install() {
    [ -f "$prefix/.installed" ] || fail "no install in $prefix (run 'run.sh install' first)"
}

do_install() {
    # A stale tree could hide a file that is no longer installed.
    rm -rf "$prefix"
    "$CMAKE" --install "$LANTHOR_PKG_BUILD_DIR" --prefix "$prefix" ${config:+--config "$config"}

    local f
    for f in lanthor_f32.h lanthor_f32_ops.h; do
        [ -n "$(find "$prefix" -name "$f")" ] || fail "$f not installed"
    done
    local config_file pc_file
    config_file=$(find "$prefix" -name lanthor_f32-config.cmake | head -n 1)
    [ -n "$config_file" ] || fail "lanthor_f32-config.cmake not installed"
    [ -f "$(dirname "$config_file")/lanthor_f32-config-version.cmake" ] ||
        fail "lanthor_f32-config-version.cmake not installed"
    pc_file=$(find "$prefix" -name lanthor_f32.pc | head -n 1)
    [ -n "$pc_file" ] || fail "lanthor_f32.pc not installed"
    [ -n "$(find "$prefix" -name 'liblanthor_f32.so*')" ] || fail "shared library not installed"
    # The layers are inside the shared library; installing them would leak
    # the engine's internals as a second, unversioned interface.
    if find "$prefix" -name 'liblanthor_*.a' | grep -q .; then
        fail "static layer libraries were installed: $(find "$prefix" -name 'liblanthor_*.a')"
    fi
    touch "$prefix/.installed"
    echo "installed into $prefix"
}

# The consumer through find_package, against the prefix given.
build_with_cmake() {
    local prefix=$1 build=$2
    rm -rf "$build"
    "$CMAKE" -S "$LANTHOR_PKG_CONSUMER" -B "$build" \
        ${LANTHOR_PKG_GENERATOR:+-G "$LANTHOR_PKG_GENERATOR"} \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
        -DCMAKE_C_COMPILER="$CC" \
        -DCMAKE_C_FLAGS="${CFLAGS:-}" \
        -DCMAKE_EXE_LINKER_FLAGS="${LDFLAGS:-}" \
        ${config:+-DCMAKE_BUILD_TYPE="$config"}
    "$CMAKE" --build "$build" ${config:+--config "$config"}
    local exe
    exe=$(find "$build" -type f -name consumer -perm -u+x | head -n 1)
    [ -n "$exe" ] || fail "consumer was not built"
    # The lanthor_f32 the consumer found must be the one just installed.
    grep -q "lanthor_f32_DIR:PATH=$prefix/" "$build/CMakeCache.txt" ||
        fail "find_package took lanthor_f32 from elsewhere:" \
            "$(grep lanthor_f32_DIR "$build/CMakeCache.txt")"
    "$exe"
}

# The consumer built and run as the README's pkg-config example says: the
# variable exported, the run path taken from pkg-config, nothing else.
build_with_pkg_config() {
    local prefix=$1 build=$2
    local pcdir
    pcdir=$(dirname "$(find "$prefix" -name lanthor_f32.pc | head -n 1)")
    export PKG_CONFIG_PATH=$pcdir

    local version
    version=$(pkg-config --modversion lanthor_f32)
    if [ -n "${LANTHOR_PKG_VERSION:-}" ] && [ "$version" != "$LANTHOR_PKG_VERSION" ]; then
        fail "pkg-config reports version $version, expected $LANTHOR_PKG_VERSION"
    fi
    # The .pc file names its paths relative to itself; they must land in the
    # prefix it was installed into, not in the configured one.
    local libdir
    libdir=$(pkg-config --variable=libdir lanthor_f32)
    case "$(cd "$libdir" && pwd -P)/" in
    "$(cd "$prefix" && pwd -P)"/*) ;;
    *) fail "pkg-config libdir $libdir lies outside $prefix" ;;
    esac

    rm -rf "$build"
    mkdir -p "$build"
    # shellcheck disable=SC2046,SC2086  # flags are meant to split into words
    "$CC" ${CFLAGS:-} -std=c99 -Wall -Wextra -Wpedantic -Werror \
        -o "$build/consumer" "$LANTHOR_PKG_CONSUMER/consumer.c" \
        $(pkg-config --cflags --libs lanthor_f32) \
        -Wl,-rpath,"$(pkg-config --variable=libdir lanthor_f32)" ${LDFLAGS:-}
    env -u LD_LIBRARY_PATH "$build/consumer"
}

# The Python package under pythondir must load the library at expected,
# found relative to itself: no variable set, no source tree in reach.
check_python_package() {
    local pythondir=$1 expected=$2
    [ -f "$pythondir/lanthor_f32/__init__.py" ] || fail "no Python package in $pythondir"
    local loaded
    loaded=$(cd / && env -u LANTHOR_F32_LIBRARY PYTHONPATH="$pythondir" PYTHONDONTWRITEBYTECODE=1 \
        "$LANTHOR_PKG_PYTHON" -c '
import lanthor_f32 as lt
from lanthor_f32 import _constants  # the numbers of the header, written at build time
assert lt.best_move(lt.Board(15), 1) == (7, 7)
assert lt.root_scores(lt.Board(15), 1) == {}
print(lt.library_path)')
    [ "$(realpath "$loaded")" = "$(realpath "$expected")" ] ||
        fail "the Python package loaded $loaded, not $expected"
    echo "Python package in $pythondir loads $loaded"
}

do_cmake() {
    require_install
    build_with_cmake "$prefix" "$LANTHOR_PKG_WORK_DIR/consumer-cmake"
}

do_pkg_config() {
    require_install
    skip_without pkg-config
    build_with_pkg_config "$prefix" "$LANTHOR_PKG_WORK_DIR/consumer-pkg-config"
}

do_python() {
    require_install
    : "${LANTHOR_PKG_PYTHON:?}"
    local package library
    package=$(find "$prefix" -path '*/lanthor_f32/__init__.py' | head -n 1)
    [ -n "$package" ] || fail "the Python package was not installed"
    library=$(find "$prefix" -name 'liblanthor_f32.so.[0-9]' | head -n 1)
    check_python_package "$(dirname "$(dirname "$package")")" "$library"
}

do_deb() {
    : "${CPACK:?}"
    skip_without dpkg-deb dpkg-shlibdeps dpkg-query pkg-config
    local work=$LANTHOR_PKG_WORK_DIR/deb
    rm -rf "$work"
    (cd "$LANTHOR_PKG_BUILD_DIR" && "$CPACK" -G DEB -B "$work" ${config:+-C "$config"})
    local deb
    deb=$(find "$work" -maxdepth 1 -name "lanthor-f32_${LANTHOR_PKG_VERSION}_*.deb")
    [ -n "$deb" ] || fail "no lanthor-f32_${LANTHOR_PKG_VERSION}_<arch>.deb in $work"

    # What it installs, as dpkg would lay it out.
    local listing path
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for path in \
        ./usr/lib/liblanthor_f32.so.1 ./usr/lib/liblanthor_f32.so \
        ./usr/include/lanthor_f32.h ./usr/include/lanthor_f32_ops.h \
        ./usr/lib/cmake/lanthor_f32/lanthor_f32-config.cmake \
        ./usr/lib/cmake/lanthor_f32/lanthor_f32-config-version.cmake \
        ./usr/lib/pkgconfig/lanthor_f32.pc \
        ./usr/bin/pbrain-lanthor ./usr/bin/lanthor-play \
        ./usr/lib/python3/dist-packages/lanthor_f32/__init__.py \
        ./usr/share/doc/lanthor-f32/copyright; do
        grep -qx -- "$path" <<<"$listing" || fail "$path missing from $(basename "$deb")"
    done
    if grep -Ev '^\./(usr/((bin|include|lib|share)(/.*)?)?)?$' <<<"$listing"; then
        fail "files outside /usr/{bin,include,lib,share} (above)"
    fi

    # Every dependency names an installed package at a version it accepts,
    # and the C++ runtime is among them.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    grep -q 'libstdc++6' <<<"$depends" || fail "no libstdc++6 in Depends: $depends"
    local dep name relation version installed
    while read -r dep; do
        [[ "$dep" =~ ^([a-z0-9.+-]+)(\ \(([<>=]+)\ ([^\)]+)\))?$ ]] ||
            fail "cannot read the dependency '$dep'"
        name=${BASH_REMATCH[1]} relation=${BASH_REMATCH[3]} version=${BASH_REMATCH[4]}
        installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) ||
            fail "dependency $name is not installed here"
        if [ -n "$relation" ]; then
            case $relation in '>=') relation=ge ;; '<=') relation=le ;; '>>') relation=gt ;;
            '<<') relation=lt ;; '=') relation=eq ;; esac
            dpkg --compare-versions "$installed" "$relation" "$version" ||
                fail "$name $installed does not satisfy '$dep'"
        fi
    done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *$//')

    # The unpacked tree serves a host the way the installed package would.
    local root=$work/root
    dpkg-deb -x "$deb" "$root"
    build_with_cmake "$root/usr" "$work/consumer-cmake"
    build_with_pkg_config "$root/usr" "$work/consumer-pkg-config"
    local reply
    # The first reply of a game opens with a MESSAGE naming the foul policy.
    reply=$(printf 'START 15\nBEGIN\nEND\n' | env -u LD_LIBRARY_PATH "$root/usr/bin/pbrain-lanthor" |
        grep -v '^MESSAGE ')
    [ "$reply" = "$(printf 'OK\n7,7')" ] || fail "the packaged brain answered: $reply"
    if [ -n "${LANTHOR_PKG_PYTHON:-}" ]; then
        check_python_package "$root/usr/lib/python3/dist-packages" "$root/usr/lib/liblanthor_f32.so.1"
    fi
    echo "$(basename "$deb") checked"
}

# The source package against what git calls the sources: the tracked files
# and the untracked ones it does not ignore.
do_source() {
    : "${CPACK:?}" "${LANTHOR_PKG_SOURCE_DIR:?}"
    local work=$LANTHOR_PKG_WORK_DIR/source
    rm -rf "$work"
    (cd "$LANTHOR_PKG_BUILD_DIR" && "$CPACK" --config CPackSourceConfig.cmake -B "$work")
    local tarball
    tarball=$(find "$work" -maxdepth 1 -name "lanthor_f32-${LANTHOR_PKG_VERSION}-Source.tar.gz")
    [ -n "$tarball" ] || fail "no lanthor_f32-${LANTHOR_PKG_VERSION}-Source.tar.gz in $work"
    local top=lanthor_f32-${LANTHOR_PKG_VERSION}-Source/
    tar -tzf "$tarball" | grep -v '/$' | sed "s|^$top||" | sort >"$work/packed.txt"
    if grep -E '^(build[^/]*|\.git|\.venv)(/|$)|(^|/)(__pycache__|[^/]*\.egg-info)/' "$work/packed.txt"; then
        fail "the source package holds build output, version control or a venv (above)"
    fi
    for path in CMakeLists.txt LICENSE README.md include/lanthor_f32.h \
        bindings/python/pyproject.toml; do
        grep -qx -- "$path" "$work/packed.txt" || fail "$path missing from the source package"
    done
    if git -C "$LANTHOR_PKG_SOURCE_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$LANTHOR_PKG_SOURCE_DIR" && git ls-files --cached --others --exclude-standard |
            while read -r f; do [ -f "$f" ] && echo "$f"; done | sort) >"$work/sources.txt"
        diff -u "$work/sources.txt" "$work/packed.txt" ||
            fail "the source package differs from git's sources (- missing, + extra)"
    fi
    echo "$(basename "$tarball"): $(wc -l <"$work/packed.txt") files, the sources alone"
}

case $mode in
install) do_install ;;
cmake) do_cmake ;;
pkg-config) do_pkg_config ;;
python) do_python ;;
deb) do_deb ;;
source) do_source ;;
*) fail "unknown mode '$mode' (install, cmake, pkg-config, python, deb or source)" ;;
esac
