#!/usr/bin/env bash
# Usage: check_manpage.sh PROGRAM MANPAGE
#
# Fails unless every option that PROGRAM --help lists (the lines of its
# "Options:" block that start with a dash, up to the description) is the
# heading of an entry in the manual page's OPTIONS section (a .TP line
# followed by the option written as --help writes it, fonts aside), and
# every such heading is an option --help lists: a new option needs its
# entry in the page, a removed one takes its entry away.
set -euo pipefail
program=$1
page=$2
help=$("$program" --help)
from_help=$(printf '%s\n' "$help" | sed -n '/^Options:$/,/^$/p' |
    sed -n 's/^ \{1,\}\(-[^ ]*\( [^ ]\{1,\}\)*\)\( \{2,\}.*\)\{0,1\}$/\1/p' | sort)
if [ -z "$from_help" ]; then
    echo "$program --help has no Options: list" >&2
    exit 1
fi
# The line after each .TP in OPTIONS, with font changes and \- undone.
from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" |
    sed -n '/^\.TP/{n;p}' |
    sed 's/\\f[BIRP]//g; s/\\-/-/g' | grep '^-' | sort || true)
status=0
while IFS= read -r option; do
    grep -qxF -- "$option" <<<"$from_page" || {
        echo "$(basename "$page"): no entry for '$option' of --help" >&2
        status=1
    }
done <<<"$from_help"
while IFS= read -r option; do
    [ -z "$option" ] || grep -qxF -- "$option" <<<"$from_help" || {
        echo "$(basename "$page"): entry '$option' is not an option of --help" >&2
        status=1
    }
done <<<"$from_page"
[ "$status" -eq 0 ] &&
    echo "$(basename "$program"): $(wc -l <<<"$from_help") options, each with its entry in $(basename "$page")"
exit "$status"
