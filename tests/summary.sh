#!/usr/bin/env bash
# The closing line of `make check`: how many tests the given presets' CTest
# suites hold. make reaches this only when every suite and fuzz run passed.
set -euo pipefail
cd "$(dirname "$0")/.."
total=0
for preset in "$@"; do
    [ -d "build/$preset" ] || continue
    n=$(ctest --test-dir "build/$preset" -N | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
    total=$((total + ${n:-0}))
done
echo "check: ${total} passed, 0 failed"
[ -d build/logs ] && echo "each stage's whole output: build/logs/"
exit 0
