#!/usr/bin/env bash
# The installed package, seen from outside: install this build tree into a
# private prefix, then build and run a small consumer against that prefix.
#
#   run.sh install      install the build tree into $LANTHOR_PKG_PREFIX
#   run.sh cmake        consumer through find_package(lanthor_f32)
#   run.sh pkg-config   consumer through pkg-config and the C compiler alone,
#                       as the README shows it (a run path, no LD_LIBRARY_PATH)
#   run.sh python       the installed Python package loads the installed library
#   run.sh deb          Debian's packages (dpkg-buildpackage, debian/): their
#                       contents, dependencies, symbols, stripping and lintian,
#                       then the consumer against the runtime alone and against
#                       -dev, the programs and Python, unpacked in scratch roots
#   run.sh source       the source package holds the sources and nothing else
#
# Settings come from the environment (tests/package/CMakeLists.txt sets them):
# LANTHOR_PKG_BUILD_DIR, LANTHOR_PKG_PREFIX, LANTHOR_PKG_WORK_DIR,
# LANTHOR_PKG_CONSUMER, LANTHOR_PKG_CONFIG, LANTHOR_PKG_VERSION, CMAKE, CPACK,
# CC, CFLAGS, LDFLAGS, LANTHOR_PKG_GENERATOR, LANTHOR_PKG_SOURCE_DIR,
# LANTHOR_PKG_LIBRARY (this build's library) and LANTHOR_PKG_PYTHON.
# Exit status 77 means skipped.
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

# The source tree as git counts it (tracked files and untracked ones it does
# not ignore), or without git everything but builds and version control.
copy_sources() {
    local from=$1 to=$2
    mkdir -p "$to"
    if git -C "$from" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$from" && git ls-files --cached --others --exclude-standard |
            while read -r f; do [ -f "$f" ] && echo "$f"; done | tar -cf - -T -) | tar -xf - -C "$to"
    else
        tar -C "$from" --exclude=./.git --exclude='./build*' --exclude=./.venv -cf - . | tar -xf - -C "$to"
    fi
}

# The package file named NAME among those built in $work.
deb_of() {
    local file
    file=$(find "$work" -maxdepth 1 -name "${1}_${LANTHOR_PKG_VERSION}_${arch}.deb")
    [ -n "$file" ] || fail "no ${1}_${LANTHOR_PKG_VERSION}_${arch}.deb in $work"
    echo "$file"
}

# Every dependency of the package names a package built here (at the version
# built) or one installed on this machine at a version it accepts.
check_depends() {
    local deb=$1 depends dep name relation version have
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$(dpkg-deb -f "$deb" Package): Depends: $depends"
    while read -r dep; do
        [ -n "$dep" ] || continue
        [[ "$dep" =~ ^([a-z0-9.+-]+)(:any)?(\ \(([<>=]+)\ ([^\)]+)\))?$ ]] ||
            fail "cannot read the dependency '$dep'"
        name=${BASH_REMATCH[1]} relation=${BASH_REMATCH[4]} version=${BASH_REMATCH[5]}
        if [ -n "$(find "$work" -maxdepth 1 -name "${name}_*.deb")" ]; then
            have=$LANTHOR_PKG_VERSION
        else
            have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) ||
                fail "dependency $name is neither built here nor installed"
        fi
        if [ -n "$relation" ]; then
            case $relation in '>=') relation=ge ;; '<=') relation=le ;; '>>') relation=gt ;;
            '<<') relation=lt ;; '=') relation=eq ;; esac
            dpkg --compare-versions "$have" "$relation" "$version" ||
                fail "$name $have does not satisfy '$dep'"
        fi
    done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *$//')
}

# PATH's files in the package, one a line, as dpkg lays them out.
deb_files() {
    dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'
}

# The ELF file is stripped, and the -dbgsym package holds its debug file
# under its build ID.
check_stripped() {
    local elf=$1 dbgsym=$2 id
    if readelf -S --wide "$elf" | grep -Eq ' \.(symtab|debug_info) '; then
        fail "$(basename "$elf") is not stripped"
    fi
    id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: *//p')
    [ -n "$id" ] || fail "$(basename "$elf") has no build ID"
    deb_files "$dbgsym" | grep -qx "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ||
        fail "no debug file for $(basename "$elf") in $(basename "$dbgsym")"
}

# Debian's packages, built from debian/ by dpkg-buildpackage in a copy of the
# sources, then unpacked into scratch roots (dpkg-deb -x: no maintainer
# script runs, nothing on this machine changes).
do_deb() {
    : "${LANTHOR_PKG_SOURCE_DIR:?}" "${LANTHOR_PKG_VERSION:?}"
    skip_without dpkg-buildpackage dpkg-parsechangelog dpkg-architecture dpkg-deb \
        dpkg-query dh dh_python3 pkg-config readelf
    local work=$LANTHOR_PKG_WORK_DIR/deb
    rm -rf "$work"
    local src=$work/lanthor-f32-$LANTHOR_PKG_VERSION
    copy_sources "$LANTHOR_PKG_SOURCE_DIR" "$src"

    # One version: the header's, which the top of debian/changelog repeats.
    local changelog_version
    changelog_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -SVersion)
    [ "$changelog_version" = "$LANTHOR_PKG_VERSION" ] ||
        fail "debian/changelog is at $changelog_version, the header at $LANTHOR_PKG_VERSION"

    # Built as a distribution builds it: Debian's flags, not this build's
    # compiler settings or the make that may be running the tests.
    local jobs
    jobs=$(nproc 2>/dev/null || echo 2)
    [ "$jobs" -le 4 ] || jobs=4
    echo "dpkg-buildpackage in $src (log: $work/build.log)"
    if ! (cd "$src" && env -u CC -u CXX -u CFLAGS -u CXXFLAGS -u LDFLAGS -u CPPFLAGS \
        -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR DEB_BUILD_OPTIONS="parallel=$jobs" \
        dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
        tail -n 60 "$work/build.log" >&2
        fail "dpkg-buildpackage failed (above: the end of $work/build.log)"
    fi

    local arch multiarch
    arch=$(dpkg-architecture -qDEB_HOST_ARCH)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    local runtime dev tools python
    runtime=$(deb_of liblanthor-f32-1)
    dev=$(deb_of liblanthor-f32-dev)
    tools=$(deb_of lanthor-f32-tools)
    python=$(deb_of python3-lanthor-f32)
    local deb
    for deb in "$work"/*.deb; do
        check_depends "$deb"
    done

    # What each package holds: the library alone in the runtime, the link
    # and the files for building in -dev, the programs (in /usr/games, with
    # their pages), the module without a library of its own.
    local libdir=/usr/lib/$multiarch path
    local -A expect=(
        [$runtime]="$libdir/liblanthor_f32.so.1 $libdir/liblanthor_f32.so.$LANTHOR_PKG_VERSION
            /usr/share/doc/liblanthor-f32-1/copyright /usr/share/doc/liblanthor-f32-1/changelog.gz"
        [$dev]="$libdir/liblanthor_f32.so /usr/include/lanthor_f32.h /usr/include/lanthor_f32_ops.h
            $libdir/cmake/lanthor_f32/lanthor_f32-config.cmake
            $libdir/cmake/lanthor_f32/lanthor_f32-config-version.cmake
            $libdir/pkgconfig/lanthor_f32.pc"
        [$tools]="/usr/games/pbrain-lanthor /usr/games/lanthor-play
            /usr/share/man/man6/pbrain-lanthor.6.gz /usr/share/man/man6/lanthor-play.6.gz"
        [$python]="/usr/lib/python3/dist-packages/lanthor_f32/__init__.py"
    )
    for deb in "$runtime" "$dev" "$tools" "$python"; do
        for path in ${expect[$deb]}; do
            deb_files "$deb" | grep -qx -- "$path" || fail "$path missing from $(basename "$deb")"
        done
    done
    if deb_files "$runtime" | grep -E '\.so$|^/usr/(include|bin|games)/'; then
        fail "the runtime package holds files for building or programs (above)"
    fi
    if deb_files "$python" | grep -E '\.so(\.[0-9]+)*$'; then
        fail "the Python package carries a library of its own (above)"
    fi
    # The loader's cache is refreshed by a trigger, not by maintainer scripts,
    # and the symbols file gives other packages their dependency.
    local control=$work/control-runtime
    dpkg-deb -e "$runtime" "$control"
    grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "no ldconfig trigger"
    [ -s "$control/symbols" ] || fail "no symbols file in $(basename "$runtime")"
    if grep -l ldconfig "$control"/post* 2>/dev/null; then
        fail "a maintainer script of $(basename "$runtime") calls ldconfig (above)"
    fi

    # The runtime alone serves a program linked against the library; -dev
    # with the runtime is enough to build one with CMake and with pkg-config.
    local rt_root=$work/root-runtime dev_root=$work/root-dev root=$work/root
    dpkg-deb -x "$runtime" "$rt_root"
    dpkg-deb -x "$runtime" "$dev_root"
    dpkg-deb -x "$dev" "$dev_root"
    build_with_cmake "$dev_root/usr" "$work/consumer-cmake"
    build_with_pkg_config "$dev_root/usr" "$work/consumer-pkg-config"
    local linked=$work/consumer-linked
    # shellcheck disable=SC2046  # pkg-config's flags are meant to split
    "$CC" -o "$linked" "$LANTHOR_PKG_CONSUMER/consumer.c" \
        $(PKG_CONFIG_PATH="$dev_root$libdir/pkgconfig" pkg-config --cflags --libs lanthor_f32)
    local loaded
    loaded=$(LD_LIBRARY_PATH="$rt_root$libdir" ldd "$linked" | awk '$1 ~ /^liblanthor_f32/ {print $3}')
    [ "$loaded" = "$rt_root$libdir/liblanthor_f32.so.1" ] ||
        fail "with the runtime package alone the program loads '$loaded'"
    LD_LIBRARY_PATH="$rt_root$libdir" "$linked"

    # Everything unpacked: the programs, their pages and the module.
    for deb in "$runtime" "$tools" "$python"; do
        dpkg-deb -x "$deb" "$root"
    done
    export LD_LIBRARY_PATH="$root$libdir"
    local program reply
    for program in pbrain-lanthor lanthor-play; do
        if readelf -d "$root/usr/games/$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then
            fail "/usr/games/$program carries a run path"
        fi
        gzip -dc "$root/usr/share/man/man6/$program.6.gz" >"$work/$program.6"
        bash "$LANTHOR_PKG_SOURCE_DIR/tests/check_manpage.sh" "$root/usr/games/$program" \
            "$work/$program.6"
    done
    # The first reply of a game opens with a MESSAGE naming the foul policy.
    reply=$(printf 'START 15\nBEGIN\nEND\n' | "$root/usr/games/pbrain-lanthor" | grep -v '^MESSAGE ')
    [ "$reply" = "$(printf 'OK\n7,7')" ] || fail "the packaged brain answered: $reply"
    "$root/usr/games/lanthor-play" --auto --size 9 --quiet >"$work/play.txt" ||
        fail "the packaged game did not finish: $(tail -n 3 "$work/play.txt")"
    unset LD_LIBRARY_PATH
    if [ -n "${LANTHOR_PKG_PYTHON:-}" ]; then
        check_python_package "$root/usr/lib/python3/dist-packages" "$root$libdir/liblanthor_f32.so.1"
        # Debian's flags must not change an answer of the engine.
        if [ -n "${LANTHOR_PKG_LIBRARY:-}" ]; then
            "$LANTHOR_PKG_PYTHON" "$(dirname "$0")/python/same_answers.py" \
                "$LANTHOR_PKG_LIBRARY" "$root$libdir/liblanthor_f32.so.1"
        fi
    fi

    # Stripped, with the debug information in the -dbgsym packages.
    check_stripped "$root$libdir/liblanthor_f32.so.$LANTHOR_PKG_VERSION" \
        "$(deb_of liblanthor-f32-1-dbgsym)"
    for program in pbrain-lanthor lanthor-play; do
        check_stripped "$root/usr/games/$program" "$(deb_of lanthor-f32-tools-dbgsym)"
    done

    # No error and no warning from lintian on any package built.
    local changes=$work/lanthor-f32_${LANTHOR_PKG_VERSION}_${arch}.changes
    if command -v lintian >/dev/null; then
        lintian --fail-on error,warning --display-info "$changes" ||
            fail "lintian found errors or warnings (above)"
        echo "lintian: no error, no warning"
    else
        echo "SKIPPED: lintian not found (apt-get install lintian)"
    fi
    local built=()
    for deb in "$work"/*.deb; do built+=("$(basename "$deb")"); done
    echo "${built[*]} checked"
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
