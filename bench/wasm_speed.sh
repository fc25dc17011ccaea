#!/usr/bin/env bash
# The incremental move choice's time per call in WebAssembly under Node.js
# beside the native build's, on the scaling positions (player 1), from
# `lanthor-signature --speed` in each. The two tools run in turn, several
# rounds, so that both see the same spells of machine load; each figure is
# the fastest of its rounds (and within a round the fastest of several timed
# windows), since load only ever adds time.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: bench/wasm_speed.sh [--native DIR] [--wasm DIR] [--rounds N]

  --native DIR  the native build tree (default build/release)
  --wasm DIR    the emscripten build tree (default build/emscripten). Both
                tools are timed as built: bring them up to date first, e.g.
                cmake --build --preset release --target lanthor-signature
                cmake --build --preset emscripten --target lanthor_wasm_signature
                (the preset sets the NODE_PATH emscripten's link needs)
  --rounds N    runs of each tool, native and wasm in turn (default 5)

Prints one row per position and scope: the native and the WebAssembly time
of one move choice and their ratio (wasm/native), each time the fastest of
the rounds, then the median ratio and the two extremes. Needs Node.js.
TEXT
}

root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build/release"
wasm="$root/build/emscripten"
rounds=5
while [ $# -gt 0 ]; do
    case "$1" in
    --native) native="$2"; shift 2 ;;
    --wasm) wasm="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "wasm_speed.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "wasm_speed.sh: --rounds takes a count from 1" >&2; exit 2; }

native_tool="$native/bench/lanthor-signature"
wasm_tool="$wasm/tests/web/lanthor_wasm_signature.js"
for f in "$native_tool" "$wasm_tool"; do
    [ -e "$f" ] || { echo "wasm_speed.sh: $f not found" >&2; exit 2; }
done
command -v node >/dev/null || { echo "wasm_speed.sh: node is not installed" >&2; exit 2; }

# Rows of "form position/scope milliseconds", one per round, from both tools;
# the incremental time is field 3 of --speed's rows.
times=""
for ((round = 1; round <= rounds; round++)); do
    times+="$("$native_tool" --speed | awk 'NR > 1 { print "native", $1 "/" $2, $3 }')"$'\n'
    times+="$(node "$wasm_tool" --speed | awk 'NR > 1 { print "wasm", $1 "/" $2, $3 }')"$'\n'
done

echo "# incremental move choice, player 1: fastest of $rounds interleaved runs" \
     "of lanthor-signature --speed per form ($(node --version) for wasm)"
printf 'position\tscope\tnative\twasm\twasm/native\n'
awk '
    NF == 3 {
        key = $2
        if (!(key in order)) { order[key] = ++rows; keys[rows] = key }
        if (!((key, $1) in best) || $3 < best[key, $1]) best[key, $1] = $3
    }
    END {
        for (i = 1; i <= rows; i++) {
            key = keys[i]; split(key, k, "/")
            n = best[key, "native"]; w = best[key, "wasm"]
            printf("%s/%s\t%s\t%.4f ms\t%.4f ms\t%.2f\n", k[1], k[2], k[3], n, w, w / n)
            ratio[i] = w / n; name[i] = key
        }
        # The spread in one line: the middle ratio and the two extremes.
        lowest = highest = 1
        for (i = 2; i <= rows; i++) {
            if (ratio[i] < ratio[lowest]) lowest = i
            if (ratio[i] > ratio[highest]) highest = i
        }
        for (i = 1; i <= rows; i++) {  # insertion sort: awk has no sort of its own
            r = ratio[i]
            for (j = i - 1; j >= 1 && sorted[j] > r; j--) sorted[j + 1] = sorted[j]
            sorted[j + 1] = r
        }
        middle = rows % 2 ? sorted[(rows + 1) / 2] : (sorted[rows / 2] + sorted[rows / 2 + 1]) / 2
        printf("# wasm/native: median %.2f, lowest %.2f (%s), highest %.2f (%s)\n", middle,
               ratio[lowest], name[lowest], ratio[highest], name[highest])
    }' <<<"$times"
