# Front door. `make demo` plays a game; `make check` builds and runs every test.
# The builds themselves are described by CMakePresets.json; this file only
# strings the presets together.

.PHONY: all demo check check-release check-asan check-tsan check-windows check-fuzz clean

all:
	cmake --preset release
	cmake --build --preset release

demo: all
	./build/release/apps/lanthor-play --auto --size 15

check: check-release check-asan check-tsan check-windows check-fuzz
	@bash tests/summary.sh release asan tsan mingw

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

clean:
	rm -rf build
