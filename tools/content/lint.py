#!/usr/bin/env python3
"""Checks that what scene files, tables and code name exists, and that the texts are whole in both languages."""

import argparse
import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True

import font
from pictures import read_recipes
from project import CONTENT, ROOT, SOURCES, Problems, files_under, read_text, shown
from table_lint import check_tables, wordings
from tables import read_tables
from texts import read_texts

SEARCH_ROOTS = ("", "kanvo/", "sprite/", "base/", "sound/fx/", "sound/bgm/")
# A line of code with this comment may name a file or a key that the game does without.
EXEMPTION = "// not shipped"

_CONVERSION = re.compile(r"%%|%[-+0#]*\d*(?:\.\d+)?(l*[diuxXfgsc])")
_PLACEHOLDER = re.compile(r"\[(?:v|\d(?::[A-Z]+)?)\]")
_HANGUL = re.compile("[가-힣]")
_SENTENCE = re.compile(r"[A-Za-z]{3,} [a-z]{2,}")
_FORMAT_CALL = re.compile(r'\buiText\("(\w+)"(?=,)|\bformat(?:A|Text)\(\s*uiText\("(\w+)"\)(?:\.c_str\(\))?(?=,)')
_CALL_TOKEN = re.compile(r""""(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])'|[()\[\]{},]""")
LONGEST_CALL = 1000
_MEDIA = r"\.(?:png|mp3|mp4|csb)"

# Each pattern captures a whole literal: not a printf pattern, a template, or a piece that is joined to another.
CODE_PATTERNS = {
    "file": re.compile(rf'(?<!\+ )"((?:[\w-]+/)+[\w-]+{_MEDIA}|[a-z]\w*\.mp3)"'),
    "text": re.compile(r'\b(?:uiText|GetUiString)\("(\w+)"[,)]'),
    "const": re.compile(r'\bGetConstant\w+\("(\w+)"[,)]'),
    "popup": re.compile(r'\bShowPopup\("(\w+)"[,)]'),
}
SCENE_PATTERNS = {
    "file": re.compile(rf'="((?:[\w-]+/)+[\w-]+{_MEDIA})"'),
    "text": re.compile(r'(?:\s(?:key|title)|<text name)="([A-Z][A-Z\d_]+)"'),
}
TABLE_PATTERNS = {"file": SCENE_PATTERNS["file"]}
_NOUNS = {"file": "picture, sound or file", "text": "UI text", "const": "constant", "popup": "popup"}


def conversions(text):
    return [kind for kind in _CONVERSION.findall(text) if kind]


def translation_faults(english, korean):
    """What is wrong between the two wordings of one text."""
    if bool(english) != bool(korean):
        yield "one language is empty"
    elif _HANGUL.search(english) and english != korean:
        yield "the English text holds Hangul (English comes first)"
    elif english == korean and _SENTENCE.search(english):
        yield "the Korean text is missing"
    elif conversions(english) != conversions(korean):
        yield f"the conversions differ between the languages: {conversions(english)} and {conversions(korean)}"
    elif set(_PLACEHOLDER.findall(english)) != set(_PLACEHOLDER.findall(korean)):
        yield "the [placeholders] differ between the languages"


def check_glyphs(place, text, drawable, problems):
    missing = sorted({character for character in text if character not in drawable and not character.isspace()})
    if missing:
        problems.add(place, f"no font has a glyph for {' '.join(f'{c} (U+{ord(c):04X})' for c in missing)}")


def check_texts(texts, drawable, problems):
    for entry, first in texts.repeats:
        problems.add(entry.place, f"the {_NOUNS[entry.kind]} {entry.key} is already defined at {first.place}")
    for entry in [*texts.tables["text"].values(), *texts.tables["popup"].values()]:
        cells = entry.cells if len(entry.cells) > 1 else entry.cells * 2
        for english, korean in zip(cells[::2], cells[1::2]):
            for fault in translation_faults(english, korean):
                problems.add(entry.place, f"{entry.key}: {fault}")
        check_glyphs(entry.place, "".join(cells), drawable, problems)


def numbered_lines(files):
    for file in files:
        for number, line in enumerate(read_text(file).split("\n"), 1):
            yield f"{shown(file)}:{number}", line


def check_references(files, patterns, known, problems):
    for place, line in numbered_lines(files):
        if '"' in line and EXEMPTION not in line and not line.lstrip().startswith(("//", "<!--")):
            for kind, pattern in patterns.items():
                for name in pattern.findall(line):
                    if name not in known[kind]:
                        problems.add(place, f"there is no {_NOUNS[kind]} '{name}'")


def _argument_count(code, start):
    """The number of arguments that follow `start` in a call."""
    depth = count = 0
    for token in _CALL_TOKEN.findall(code, start, start + LONGEST_CALL):
        depth += (token in "([{") - (token in ")]}")
        if depth < 0:
            break
        count += token == "," and depth == 0
    return count


def check_formats(files, ui_texts, problems):
    """A text that the code uses as a printf format has one conversion for each argument."""
    for file in files:
        code = read_text(file)
        for call in _FORMAT_CALL.finditer(code):
            key = call[1] or call[2]
            passed = _argument_count(code, call.end())
            if key in ui_texts and passed != len(expected := conversions(ui_texts[key].cells[0])):
                line = code.count("\n", 0, call.start()) + 1
                problems.add(f"{shown(file)}:{line}", f"{key} has the conversions {expected} for {passed} argument(s)")


def check_table_texts(tables, drawable, problems):
    for place, name, english, korean in wordings(tables):
        for fault in translation_faults(english, korean):
            problems.add(place, f"{name}: {fault}")
        check_glyphs(place, english + korean, drawable, problems)


def resource_paths(res):
    """Every path under which the game finds a file or a frame."""
    paths = [file.removeprefix(f"{res}/") for file in files_under(res)]
    paths += [line.partition("\t")[0] for line in read_text(res / "atlas" / "index.txt").splitlines()]
    return {path.removeprefix(root) for path in paths for root in SEARCH_ROOTS}


def lint(res):
    problems = Problems()
    texts = read_texts(problems)
    # The title font falls back to the body font, so the body font decides.
    drawable = font.characters((res / "fonts" / "body.ttf").read_bytes())
    check_texts(texts, drawable, problems)
    for picture, first in read_recipes({}, problems).repeats:
        problems.add(picture.place, f"{picture.path} is already drawn at {first.place}")

    tables = read_tables(problems)
    check_tables(tables, texts.tables["text"], problems)
    with problems.at("content/data"):
        check_table_texts(tables, drawable, problems)
    check_formats(files_under(SOURCES, ".cpp", ".h"), texts.tables["text"], problems)

    known = {"file": resource_paths(res), **texts.tables}
    scenes = files_under(CONTENT / "ui", ".csb", ".xml") + files_under(CONTENT / "maps", ".csb")
    check_references(scenes, SCENE_PATTERNS, known, problems)
    check_references(files_under(res / "data", ".xml"), TABLE_PATTERNS, known, problems)
    check_references(files_under(SOURCES, ".cpp", ".h"), CODE_PATTERNS, known, problems)
    for place, line in numbered_lines(scenes):
        check_glyphs(place, "".join(re.findall(r'\s(?:text|placeholder)="([^"]*)"', line)), drawable, problems)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--res", type=Path, default=ROOT / "build" / "res", help="the built resource folder")
    res = parser.parse_args().res.resolve()
    if not (res / "atlas" / "index.txt").exists():
        parser.error(f"{res} holds no built content; run build.py first")
    problems = lint(res)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
