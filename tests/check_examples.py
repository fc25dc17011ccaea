#!/usr/bin/env python3
"""Runs the examples of the README and the guides, so that they stay true.

A fenced block whose info string is "sh example" is run with bash from the
source tree's root, each block in a fresh shell with -e and pipefail. When
the next block is fenced as "output", the example's standard output must be
exactly that text. Paths in the examples are the ones a reader types:
"build/release/" is taken to mean the build under test, and "/opt/lanthor"
a scratch prefix inside it.

    check_examples.py --build BUILD_DIR [FILE ...]    (default: README.md docs/*.md)
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^```(.*)$")


def blocks(text):
    """(info string, body, line number) of every fenced block."""
    found = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        info, start = m.group(1).strip(), i + 1
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            i += 1
        found.append((info, "\n".join(lines[start:i]), start))
        i += 1
    return found


def examples(path):
    """(body, expected output or None, line number) of each example in path."""
    found = blocks(path.read_text(encoding="utf-8"))
    result = []
    for k, (info, body, line) in enumerate(found):
        if info != "sh example":
            continue
        expected = None
        if k + 1 < len(found) and found[k + 1][0] == "output":
            expected = found[k + 1][1]
        result.append((body, expected, line))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build tree under test")
    parser.add_argument("files", nargs="*", help="Markdown files (default: README.md docs/*.md)")
    args = parser.parse_args()

    root = pathlib.Path(__file__).resolve().parent.parent
    build = pathlib.Path(args.build).resolve()
    scratch = build / "examples"
    files = [pathlib.Path(f) for f in args.files] or [root / "README.md", *sorted((root / "docs").glob("*.md"))]

    failures = 0
    count = 0
    for path in files:
        for body, expected, line in examples(path):
            count += 1
            where = f"{path.relative_to(root)}:{line}"
            shutil.rmtree(scratch, ignore_errors=True)
            scratch.mkdir(parents=True)
            script = re.sub(r"(\./)?build/release/", f"{build}/", body).replace("/opt/lanthor", f"{scratch}/prefix")
            run = subprocess.run(["bash", "-eo", "pipefail", "-c", script], cwd=root,
                                 capture_output=True, text=True, timeout=600)
            if run.returncode != 0:
                failures += 1
                print(f"FAIL {where}: exit status {run.returncode}\n{run.stdout}{run.stderr}")
            elif expected is not None and run.stdout.rstrip("\n") != expected.rstrip("\n"):
                failures += 1
                print(f"FAIL {where}: printed\n{run.stdout}expected\n{expected}")
            else:
                print(f"ok   {where}")
    shutil.rmtree(scratch, ignore_errors=True)
    print(f"{count} examples, {failures} failed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
