#!/usr/bin/env bash
# Instructions per get_best_move, counted by callgrind, in the three forms of
# the engine side by side on the scaling positions:
#   literal      the tests' slow model, a plain reading of the rules
#   plain        the engine's plain form: every leaf scored in full
#   incremental  what the library runs: leaves scored by difference
# and, on request, one lanthor_root_scores call beside them:
#   root_scores  the incremental move choice with every candidate's score
#                written out and no draw
# Instruction counts do not depend on the machine's load, so the ratios are
# stable where timings are not.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: bench/callgrind.sh [--build DIR] [--player P] [--forms "F ..."] [POSITION ...]

  --build DIR   the build tree holding bench/lanthor-bench (default build/release)
  --player P    the player to move, 1 or 2 (default 1)
  --forms "..." which forms to count (default "literal plain incremental";
                root_scores counts lanthor_root_scores)
  POSITION      positions to count (default: the scaling table, see lanthor-bench --list)

Prints one row per position and scope (9: whole board, 3: the 3 x 3 window)
with the instruction count of each form and the ratios to the incremental one.
Needs valgrind; the literal form needs a build with the tests.
EOF
}

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
player=1
forms="literal plain incremental"
positions=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --build=*) build="${1#*=}"; shift ;;
    --player) player="$2"; shift 2 ;;
    --player=*) player="${1#*=}"; shift ;;
    --forms) forms="$2"; shift 2 ;;
    --forms=*) forms="${1#*=}"; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) echo "callgrind.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) positions+=("$1"); shift ;;
    esac
done

for f in $forms; do
    case "$f" in
    literal | plain | incremental | root_scores) ;;
    *) echo "callgrind.sh: unknown form $f" >&2; usage >&2; exit 2 ;;
    esac
done

bench="$build/bench/lanthor-bench"
if [ ! -x "$bench" ]; then
    echo "callgrind.sh: $bench not found; build the release preset first" >&2
    exit 2
fi
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 2; }
if [ ${#positions[@]} -eq 0 ]; then
    positions=(15x15/20 15x15/40 19x19/60 25x25/100 50x50/60 100x100/60)
fi

count() { # form position scope
    valgrind --tool=callgrind --toggle-collect=lanthor_bench_measured_move \
        --callgrind-out-file=/dev/null "$bench" --once "$2" --form "$1" --scope "$3" \
        --player "$player" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

header="position scope"
for f in $forms; do header="$header $f"; done
for f in $forms; do [ "$f" = incremental ] || header="$header $f/incr"; done
echo "$header" | tr ' ' '\t'
for pos in "${positions[@]}"; do
    for scope in 9 3; do
        declare -A n=()
        row="$pos $scope"
        for f in $forms; do
            n[$f]="$(count "$f" "$pos" "$scope")"
            row="$row ${n[$f]}"
        done
        for f in $forms; do
            if [ "$f" != incremental ] && [ -n "${n[incremental]:-}" ]; then
                row="$row $(awk -v a="${n[$f]}" -v b="${n[incremental]}" 'BEGIN { r = a / b; printf(r < 10 ? "%.2fx" : "%.0fx", r) }')"
            fi
        done
        echo "$row" | tr ' ' '\t'
        unset n
    done
done
