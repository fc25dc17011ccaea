"""Builds the lanthor_f32 wheel: the pure-Python binding plus the shared
library it loads, copied into the package folder, where the binding looks
first, and _constants.py, the numbers hosts need, written from the public
header.

The library is the one LANTHOR_F32_LIBRARY names, when set (a file: an
existing build); otherwise CMake builds it from the source tree this folder
sits in, under setuptools' build folder. Nothing of the Python ABI is used,
so the wheel is tagged for any Python 3 on this platform (on Linux, the
manylinux policy the library meets).
"""

import glob
import os
import runpy
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # only building a wheel needs it
    bdist_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
HEADER = os.path.join(SOURCE_ROOT, "include", "lanthor_f32.h")
LICENSE = os.path.join(SOURCE_ROOT, "LICENSE")
ENVIRONMENT_VARIABLE = "LANTHOR_F32_LIBRARY"
# The glibc of the manylinux tag a Linux wheel carries: the library built on
# Debian 12 needs glibc 2.34 symbols (pthread_once moved into libc there).
MANYLINUX_GLIBC = (2, 34)
if sys.platform == "win32":
    LIBRARY_NAME = "lanthor_f32.dll"
elif sys.platform == "darwin":
    LIBRARY_NAME = "liblanthor_f32.dylib"
else:
    LIBRARY_NAME = "liblanthor_f32.so"


def fail(message):
    sys.exit("lanthor_f32 setup: " + message)


# The package's own reader of the header, run by path: importing the package
# itself would set it up to load a library.
HEADER_READER = runpy.run_path(os.path.join(HERE, "lanthor_f32", "_header.py"))


def header_constants():
    """Every integer #define LANTHOR_* of the public header, by name."""
    try:
        return HEADER_READER["read"](HEADER)
    except OSError:
        fail("%s not found: build from bindings/python in the source tree" % HEADER)


def library_version():
    """major.minor.patch from the public header, where the version lives."""
    constants = header_constants()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH"):
        if "VERSION_" + part not in constants:
            fail("no LANTHOR_VERSION_%s in %s" % (part, HEADER))
        parts.append(str(constants["VERSION_" + part]))
    return ".".join(parts)


def cmake_build(build_temp):
    """Builds the shared library alone (no tests, host programs or benchmark)
    with CMake and returns the path of the library file."""
    cmake = shutil.which("cmake")
    if not cmake:
        fail("cmake not found: install it, or set %s to a built library" % ENVIRONMENT_VARIABLE)
    build_dir = os.path.join(os.path.abspath(build_temp), "lanthor_f32-cmake")
    configure = [
        cmake, "-S", SOURCE_ROOT, "-B", build_dir,
        "-DCMAKE_BUILD_TYPE=Release",
        "-DLANTHOR_BUILD_TESTS=OFF",
        "-DLANTHOR_BUILD_APPS=OFF",
        "-DLANTHOR_BUILD_BENCH=OFF",
    ]
    jobs = str(min(os.cpu_count() or 1, 8))
    for command in (configure,
                    [cmake, "--build", build_dir, "--target", "lanthor_f32", "--parallel", jobs]):
        print(" ".join(command), flush=True)
        subprocess.run(command, check=True)
    # Of the versioned names only one is a file; the others link to it.
    built = [
        path
        for path in glob.glob(os.path.join(build_dir, "src", "**", LIBRARY_NAME + "*"),
                              recursive=True)
        if os.path.isfile(path) and not os.path.islink(path)
    ]
    if len(built) != 1:
        fail("expected one %s in %s, found %s" % (LIBRARY_NAME, build_dir, built or "none"))
    return built[0]


class build_py_with_library(build_py):
    def run(self):
        super().run()
        named = os.environ.get(ENVIRONMENT_VARIABLE)
        if named:
            if not os.path.isfile(named):
                fail("%s=%s is not a file" % (ENVIRONMENT_VARIABLE, named))
            library = named
        else:
            library = cmake_build(self.get_finalized_command("build").build_temp)
        package_dir = os.path.join(self.build_lib, "lanthor_f32")
        # copy_file follows links: the wheel holds the library's content.
        self.copy_file(library, os.path.join(package_dir, LIBRARY_NAME))
        if os.path.isfile(LICENSE):
            self.copy_file(LICENSE, os.path.join(package_dir, "LICENSE"))
        constants = os.path.join(package_dir, "_constants.py")
        self.announce("writing %s from %s" % (constants, HEADER), level=2)
        with open(constants, "w", encoding="utf-8") as out:
            out.write(HEADER_READER["module_text"](header_constants()))

    def get_outputs(self, include_bytecode=1):
        package_dir = os.path.join(self.build_lib, "lanthor_f32")
        return super().get_outputs(include_bytecode) + [
            os.path.join(package_dir, LIBRARY_NAME),
            os.path.join(package_dir, "LICENSE"),
            os.path.join(package_dir, "_constants.py"),
        ]


commands = {"build_py": build_py_with_library}
if bdist_wheel is not None:

    class platform_wheel(bdist_wheel):
        """A wheel for this platform (it carries a native library) that any
        Python 3 can use (the library is loaded with ctypes)."""

        def get_tag(self):
            platform = super().get_tag()[2]
            # A Linux wheel claims the manylinux policy its library meets,
            # not the bare linux_<arch> tag that package indexes refuse;
            # tests/package/python/check_wheel.py holds the library's symbol
            # versions and libraries to that policy.
            if platform.startswith("linux_"):
                platform = "manylinux_%d_%d_" % MANYLINUX_GLIBC + platform[len("linux_"):]
            return ("py3", "none", platform)

    commands["bdist_wheel"] = platform_wheel

class PlatformDistribution(Distribution):
    """Built per platform, as an extension module would be: the files go to
    the platform's folder of the build and the wheel, not to the pure one."""

    def has_ext_modules(self):
        return True


setup(version=library_version(), cmdclass=commands, distclass=PlatformDistribution)
