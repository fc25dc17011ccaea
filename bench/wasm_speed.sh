#!/usr/bin/env bash
# The incremental move choice's time per call in WebAssembly, under Node.js,
# in headless Chromium or both, beside the native build's, on the scaling
# positions (player 1), from `lanthor-signature --speed` in each. The tools
# run in turn, several rounds, so that all see the same spells of machine
# load; each figure is the fastest of its rounds (and within a round the
# fastest of several timed windows), since load only ever adds time.
set -euo pipefail

usage() {
    cat <<'TEXT'
usage: bench/wasm_speed.sh [--native DIR] [--wasm DIR] [--rounds N]
                           [--runtime node|chromium|both]

Options:
  --native DIR  the native build tree (default build/release)
  --wasm DIR    the emscripten build tree (default build/emscripten). Both
                tools are timed as built: bring them up to date first, e.g.
                cmake --build --preset release --target lanthor-signature
                cmake --build --preset emscripten --target lanthor_wasm_signature
                (the preset sets the NODE_PATH emscripten's link needs)
  --rounds N    runs of each tool, native and wasm in turn (default 5)
  --runtime R   where the module runs: node (the default), chromium (in a
                worker of a headless page, tests/web/run-in-chromium.mjs) or
                both (native, Node and Chromium in turn each round)

Prints, for each runtime, one row per position and scope: the native and the
WebAssembly time of one move choice and their ratio (wasm/native), each time
the fastest of the rounds, then the median ratio and the two extremes. Needs
Node.js; for Chromium also chromium (or the CHROMIUM setting) and the
browser tests' driver (cd tests/web && npm ci). Chromium is given Node's
tiering budget, so that the module reaches its optimising tier after the
same calls; LANTHOR_JS_FLAGS adds flags of the browser's engine after it
(such as --no-wasm-inlining).
TEXT
}

fail() {
    echo "wasm_speed.sh: $1" >&2
    exit 2
}

root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build/release"
wasm="$root/build/emscripten"
rounds=5
runtime=node
while [ $# -gt 0 ]; do
    case "$1" in
    --native | --wasm | --rounds | --runtime) [ $# -ge 2 ] || fail "$1 takes a value" ;;
    esac
    case "$1" in
    --native) native="$2"; shift 2 ;;
    --wasm) wasm="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --runtime) runtime="$2"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "wasm_speed.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || fail "--rounds takes a count from 1"
case "$runtime" in
node) runtimes=(node) ;;
chromium) runtimes=(chromium) ;;
both) runtimes=(node chromium) ;;
*) fail "--runtime takes node, chromium or both, not '$runtime'" ;;
esac

# What the runtimes need is looked for before the build trees, so that a
# missing browser is named even where nothing is built yet. Chromium is
# found as the browser tests find it: the CHROMIUM setting, else PATH.
driver="$root/tests/web/run-in-chromium.mjs"
if [[ " ${runtimes[*]} " == *" chromium "* ]]; then
    chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
    [ -n "$chromium" ] && [ -x "$chromium" ] ||
        fail "chromium not found${CHROMIUM:+ at CHROMIUM=$CHROMIUM} (install chromium, or set CHROMIUM)"
    [ -d "$root/tests/web/node_modules/playwright-core" ] ||
        fail "the browser driver playwright-core is not installed (cd tests/web && npm ci)"
fi
command -v node >/dev/null || fail "node is not installed"
native_tool="$native/bench/lanthor-signature"
wasm_tool="$wasm/tests/web/lanthor_wasm_signature.js"
for f in "$native_tool" "$wasm_tool"; do
    [ -e "$f" ] || fail "$f not found"
done

# One run of the WebAssembly tool: the same program with the same arguments
# in each runtime, so that each starts on its baseline code and is warmed up
# by the same calls in the same order before and during its timed windows.
# A function moves to the optimising tier once it has run through its
# tiering budget, which Chromium sets about seven times higher than Node 20
# does: with its own, the first position's windows would be timed mostly on
# baseline code. Chromium is given Node's budget, so that the warm-up is the
# same length in both.
node_budget="$(node --v8-options | sed -n 's/.*default: --wasm-tiering-budget=\([0-9]*\).*/\1/p')"
run_wasm() {
    case "$1" in
    node) node "$wasm_tool" --speed ;;
    chromium)
        CHROMIUM="$chromium" LANTHOR_JS_FLAGS="${node_budget:+--wasm-tiering-budget=$node_budget} ${LANTHOR_JS_FLAGS:-}" \
            node "$driver" "$wasm_tool" --speed ;;
    esac
}

# Rows of "form position/scope milliseconds", one per round, from every tool;
# the incremental time is field 3 of --speed's rows.
times=""
for ((round = 1; round <= rounds; round++)); do
    times+="$("$native_tool" --speed | awk 'NR > 1 { print "native", $1 "/" $2, $3 }')"$'\n'
    for r in "${runtimes[@]}"; do
        times+="$(run_wasm "$r" | awk -v r="$r" 'NR > 1 { print r, $1 "/" $2, $3 }')"$'\n'
    done
done

# One table for each runtime, against the same native rows.
for r in "${runtimes[@]}"; do
    case "$r" in
    node) version="Node.js $(node --version)" ;;
    chromium)
        version="$("$chromium" --version 2>/dev/null | awk '{ print $1, $2 }') in a page's worker,"
        version+=" tiering budget ${node_budget:-its own}${LANTHOR_JS_FLAGS:+, then $LANTHOR_JS_FLAGS}" ;;
    esac
    echo "# incremental move choice, player 1: fastest of $rounds interleaved runs" \
         "of lanthor-signature --speed per form ($version for wasm)"
    printf 'position\tscope\tnative\twasm\twasm/native\n'
    awk -v runtime="$r" '
        NF == 3 {
            key = $2
            if (!(key in order)) { order[key] = ++rows; keys[rows] = key }
            if ($1 != "native" && $1 != runtime) next
            if (!((key, $1) in best) || $3 < best[key, $1]) best[key, $1] = $3
        }
        END {
            for (i = 1; i <= rows; i++) {
                key = keys[i]; split(key, k, "/")
                n = best[key, "native"]; w = best[key, runtime]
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
            printf("# wasm/native in %s: median %.2f, lowest %.2f (%s), highest %.2f (%s)\n", runtime, middle,
                   ratio[lowest], name[lowest], ratio[highest], name[highest])
        }' <<<"$times"
done
