#!/usr/bin/env python3
"""Fails when a figure of the README or the guides has no source, or when a
measured table is much older than the code it measures.

- Every <!-- figures:NAME --> table (written by docs/figures.py) starts with
  its source line: "_Measured YYYY-MM-DD at commit HASH on MACHINE by
  `COMMAND`._"; MACHINE is the processor and the architecture (tables
  measured before the machine was recorded have no " on MACHINE").
- A table is stale when the code it measures (src/, bench/, apps/, web/)
  last changed more than MAX_AGE_DAYS after the table was measured.
- Outside the tables, a paragraph that gives a measured figure (a time, a
  size, an instruction count, a speed-up) must say when and how it was
  measured: "(measured YYYY-MM-DD, `command`)". A paragraph of settings
  and limits, not measurements, says so with <!-- settings -->.

    check_figures.py [FILE ...]    (default: README.md docs/*.md)
"""
import datetime
import pathlib
import re
import subprocess
import sys

MAX_AGE_DAYS = 30
MEASURED_CODE = ["src", "bench", "apps", "web"]

ROOT = pathlib.Path(__file__).resolve().parent.parent
BLOCK = re.compile(r"<!-- figures:([a-z-]+) -->\n(.*?)<!-- /figures:\1 -->", re.S)
SOURCE = re.compile(r"^_Measured (\d{4}-\d{2}-\d{2}) at commit ([0-9a-f]+)(?: on [^`]+)? by `[^`]+`\._$", re.M)
FIGURE = re.compile(r"\b\d[\d,.]*\s?(ms|µs|ns|KB|MB|GB|kB|instructions)\b|\b\d+(\.\d+)?x\b|\b\d+(\.\d+)? ?(s|min)\b")
MEASURED = re.compile(r"measured \d{4}-\d{2}-\d{2}")


def code_date():
    """The day the measured code last changed, or None outside a git checkout."""
    try:
        out = subprocess.run(["git", "log", "-1", "--format=%cs", "--", *MEASURED_CODE], cwd=ROOT,
                             capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return datetime.date.fromisoformat(out) if out else None


def prose_paragraphs(text):
    """(line number, paragraph) of the text outside code blocks and tables of figures."""
    text = BLOCK.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    paragraphs, current, start, fenced = [], [], 1, False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            continue
        if line.strip() == "":
            if current:
                paragraphs.append((start, "\n".join(current)))
            current = []
            continue
        if not current:
            start = number
        current.append(line)
    if current:
        paragraphs.append((start, "\n".join(current)))
    return paragraphs


def main(argv):
    files = [pathlib.Path(f) for f in argv] or [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
    changed = code_date()
    problems = []
    tables = 0
    for path in files:
        text = path.read_text(encoding="utf-8")
        name = path.relative_to(ROOT) if path.is_relative_to(ROOT) else path
        for m in BLOCK.finditer(text):
            tables += 1
            line = text[: m.start()].count("\n") + 1
            source = SOURCE.search(m.group(2))
            if not source or "|" not in m.group(2):
                problems.append(f"{name}:{line}: table '{m.group(1)}' has no source line or no "
                                "figures: run make docs-figures")
                continue
            measured = datetime.date.fromisoformat(source.group(1))
            if changed and (changed - measured).days > MAX_AGE_DAYS:
                problems.append(f"{name}:{line}: table '{m.group(1)}' was measured {measured}, the "
                                f"code it measures changed {changed}: run make docs-figures")
        sourced = False  # a table shares the source of the paragraph that introduces it
        for line, paragraph in prose_paragraphs(text):
            table_row = paragraph.startswith("|")
            if "<!-- settings -->" in paragraph or MEASURED.search(paragraph) or (table_row and sourced):
                sourced = True
                continue
            sourced = False
            figure = FIGURE.search(paragraph)
            if figure:
                problems.append(f"{name}:{line}: '{figure.group(0)}' has no source: say when and "
                                "how it was measured, or move it into a table of figures")
    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {tables} tables of figures, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
