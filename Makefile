# Front door. `make demo` plays a game; `make check` builds and runs every test.
# The work itself is described by CMakePresets.json; this file only strings
# the presets together.

.PHONY: all demo check check-release check-asan clean

all:
	cmake --preset release
	cmake --build --preset release

demo: all
	./build/release/apps/lanthor-play --auto --size 15

check: check-release check-asan

check-release:
	cmake --preset release
	cmake --build --preset release
	ctest --preset release

check-asan:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

clean:
	rm -rf build
