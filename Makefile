# Front door. `make demo` plays a game; `make check` builds and runs every test.
# The builds themselves are described by CMakePresets.json; this file only
# strings the presets together.

.PHONY: all demo check check-release check-asan check-tsan check-windows check-fuzz check-web web clean

all:
	cmake --preset release
	cmake --build --preset release

demo: all
	./build/release/apps/lanthor-play --auto --size 15

check: check-release check-asan check-tsan check-windows check-fuzz check-web
	@bash tests/summary.sh release asan tsan mingw emscripten

check-release:
	cmake --preset release
	cmake --build --preset release
	ctest --preset release

check-asan:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

check-tsan:
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

# The 32-bit Windows DLL under Wine; skipped when the cross compiler or Wine
# is missing.
check-windows:
	bash tests/windows/run.sh

# Each fuzz target for a short bounded time.
check-fuzz:
	bash tests/fuzz/run.sh

# The WebAssembly module, its JavaScript package and the page, under Node.js
# and in headless Chromium; skipped when emscripten or Node.js is missing.
check-web:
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
