# Front door. `make demo` plays a game; `make check` builds and runs every test.
# The builds themselves are described by CMakePresets.json; this file only
# strings the presets together.

.PHONY: all demo check check-release check-asan check-tsan check-windows check-fuzz check-web web clean

# The CMake builds run make again below this one; without this every one of
# their steps would be framed by "Entering directory" lines.
MAKEFLAGS += --no-print-directory

all:
	cmake --preset release
	cmake --build --preset release

demo: all
	./build/release/apps/lanthor-play --auto --size 15

check: check-release check-asan check-tsan check-windows check-fuzz check-web
	@bash tests/summary.sh release asan tsan mingw emscripten

# One stage a preset: configure, build, run its CTest suite.
check-release check-asan check-tsan: check-%:
	@printf '\n=== %s: configure, build and test the %s preset ===\n' '$@' '$*'
	cmake --preset $*
	cmake --build --preset $*
	ctest --preset $*

# The 32-bit Windows DLL under Wine; skipped when the cross compiler or Wine
# is missing.
check-windows:
	@printf '\n=== %s: the 32-bit Windows DLL under Wine ===\n' '$@'
	bash tests/windows/run.sh

# Each fuzz target for a short bounded time, several targets at once (each
# still gets its full time; FUZZ_JOBS=1 runs them one after another).
check-fuzz:
	@printf '\n=== %s: each fuzz target for a short time ===\n' '$@'
	FUZZ_JOBS=$${FUZZ_JOBS:-$$(n=$$(nproc); echo $$((n < 5 ? n : 5)))} bash tests/fuzz/run.sh

# The WebAssembly module, its JavaScript package and the page, under Node.js
# and in headless Chromium; skipped when emscripten or Node.js is missing.
check-web:
	@printf '\n=== %s: the WebAssembly module under Node.js and in Chromium ===\n' '$@'
	bash tests/web/run.sh

# Builds the page and serves it on http://127.0.0.1:$(WEB_PORT)/, on the
# loopback interface only.
WEB_PORT ?= 8000
web:
	cmake --preset emscripten
	cmake --build --preset emscripten
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/emscripten/web

clean:
	rm -rf build
