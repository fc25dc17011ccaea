#!/usr/bin/env bash
# make check-windows: cross-build lanthor_f32.dll for 32-bit Windows and run
# tests/windows under Wine, through the mingw preset (build/mingw).
# Skipped, with exit status 0, when the cross compiler or Wine is missing:
#   apt-get install g++-mingw-w64-i686 wine wine32   (after dpkg --add-architecture i386)
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [ "$#" -gt 0 ]; then
    echo "usage: $0 [--help]" >&2
    exit 2
fi

missing=()
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || missing+=(i686-w64-mingw32-g++)
command -v wine >/dev/null 2>&1 || missing+=(wine)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "SKIPPED: Windows DLL tests: ${missing[*]} not found" \
         "(install g++-mingw-w64-i686, wine and wine32)"
    exit 0
fi

start=$SECONDS
cmake --preset mingw
cmake --build --preset mingw
ctest --preset mingw
echo "Windows DLL tests passed in $((SECONDS - start)) s"
