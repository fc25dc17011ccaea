"""The Python package as a user gets it: build the wheel from a copy of the
source tree, install it into a fresh virtual environment and play there.

    python3 check_wheel.py --source <tree> --work <dir> --library <built .so>
                           --player play_games.py [--library-config Debug]

The interpreter must have setuptools, wheel and venv (Debian's
python3-setuptools, python3-wheel, python3-venv). No package index is
needed: the environment sees the system's setuptools and wheel
(--system-site-packages) and pip builds without isolation, as the README
shows for a machine without one.

Checks:
- the default build (CMake compiles the library inside pip's build) gives a
  py3-none-manylinux_<glibc>_<arch> wheel with the library beside the
  module, the header's numbers in lanthor_f32/_constants.py and py.typed;
- the tag is true: the library's glibc, libstdc++ and libgcc symbol
  versions and the libraries it needs stay within that manylinux policy;
- with LANTHOR_F32_LIBRARY set the wheel carries that very file instead,
  held to the same policy, except that a Debug build may need libstdc++
  symbols newer than the policy's (see DEBUG_MAY_EXCEED);
- installed into the venv, the package imports with no variable set, from a
  folder outside any source tree, loads the library inside the venv, and
  plays games there, in forked multiprocessing workers too (play_games.py).
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

LIBRARY_IN_WHEEL = "lanthor_f32/liblanthor_f32.so"


def run(command, **kwargs):
    print("+", " ".join(command), flush=True)
    return subprocess.run(command, check=True, **kwargs)


def copy_sources(source, target):
    # pip builds in the folder it is given and leaves build/ and *.egg-info
    # there: a copy keeps the source tree clean and two builds apart.
    package = os.path.join(source, "bindings", "python")

    def ignore(folder, names):
        skipped = [n for n in names if n in (".git", "__pycache__") or n.endswith(".egg-info")]
        if folder in (source, package):
            skipped += [n for n in names if n == "build" or n.startswith("build-")]
        return skipped

    shutil.copytree(source, target, ignore=ignore, symlinks=True)


def build_wheel(venv_python, package_dir, out_dir, env):
    os.makedirs(out_dir)
    run([venv_python, "-m", "pip", "wheel", "--no-deps", "--no-index", "--no-build-isolation",
         "--wheel-dir", out_dir, package_dir], env=env)
    wheels = glob.glob(os.path.join(out_dir, "*.whl"))
    if len(wheels) != 1:
        sys.exit("FAIL: expected one wheel in %s, found %s" % (out_dir, wheels))
    return wheels[0]


# What each manylinux policy lets a library need, as the manylinux project
# defines them: the newest symbol version of each runtime library, and the
# libraries themselves (the C and C++ runtimes a system of that glibc has).
MANYLINUX_POLICIES = {
    (2, 17): {"GLIBC": (2, 17), "GLIBCXX": (3, 4, 19), "CXXABI": (1, 3, 7), "GCC": (4, 8, 0)},
    (2, 28): {"GLIBC": (2, 28), "GLIBCXX": (3, 4, 24), "CXXABI": (1, 3, 11), "GCC": (7, 0, 0)},
    (2, 31): {"GLIBC": (2, 31), "GLIBCXX": (3, 4, 28), "CXXABI": (1, 3, 12), "GCC": (7, 0, 0)},
    (2, 34): {"GLIBC": (2, 34), "GLIBCXX": (3, 4, 29), "CXXABI": (1, 3, 13), "GCC": (7, 0, 0)},
}
# What a Debug build's library may need beyond the policy: it is compiled
# with _GLIBCXX_ASSERTIONS, whose checks call libstdc++'s failure handler,
# std::__glibcxx_assert_fail, versioned GLIBCXX_3.4.30 (GCC 12), newer than
# manylinux_2_34 allows. A debug build is never shipped: the wheels that are
# carry the library setup.py builds itself, in Release, held to it all.
DEBUG_MAY_EXCEED = ("GLIBCXX",)
MANYLINUX_LIBRARIES = re.compile(
    r"^(libc|libm|libdl|librt|libpthread|libstdc\+\+|libgcc_s)\.so\.\d+$|^ld-linux[-\w.]*\.so\.\d+$")


def manylinux_tag(name):
    """(glibc major, minor) of the wheel's manylinux tag, or exit."""
    match = re.search(r"-py3-none-manylinux_(\d+)_(\d+)_(x86_64|aarch64)\.whl$", name)
    if not match:
        sys.exit("FAIL: %s is not tagged py3-none-manylinux_<glibc>_<arch>" % name)
    return int(match.group(1)), int(match.group(2))


def check_manylinux(library_bytes, glibc, name, exempt=()):
    """The library's needs against the policy of manylinux_<glibc>, but for
    the symbol versions of the runtimes named in exempt."""
    policy = MANYLINUX_POLICIES.get(glibc)
    if policy is None:
        sys.exit("FAIL: %s claims manylinux_%d_%d, a policy this test does not know"
                 % ((name,) + glibc))
    objdump = shutil.which("objdump")
    if not objdump:
        sys.exit("FAIL: objdump not found (binutils): the manylinux tag cannot be checked")
    with tempfile.NamedTemporaryFile(suffix=".so") as copy:
        copy.write(library_bytes)
        copy.flush()
        symbols = subprocess.run([objdump, "-T", copy.name], check=True, capture_output=True,
                                 text=True).stdout
        headers = subprocess.run([objdump, "-p", copy.name], check=True, capture_output=True,
                                 text=True).stdout
    newest = {}
    for prefix, version in re.findall(r"\b(GLIBC|GLIBCXX|CXXABI|GCC)_([0-9.]+)\b", symbols):
        number = tuple(int(part) for part in version.split("."))
        newest[prefix] = max(newest.get(prefix, number), number)
    too_new = ["%s_%s (policy: %s)" % (prefix, ".".join(map(str, number)),
                                        ".".join(map(str, policy[prefix])))
               for prefix, number in sorted(newest.items())
               if number > policy[prefix] and prefix not in exempt]
    needed = re.findall(r"^\s*NEEDED\s+(\S+)$", headers, re.MULTILINE)
    foreign = [lib for lib in needed if not MANYLINUX_LIBRARIES.match(lib)]
    if too_new or foreign:
        sys.exit("FAIL: %s is not manylinux_%d_%d: symbol versions too new: %s; libraries "
                 "outside the policy: %s" % ((name,) + glibc + (too_new or "none",
                                                              foreign or "none")))
    print("manylinux_%d_%d holds%s: newest symbols %s, needs %s" % (glibc + (
        " (but for %s symbols)" % ", ".join(exempt) if exempt else "",
        ", ".join("%s_%s" % (p, ".".join(map(str, v))) for p, v in sorted(newest.items())),
        ", ".join(needed))))


def wheel_library(wheel, exempt=()):
    name = os.path.basename(wheel)
    glibc = manylinux_tag(name)
    with zipfile.ZipFile(wheel) as archive:
        names = archive.namelist()
        for wanted in ("lanthor_f32/__init__.py", "lanthor_f32/_constants.py", "lanthor_f32/LICENSE",
                       "lanthor_f32/py.typed", LIBRARY_IN_WHEEL):
            if wanted not in names:
                sys.exit("FAIL: %s missing from %s (holds %s)" % (wanted, name, names))
        library = archive.read(LIBRARY_IN_WHEEL)
    check_manylinux(library, glibc, name, exempt)
    return library


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--work", required=True, help="a scratch folder, emptied first")
    parser.add_argument("--library", required=True, help="this build's shared library")
    parser.add_argument("--player", required=True, help="the script run in the venv")
    parser.add_argument("--library-config", default="Release",
                        help="the build type of --library (default Release)")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(work, "source")
    copy_sources(os.path.abspath(args.source), source)
    package_dir = os.path.join(source, "bindings", "python")

    venv = os.path.join(work, "venv")
    run([sys.executable, "-m", "venv", "--system-site-packages", venv])
    venv_python = os.path.join(venv, "bin", "python")
    env = {k: v for k, v in os.environ.items()
           if k not in ("LANTHOR_F32_LIBRARY", "PYTHONPATH", "PYTHONHOME")}
    env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    env["PYTHONDONTWRITEBYTECODE"] = "1"

    wheel = build_wheel(venv_python, package_dir, os.path.join(work, "dist"), env)
    wheel_library(wheel)

    with open(args.library, "rb") as built:
        expected = built.read()
    named = dict(env, LANTHOR_F32_LIBRARY=os.path.abspath(args.library))
    shutil.rmtree(os.path.join(package_dir, "build"), ignore_errors=True)
    exempt = DEBUG_MAY_EXCEED if args.library_config == "Debug" else ()
    if wheel_library(build_wheel(venv_python, package_dir, os.path.join(work, "dist-named"),
                                 named), exempt) != expected:
        sys.exit("FAIL: the wheel built with LANTHOR_F32_LIBRARY does not carry that file")

    run([venv_python, "-m", "pip", "install", "--no-deps", "--no-index", wheel], env=env)
    # From a folder that holds no lanthor_f32, so only the venv can serve it.
    run([venv_python, os.path.abspath(args.player), "--expect-prefix", venv], env=env, cwd=work)
    print("wheel %s built, installed into %s and played" % (os.path.basename(wheel), venv))


if __name__ == "__main__":
    main()
