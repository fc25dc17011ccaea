#!/usr/bin/env bash
# Usage: check_usage.sh PROGRAM EXIT_CODE TEXT [ARG...]
#
# Runs PROGRAM with the arguments and no input, and fails unless it exits
# with EXIT_CODE and, when TEXT is not empty, says TEXT on standard error.
set -uo pipefail
program=$1
want_code=$2
want_text=$3
shift 3
err=$("$program" "$@" < /dev/null 2>&1 >/dev/null)
code=$?
if [ "$code" -ne "$want_code" ]; then
    echo "exit code $code, not $want_code; standard error: $err" >&2
    exit 1
fi
if [ -n "$want_text" ] && [[ "$err" != *"$want_text"* ]]; then
    echo "standard error does not say '$want_text': $err" >&2
    exit 1
fi
exit 0
