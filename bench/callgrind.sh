#!/usr/bin/env bash
# Instructions per get_best_move, counted by callgrind, in the three forms of
# the engine side by side on the scaling positions:
#   literal      the tests' slow model, a plain reading of the rules
#   plain        the engine's plain form: every leaf scored in full
#   incremental  what the library runs: leaves scored by difference
# and, on request, one lanthor_root_scores call beside them:
#   root_scores  the incremental move choice with every candidate's score
#                written out and no draw
# With the incremental form it also prints the leaves (boards scored) of the
# move choice, its instructions per leaf and the set-up's share of the move
# (the incremental position's construction: the coded board, the near counts,
# the root candidates, the frame and the root snapshot).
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
with the instruction count of each form and the ratios to the incremental one;
with the incremental form, its leaves, instructions per leaf and set-up share.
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

count() { # form position scope [function to count, default the whole move]
    valgrind --tool=callgrind --toggle-collect="${4:-lanthor_bench_measured_move}" \
        --callgrind-out-file=/dev/null "$bench" --once "$2" --form "$1" --scope "$3" \
        --player "$player" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

leaves() { # position scope
    "$bench" --once "$1" --scope "$2" --player "$player" --leaves | sed -n 2p
}

header="position scope"
for f in $forms; do header="$header $f"; done
for f in $forms; do [ "$f" = incremental ] || header="$header $f/incr"; done
incremental=false
for f in $forms; do [ "$f" = incremental ] && incremental=true; done
$incremental && header="$header leaves incr/leaf setup"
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
        if $incremental; then
            leaf_count="$(leaves "$pos" "$scope")"
            setup="$(count incremental "$pos" "$scope" 'lanthor::coded_position::coded_position(*')"
            row="$row $leaf_count $(awk -v a="${n[incremental]}" -v b="$leaf_count" 'BEGIN { printf("%.0f", b > 0 ? a / b : 0) }')"
            row="$row $(awk -v a="$setup" -v b="${n[incremental]}" 'BEGIN { printf("%.1f%%", 100 * a / b) }')"
        fi
        echo "$row" | tr ' ' '\t'
        unset n
    done
done
