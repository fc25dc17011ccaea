#!/usr/bin/env bash
# Node.js's instructions per move choice of the WebAssembly build, by function
# and by kind of x64 instruction: callgrind over `node --no-liftoff` running
# `lanthor-signature --repeat` (100 move choices on one scaling position),
# each instruction's count charged to the function Node compiled it for
# (bench/wasm_profile.py). Counts, unlike times, hold still on a loaded
# machine, so a step of a per cent shows.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: bench/wasm_profile.sh [--wasm DIR] POSITION/SCOPE...

  --wasm DIR  the emscripten build tree (default build/emscripten), with
              lanthor_wasm_profile built (cmake --build --preset emscripten
              --target lanthor_wasm_profile): lanthor-signature linked as
              for bench/wasm_speed.sh, its functions' names kept
  POSITION/SCOPE  a scaling position and a scope, such as 15x15/20/9

For each, prints the instructions of the module's code per move choice, the
25 dearest functions and the shares of spills, address sums, register moves
and the rest. Node runs with --no-liftoff (every function on its optimising
tier, as the timed calls of bench/wasm_speed.sh are) and --single-threaded,
so that the listing and the profile describe the same code. Needs Node.js,
valgrind and python3; about half a minute a position.
TEXT
}

root="$(cd "$(dirname "$0")/.." && pwd)"
wasm="$root/build/emscripten"
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --wasm) wasm="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "wasm_profile.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ "${#targets[@]}" -gt 0 ] || { usage >&2; exit 2; }
tool="$wasm/tests/web/lanthor_wasm_profile.js"
[ -e "$tool" ] || { echo "wasm_profile.sh: $tool not found" >&2; exit 2; }
for command in node valgrind python3; do
    command -v "$command" >/dev/null || { echo "wasm_profile.sh: $command is not installed" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
    echo "# $target"
    valgrind --tool=callgrind --smc-check=all --dump-instr=yes \
        --callgrind-out-file="$work/profile" \
        node --print-wasm-code --no-liftoff --single-threaded "$tool" --repeat "$target" \
        >"$work/listing" 2>"$work/valgrind" ||
        { cat "$work/valgrind" >&2; exit 1; }
    python3 "$root/bench/wasm_profile.py" "$work/listing" "$work/profile" 100
done
