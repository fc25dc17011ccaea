#!/usr/bin/env bash
# The incremental move choice's time per call in WebAssembly under Node.js
# beside the native build's, on the scaling positions (player 1), from one
# run of `lanthor-signature --speed` in each, taken in turn so that both see
# the same machine load.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: bench/wasm_speed.sh [--native DIR] [--wasm DIR]

  --native DIR  the native build tree (default build/release)
  --wasm DIR    the emscripten build tree (default build/emscripten; build its
                lanthor_wasm_signature target first)

Prints one row per position and scope: the native and the WebAssembly time
of one move choice and their ratio (wasm/native). Needs Node.js.
TEXT
}

root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build/release"
wasm="$root/build/emscripten"
while [ $# -gt 0 ]; do
    case "$1" in
    --native) native="$2"; shift 2 ;;
    --wasm) wasm="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "wasm_speed.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
done

native_tool="$native/bench/lanthor-signature"
wasm_tool="$wasm/tests/web/lanthor_wasm_signature.js"
for f in "$native_tool" "$wasm_tool"; do
    [ -e "$f" ] || { echo "wasm_speed.sh: $f not found" >&2; exit 2; }
done
command -v node >/dev/null || { echo "wasm_speed.sh: node is not installed" >&2; exit 2; }

native_out="$("$native_tool" --speed)"
wasm_out="$(node "$wasm_tool" --speed)"
printf 'position\tscope\tnative\twasm\twasm/native\n'
# Rows: position scope incremental "ms" plain "ms" ratio; the incremental time is field 3.
join -j1 <(awk 'NR > 1 { print $1 "/" $2, $3 }' <<<"$native_out" | sort) \
         <(awk 'NR > 1 { print $1 "/" $2, $3 }' <<<"$wasm_out" | sort) |
    awk '{ split($1, k, "/"); printf("%s/%s\t%s\t%.3f ms\t%.3f ms\t%.2f\n", k[1], k[2], k[3], $2, $3, $3 / $2) }' |
    sort -t/ -k1,1n -k2,2n
