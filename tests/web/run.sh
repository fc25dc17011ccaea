#!/usr/bin/env bash
# make check-web: build the WebAssembly module, the JavaScript package and the
# page with emscripten (the emscripten preset, build/emscripten), then run
# tests/web under Node.js and, when Chromium is there, in the browser.
# Skipped, with exit status 0, when emscripten or Node.js is missing:
#   apt-get install emscripten nodejs chromium   (and npm where node has none)
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
if [ "$#" -gt 0 ]; then
    echo "usage: $0 [--help]" >&2
    exit 2
fi

missing=()
command -v emcc >/dev/null 2>&1 || missing+=(emcc)
command -v node >/dev/null 2>&1 || missing+=(node)
if [ "${#missing[@]}" -gt 0 ]; then
    echo "SKIPPED: WebAssembly and browser tests: ${missing[*]} not found" \
         "(install emscripten and nodejs)"
    exit 0
fi

start=$SECONDS
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
    echo "SKIPPED: browser test: chromium not found (install chromium, or set CHROMIUM)"
elif [ ! -d tests/web/node_modules/playwright-core ] || [ ! -d tests/web/node_modules/axe-core ]; then
    # The browser driver and the accessibility check, exactly as the
    # lockfile pins them. Without them the browser test reports itself skipped.
    (cd tests/web && npm ci --no-audit --no-fund) ||
        echo "SKIPPED: browser test: npm ci in tests/web failed"
fi
cmake --preset emscripten
cmake --build --preset emscripten
ctest --preset emscripten
echo "WebAssembly tests passed in $((SECONDS - start)) s"
