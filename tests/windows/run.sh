#!/usr/bin/env bash
# make check-windows, check-windows64: cross-build lanthor_f32.dll and the
# programs for Windows and run tests/windows under Wine, through the mingw
# preset (32-bit x86, build/mingw) and the mingw64 preset (x86-64,
# build/mingw64); with no argument, both. A form whose cross compiler or
# Wine is missing is skipped, with exit status 0:
#   32: apt-get install g++-mingw-w64-i686 wine wine32   (after dpkg --add-architecture i386)
#   64: apt-get install g++-mingw-w64-x86-64 wine wine64
set -euo pipefail
cd "$(dirname "$0")/../.."

usage="usage: $0 [--help] [32|64]"
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [ "$#" -gt 1 ] || { [ "$#" -eq 1 ] && [ "$1" != 32 ] && [ "$1" != 64 ]; }; then
    echo "$usage" >&2
    exit 2
fi
forms=${1:-32 64}

# Debian's wine starts 64-bit programs with its wine64 loader and 32-bit ones
# with its wine32 loader; `wine` alone is there with either.
wine_half() {
    case $1 in
    32) [ -x /usr/lib/wine/wine ] || command -v wine32 >/dev/null 2>&1 ;;
    64) [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null 2>&1 ;;
    esac
}

run_form() {
    local bits=$1 triple preset packages
    if [ "$bits" = 32 ]; then
        triple=i686-w64-mingw32 preset=mingw packages="g++-mingw-w64-i686, wine and wine32"
    else
        triple=x86_64-w64-mingw32 preset=mingw64 packages="g++-mingw-w64-x86-64, wine and wine64"
    fi
    local missing=()
    command -v "$triple-g++" >/dev/null 2>&1 || missing+=("$triple-g++")
    command -v wine >/dev/null 2>&1 || missing+=(wine)
    wine_half "$bits" || missing+=("$bits-bit Wine")
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "SKIPPED: $bits-bit Windows DLL tests: ${missing[*]} not found (install $packages)"
        return 0
    fi
    local start=$SECONDS
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
    echo "$bits-bit Windows DLL tests passed in $((SECONDS - start)) s"
}

for bits in $forms; do
    run_form "$bits"
done
