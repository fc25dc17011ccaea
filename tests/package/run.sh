#!/usr/bin/env bash
# The installed package, seen from outside: install this build tree into a
# private prefix, then build and run a small consumer against that prefix.
#
#   run.sh install      install the build tree into $LANTHOR_PKG_PREFIX
#   run.sh cmake        consumer through find_package(lanthor_f32)
#   run.sh pkg-config   consumer through pkg-config and the C compiler alone
#
# Settings come from the environment (tests/package/CMakeLists.txt sets them):
# LANTHOR_PKG_BUILD_DIR, LANTHOR_PKG_PREFIX, LANTHOR_PKG_WORK_DIR,
# LANTHOR_PKG_CONSUMER, LANTHOR_PKG_CONFIG, LANTHOR_PKG_VERSION, CMAKE, CC,
# CFLAGS, LDFLAGS and LANTHOR_PKG_GENERATOR. Exit status 77 means skipped.
set -euo pipefail

skip=77
mode=${1:?usage: run.sh install|cmake|pkg-config}
: "${LANTHOR_PKG_BUILD_DIR:?}" "${LANTHOR_PKG_PREFIX:?}" "${LANTHOR_PKG_WORK_DIR:?}"
: "${LANTHOR_PKG_CONSUMER:?}" "${CMAKE:=cmake}" "${CC:=cc}"
config=${LANTHOR_PKG_CONFIG:-}
prefix=$LANTHOR_PKG_PREFIX

fail() {
    echo "FAIL: $*" >&2
    exit 1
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

do_cmake() {
    require_install
    local build=$LANTHOR_PKG_WORK_DIR/consumer-cmake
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

do_pkg_config() {
    require_install
    command -v pkg-config >/dev/null || {
        echo "pkg-config not found: skipped"
        exit $skip
    }
    local pcdir
    pcdir=$(dirname "$(find "$prefix" -name lanthor_f32.pc | head -n 1)")
    export PKG_CONFIG_PATH=$pcdir${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}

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

    local build=$LANTHOR_PKG_WORK_DIR/consumer-pkg-config
    rm -rf "$build"
    mkdir -p "$build"
    # shellcheck disable=SC2046,SC2086  # flags are meant to split into words
    "$CC" ${CFLAGS:-} -std=c99 -Wall -Wextra -Wpedantic -Werror \
        $(pkg-config --cflags lanthor_f32) \
        -o "$build/consumer" "$LANTHOR_PKG_CONSUMER/consumer.c" \
        ${LDFLAGS:-} $(pkg-config --libs lanthor_f32)
    LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} "$build/consumer"
}

case $mode in
install) do_install ;;
cmake) do_cmake ;;
pkg-config) do_pkg_config ;;
*) fail "unknown mode '$mode' (install, cmake or pkg-config)" ;;
esac
