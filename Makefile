# Front door. `make demo` plays a game; `make check` builds and runs every test.
# The builds themselves are described by CMakePresets.json; this file only
# strings the presets together.

.PHONY: all demo play docs-figures check check-release check-asan check-tsan check-windows check-windows64 check-arm64 check-fuzz check-web web clean

# The CMake builds run make again below this one; without this every one of
# their steps would be framed by "Entering directory" lines.
MAKEFLAGS += --no-print-directory

all:
	cmake --preset release
	cmake --build --preset release

# The library and the host programs alone (the demo preset: no GoogleTest,
# no Google Benchmark), then one engine-against-engine game, a line a move.
demo: build/demo/apps/lanthor-play
	./build/demo/apps/lanthor-play --auto --quiet --size 15

# A game against the engine in this terminal: you play X.
play: build/demo/apps/lanthor-play
	./build/demo/apps/lanthor-play

build/demo/apps/lanthor-play: FORCE
	@bash tests/run_stage.sh demo-build 'build the library and the host programs' \
		sh -c 'cmake --preset demo && cmake --build --preset demo'

.PHONY: FORCE
FORCE:

check: check-release check-asan check-tsan check-windows check-windows64 check-arm64 check-fuzz check-web
	@bash tests/summary.sh release asan tsan mingw mingw64 arm64 emscripten

# Each stage prints one line (tests/run_stage.sh) and keeps its whole output
# in build/logs/; LANTHOR_CHECK_VERBOSE=1 prints everything as it comes.
STAGE = bash tests/run_stage.sh

# One stage a preset: configure, build, run its CTest suite.
check-release check-asan check-tsan: check-%:
	@$(STAGE) $@ 'the $* preset: configure, build, test' \
		sh -c 'cmake --preset $* && cmake --build --preset $* && ctest --preset $*'

# The Windows DLL and programs under Wine, 32-bit and 64-bit; each skipped
# when its cross compiler or its half of Wine is missing.
check-windows:
	@$(STAGE) $@ 'the 32-bit Windows DLL under Wine' bash tests/windows/run.sh 32

check-windows64:
	@$(STAGE) $@ 'the 64-bit Windows DLL under 64-bit Wine' bash tests/windows/run.sh 64

# The arm64 Linux library, its unit tests and the signature under
# qemu-aarch64; skipped when the cross compiler or qemu is missing.
check-arm64:
	@$(STAGE) $@ 'arm64 Linux under qemu-aarch64' bash tests/arm64/run.sh

# Each fuzz target for a short bounded time, several targets at once (each
# still gets its full time; FUZZ_JOBS=1 runs them one after another).
check-fuzz:
	@$(STAGE) $@ 'each fuzz target for a short time' \
		env FUZZ_JOBS=$${FUZZ_JOBS:-$$(n=$$(nproc); echo $$((n < 5 ? n : 5)))} bash tests/fuzz/run.sh

# The WebAssembly module, its JavaScript package and the page, under Node.js
# and in headless Chromium; skipped when emscripten or Node.js is missing.
check-web:
	@$(STAGE) $@ 'WebAssembly under Node.js and in Chromium' bash tests/web/run.sh

# Measures the figures of docs/ and rewrites their tables (docs/figures.py).
docs-figures: all
	python3 docs/figures.py

# Builds the page and serves it on http://127.0.0.1:$(WEB_PORT)/, on the
# loopback interface only.
WEB_PORT ?= 8000
web:
	cmake --preset emscripten
	cmake --build --preset emscripten
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/emscripten/site

clean:
	rm -rf build
