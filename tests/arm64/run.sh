#!/usr/bin/env bash
# make check-arm64: cross-build the library and the programs for arm64 Linux
# and run the engine's unit tests, the exported surface's tests, the stored
# signature and the forms check under qemu-aarch64, through the arm64
# preset (build/arm64). GoogleTest is compiled for the target from Debian's
# googletest sources. Skipped, with exit status 0, when a tool is missing:
#   apt-get install g++-aarch64-linux-gnu qemu-user googletest
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [ "$#" -gt 0 ]; then
    echo "usage: $0 [--help]" >&2
    exit 2
fi

missing=()
command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=(aarch64-linux-gnu-g++)
command -v qemu-aarch64 >/dev/null 2>&1 || missing+=(qemu-aarch64)
[ -e /usr/src/googletest/googletest/CMakeLists.txt ] || missing+=(/usr/src/googletest)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "SKIPPED: arm64 tests: ${missing[*]} not found" \
         "(install g++-aarch64-linux-gnu, qemu-user and googletest)"
    exit 0
fi

start=$SECONDS
cmake --preset arm64
cmake --build --preset arm64
ctest --preset arm64
echo "arm64 tests passed in $((SECONDS - start)) s"
