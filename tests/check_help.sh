#!/usr/bin/env bash
# Usage: check_help.sh PROGRAM GUIDE
#
# Fails unless PROGRAM --help exits 0 and every line of its option list (the
# lines after "Options:" up to the next empty line) stands, word for word, as
# a line of GUIDE: the guide carries the list in a code block, so the two
# cannot drift apart.
set -euo pipefail
program=$1
readme=$2
help=$("$program" --help)
options=$(printf '%s\n' "$help" | sed -n '/^Options:$/,/^$/p' | sed '1d;/^$/d')
if [ -z "$options" ]; then
    echo "$program --help has no Options: list" >&2
    exit 1
fi
missing=0
while IFS= read -r line; do
    if ! grep -qxF -- "$line" "$readme"; then
        echo "not in $(basename "$readme"): '$line'" >&2
        missing=1
    fi
done <<< "$options"
[ "$missing" -eq 0 ] && echo "$(basename "$program"): $(wc -l <<< "$options") option lines as in $(basename "$readme")"
exit "$missing"
