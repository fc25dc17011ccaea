#!/usr/bin/env python3
"""Measures the figures of the guides and writes them into their tables.

Each table lives between <!-- figures:NAME --> and <!-- /figures:NAME -->
in the README or a guide; this script runs its measurement and replaces what
is between the markers with a source line (the date, the commit, the kind of
machine and the command) and the table. tests/check_figures.py holds the
tables to the code.

    docs/figures.py [--build DIR] [NAME ...]    (make docs-figures; default: every table)

Needs the release build (with the benchmark); the callgrind and the speed
tables need valgrind, the sizes table the emscripten build for the module's size.
"""
import argparse
import datetime
import gzip
import json
import pathlib
import platform
import re
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def run(command, **kwargs):
    return subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True, **kwargs).stdout


def human(count):
    """An instruction count as the tables show it: 1.54 M, 455 K."""
    n = int(count)
    for unit, size in (("G", 1e9), ("M", 1e6), ("K", 1e3)):
        if n >= size:
            return f"{n / size:.2f} {unit}" if unit != "K" else f"{n / size:.0f} K"
    return str(n)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def callgrind(build):
    forms = "literal plain incremental root_scores"
    out = run(["bash", "bench/callgrind.sh", "--build", str(build), "--forms", forms])
    lines = [line.split("\t") for line in out.strip().split("\n")]
    header, rows = lines[0], lines[1:]
    raw = {i for i, name in enumerate(header) if name in ("leaves", "incr/leaf")}
    shown = [[f"{int(c):,}" if i in raw and c.isdigit() else
              c if ("x" in c or not c.isdigit() or i < 2) else human(c) for i, c in enumerate(row)]
             for row in rows]
    return f'bash bench/callgrind.sh --forms "{forms}"', table(header, shown)


def seconds_shown(seconds):
    """A time per move as the tables show it: 61.2 ms, 188 µs."""
    return f"{seconds * 1e3:.1f} ms" if seconds >= 0.01 else f"{seconds * 1e6:.0f} µs"


def moves_timed(build, pattern):
    """(position, scope, seconds per move, board evaluations) of each get_best_move
    benchmark of player 1 whose position matches the regular expression pattern."""
    bench = build / "bench" / "lanthor-bench"
    out = run([str(bench), f"--benchmark_filter=get_best_move/{pattern}/.*/player1$",
               "--benchmark_format=json", "--benchmark_min_time=0.2"])
    for b in json.loads(out)["benchmarks"]:
        _, *position, scope, _ = b["name"].split("/")
        seconds = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        yield "/".join(position), scope.replace("scope", ""), seconds, b.get("evals", 0)


def timing(build):
    rows = []
    for position, scope, seconds, evals in moves_timed(build, ".*"):
        per = seconds / evals * 1e9 if evals else 0
        rows.append([position, scope, seconds_shown(seconds), f"{evals:.0f}", f"{per:.0f} ns",
                     f"{evals / seconds / 1e6:.2f} M" if seconds else "-"])
    header = ["position", "scope", "get_best_move", "board evaluations", "per evaluation",
              "evaluations per second"]
    return "build/release/bench/lanthor-bench --benchmark_filter='get_best_move/.*/player1$'", table(header, rows)


# The README's few rows: a middle game on the usual board and one on a large
# board, each at the whole-board scope and at scope 3.
SPEED_POSITIONS = ["15x15/40", "100x100/60"]


def speed(build):
    out = run(["bash", "bench/callgrind.sh", "--build", str(build), "--forms", "literal incremental",
               *SPEED_POSITIONS])
    lines = [line.split("\t") for line in out.strip().split("\n")]
    counts = {(row[0], row[1]): (int(row[2]), int(row[3])) for row in lines[1:]}
    times = {(position, scope): seconds
             for position, scope, seconds, _ in moves_timed(build, "(" + "|".join(SPEED_POSITIONS) + ")")}
    rows = []
    for (position, scope), (literal, incremental) in counts.items():
        rows.append([position, scope, human(incremental), f"{literal / incremental:.0f}x",
                     seconds_shown(times[position, scope])])
    header = ["position", "scope", "instructions per move", "literal model / engine", "time per move"]
    return "docs/figures.py speed", table(header, rows)


def sizes(build):
    rows = []
    wasm = ROOT / "build" / "emscripten" / "site" / "lanthor" / "lanthor_f32.wasm"
    if wasm.exists():
        data = wasm.read_bytes()
        rows.append(["`lanthor_f32.wasm` (`cmake --build --preset emscripten`)",
                     f"{len(data):,} bytes, {len(gzip.compress(data, 9)):,} gzipped"])
    soak = build / "tests" / "soak" / "lanthor-soak"
    start = time.monotonic()
    out = run([str(soak), "--games", "1000", "--quiet"])
    elapsed = time.monotonic() - start
    moves = re.search(r"([0-9,]+) moves in", out)
    rows.append(["soak, 1000 games on sizes 5 to 25 (`lanthor-soak --games 1000`)",
                 f"{elapsed:.1f} s" + (f", {int(moves.group(1).replace(',', '')):,} moves" if moves else "")])
    start = time.monotonic()
    subprocess.run(["rm", "-rf", "build/mingw", "build/mingw64"], cwd=ROOT, check=True)
    windows = subprocess.run(["bash", "tests/windows/run.sh"], cwd=ROOT, capture_output=True, text=True)
    if windows.returncode == 0 and "SKIPPED" not in windows.stdout:
        rows.append(["`bash tests/windows/run.sh` (both Windows forms under Wine) from clean build directories",
                     f"{time.monotonic() - start:.0f} s"])
    return "docs/figures.py sizes", table(["what", "figure"], rows)


MEASURES = {"callgrind": callgrind, "timing": timing, "speed": speed, "sizes": sizes}


def machine():
    """The kind of machine measured: its processor's model and architecture."""
    model = ""
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text(encoding="utf-8").splitlines():
            if line.startswith("model name") and ":" in line:
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    model = model or platform.processor() or "unknown processor"
    return f"{model}, {platform.machine()}"


def write(name, source, body):
    commit = run(["git", "rev-parse", "--short", "HEAD"]).strip()
    today = datetime.date.today().isoformat()
    block = (f"<!-- figures:{name} -->\n_Measured {today} at commit {commit} on {machine()} by `{source}`._"
             f"\n\n{body}\n<!-- /figures:{name} -->")
    pattern = re.compile(rf"<!-- figures:{name} -->.*?<!-- /figures:{name} -->", re.S)
    for path in [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]:
        text = path.read_text(encoding="utf-8")
        if pattern.search(text):
            path.write_text(pattern.sub(lambda _: block, text), encoding="utf-8")
            print(f"{path.relative_to(ROOT)}: {name} written")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build/release", help="the release build (default build/release)")
    parser.add_argument("names", nargs="*", help=f"tables to measure: {', '.join(MEASURES)} (default: all)")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in MEASURES]
    if unknown:
        parser.error(f"unknown table {unknown[0]}; the tables are {', '.join(MEASURES)}")
    build = (ROOT / args.build).resolve()
    for name in args.names or MEASURES:
        source, body = MEASURES[name](build)
        write(name, source, body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
