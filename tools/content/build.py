#!/usr/bin/env python3
"""Builds the game's resources from content/. A step runs only when one of its sources has changed."""

import argparse
import importlib
import json
import os
import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True

from packages import Packages
from project import CONTENT, ROOT, SOURCES, TOOLS, Cache, Problems
from project import digest, files_under, read_text, shown, write_atomically

# Folders that are copied as they are: source, destination, and the suffixes taken (all, if none is given).
COPIED = (
    ("ui", "kanvo", ()),
    ("maps", "kanvo/background", ()),
    ("shader", "shader", ()),
    ("video", "video", ()),
    ("base", "base", ()),
    ("xml", "xml", ()),
    ("data", "data", (".xml",)),
    ("files", "", ()),
)
_ICON = re.compile(r"(?<![\w/])(?:emoji|glyph)/[a-z0-9-]+\.png")


def named_icons():
    """{path: place} of the icons that scene files, tables, recipes and code name directly."""
    files = files_under(CONTENT, ".csb", ".xml", ".art", ".txt", ".tsv", ".csv", ".table", ".py")
    icons = {}
    for file in files + files_under(SOURCES, ".cpp", ".h"):
        text = read_text(file)
        if "emoji/" in text or "glyph/" in text:
            for line_number, line in enumerate(text.split("\n"), 1):
                for path in _ICON.findall(line) if ".png" in line else ():
                    icons.setdefault(path, f"{shown(file)}:{line_number}")
    return icons


def copied_files():
    return {
        os.path.join(target, os.path.relpath(file, CONTENT / source)): Path(file)
        for source, target, suffixes in COPIED
        for file in files_under(CONTENT / source, *suffixes)
    }


def _stamp(files):
    return [(file, (status := os.stat(file)).st_mtime_ns, status.st_size) for file in files]


class Build:
    """Runs steps, each of which answers {resource path: text, bytes or a file to copy}, and keeps `out` in step."""

    def __init__(self, out):
        self.out = out
        self.problems = Problems()
        self._state_file = out / ".state.json"
        self._tools = _stamp([*files_under(TOOLS, ".py"), str(ROOT / "package-lock.json")])
        try:
            self._state = json.loads(self._state_file.read_bytes())
        except (OSError, ValueError):
            self._state = {}

    def step(self, name, files, make, also=None):
        stamp = digest(self._tools, _stamp(files), also)
        last = self._state.get(name, {"stamp": None, "outputs": {}})
        if last["stamp"] == stamp and all(os.path.exists(f"{self.out}/{path}") for path in last["outputs"]):
            return
        earlier_problems = len(self.problems)
        with self.problems.at(name):
            written = {path: self._write(path, source, last["outputs"].get(path)) for path, source in make().items()}
            for path in last["outputs"].keys() - written.keys():
                (self.out / path).unlink(missing_ok=True)
            self._state[name] = {"stamp": stamp if len(self.problems) == earlier_problems else None, "outputs": written}
            write_atomically(self._state_file, json.dumps(self._state).encode())

    def _write(self, path, source, last_mark):
        is_file = isinstance(source, Path)
        data = source.encode() if isinstance(source, str) else source
        mark = digest(_stamp([str(source)]) if is_file else data)
        if mark != last_mark or not (self.out / path).exists():
            write_atomically(self.out / path, source.read_bytes() if is_file else data)
        return mark


def build(out):
    run, packages = Build(out), Packages(Cache(out.parent))
    problems = run.problems
    # The steps' modules are imported on demand, which keeps a build with nothing to do short.
    load = importlib.import_module

    copies = copied_files()
    run.step("copies", map(str, copies.values()), lambda: copies)
    run.step("fonts", [], packages.fonts)
    data = files_under(CONTENT / "data")
    run.step("texts", data, lambda: load("texts").table_files(load("texts").read_texts(problems)))
    if (TOOLS / "tables.py").exists():
        run.step("tables", data + files_under(CONTENT / "maps"), lambda: load("tables").build(problems))
    icons = named_icons()
    art = files_under(CONTENT / "art")
    run.step("pictures", art, lambda: load("pictures").build(icons, packages, problems), also=sorted(icons))
    run.step("sounds", files_under(CONTENT / "sound"), lambda: load("sounds").build(packages.cache, problems))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "res", help="the resource folder to fill")
    problems = build(parser.parse_args().out.resolve())
    for problem in problems:
        print(problem.replace(": ", ": error: ", 1), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
