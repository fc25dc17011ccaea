#!/usr/bin/env bash
# One stage of `make check`, in one line: its name while it runs (with the
# build's progress and the tests' count as they go, on a terminal), then ok
# or FAILED with its time. The stage's whole output goes to
# build/logs/NAME.log; on a failure the failing tests' output (or, for a
# failed build, the errors and the log's end) is printed in full.
#
#   tests/run_stage.sh NAME DESCRIPTION COMMAND [ARG ...]
#
# LANTHOR_CHECK_VERBOSE=1 prints the whole output as it comes instead (CI
# sets it, so that its log holds everything).
set -uo pipefail
cd "$(dirname "$0")/.."

if [ "$#" -lt 3 ]; then
    echo "usage: $0 NAME DESCRIPTION COMMAND [ARG ...]" >&2
    exit 2
fi
name=$1
description=$2
shift 2

mkdir -p build/logs
log="build/logs/$name.log"

if [ "${LANTHOR_CHECK_VERBOSE:-0}" = 1 ]; then
    printf '\n=== %s: %s ===\n' "$name" "$description"
    "$@" 2>&1 | tee "$log"
    exit "${PIPESTATUS[0]}"
fi

# Where the stage is: the last CTest count ("12/412 Test #5: ...") or the
# build's last percentage ("[ 40%] Building ...").
progress() {
    local line
    line=$(grep -aoE '^ *[0-9]+/[0-9]+ Test|^\[ *[0-9]+%\]' "$log" 2>/dev/null | tail -n 1)
    case "$line" in
    *Test) line=${line% Test} && echo "${line// /} tests" ;;
    \[*) echo "building ${line//[][ ]/}" ;;
    esac
}

start=$SECONDS
label=$(printf '%-13s %s' "$name" "$description")
if [ -t 1 ]; then
    "$@" >"$log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        printf '\r\033[K%s ... %s' "$label" "$(progress)"
        sleep 1
    done
    wait "$pid"
    status=$?
    printf '\r\033[K'
else
    "$@" >"$log" 2>&1
    status=$?
fi
elapsed=$((SECONDS - start))

# A stage that could not run says why in a SKIPPED line; a CTest suite
# gives its tally.
note=$(grep -aE '^SKIPPED|tests passed, [0-9]+ tests failed' "$log" | tail -n 1)
if [ "$status" -eq 0 ]; then
    printf '%s ... ok (%d s)%s\n' "$label" "$elapsed" "${note:+: $note}"
    exit 0
fi

printf '%s ... FAILED (%d s), exit status %d\n' "$label" "$elapsed" "$status"
if grep -aqE 'tests passed, [0-9]+ tests failed' "$log"; then
    # Each failing test's output follows its result line up to the next
    # test's; then CTest's list of failures.
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#/ { show = ($0 !~ / Passed /) }
        /^The following tests FAILED:/ { show = 1 }
        /tests passed, [0-9]+ tests failed/ { print; next }
        show { print }
    ' "$log"
else
    grep -aE 'error|Error|FAIL' "$log" | head -n 40
    echo "--- the log's last lines ---"
    tail -n 40 "$log"
fi
echo "full log: $log"
exit "$status"
