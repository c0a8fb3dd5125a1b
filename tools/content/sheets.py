"""Reads content/data/*.table: sections of rows whose cells may hold formulas. docs/tables.md gives the form."""

import dataclasses
import math
import re

from project import ContentError, entries

_BAR = re.compile(r"(?<!\S)\|(?!\S)")
_FORMULA = re.compile(r"\{([^{}]*)\}")
_RANGE = re.compile(r"(\d+)\.\.(\d+)")
_LET = re.compile(r"let (\w+)(?:\(([\w, ]*)\))? *= *(.+)")


def nice(value):
    """Rounds to two significant digits, as a price tag does."""
    return int(round(value, min(0, 1 - math.floor(math.log10(max(value, 1))))))


FUNCTIONS = {"min": min, "max": max, "int": int, "round": round, "nice": nice, "grouped": "{:,}".format}


def evaluate(formula, knobs, row=None):
    try:
        return eval(formula, knobs, row)  # The formulas are source files of the project.
    except (ArithmeticError, LookupError, NameError, SyntaxError, TypeError) as error:
        raise ContentError(f"cannot work out '{formula}': {error}") from None


def _text(value):
    return f"{value:.6g}" if isinstance(value, float) else str(value)


def _value(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


class Row:
    """One record. Indexing gives a column's value, a number where it reads as one; formulas see the same."""

    def __init__(self, place, cells, knobs, previous=None):
        self.place, self.cells, self._knobs, self._previous = place, cells, knobs, previous
        self._texts = {}

    def text(self, column):
        if column not in self._texts:
            formula = lambda found: _text(evaluate(found[1], self._knobs, self))
            self._texts[column] = _FORMULA.sub(formula, self.cells[column])
        return self._texts[column]

    def __getitem__(self, column):
        if column == "previous":
            return lambda name: self._previous[name] if self._previous else 0
        return _value(self.text(column))

    def get(self, column, default=None):
        return self[column] if self.cells.get(column) else default


@dataclasses.dataclass
class _Section:
    name: str
    shared: dict
    columns: list = None


def _numbers(cell):
    found = _RANGE.fullmatch(cell)
    return [str(number) for number in range(int(found[1]), int(found[2]) + 1)] if found else [cell]


def _expand(cells):
    """The records of one line: one for each key of a range, and for each step if the line has steps."""
    lists = {column: cell.split("; ") for column, cell in cells.items() if "; " in cell and not column.endswith("[]")}
    for key in _numbers(cells.get("key", "")):
        steps = _numbers(cells.get("step", ""))
        if steps == ["*"]:
            steps = [str(step) for step in range(max(map(len, lists.values()), default=1))]
        for position, step in enumerate(steps):
            chosen = {column: values[position % len(values)] for column, values in lists.items() if step}
            yield {**cells, **chosen, "key": key, "step": step}


class Sheets:
    """The rows of a set of files by section name, and the knobs that their `let` lines define."""

    def __init__(self, files, problems):
        self.rows = {}
        self.knobs = {"__builtins__": FUNCTIONS}
        for file in files:
            self._section = None
            for place, lines in entries(file):
                with problems.at(place):
                    self._read(place, lines)

    def _read(self, place, lines):
        if knob := _LET.fullmatch(" ".join(lines)):
            name, parameters, formula = knob.groups()
            self.knobs[name] = evaluate(f"lambda {parameters}: {formula}" if parameters else formula, self.knobs)
        elif lines[0].startswith("["):
            pairs = (line.partition("=") for line in lines[1:])
            self._section = _Section(lines[0].strip("[]"), {name.strip(): cell.strip() for name, _, cell in pairs})
        elif self._section is None:
            raise ContentError("a row needs a [Section] above it")
        else:
            self._read_cells(place, [cell.strip() for cell in _BAR.split(" ".join(lines))])

    def _read_cells(self, place, cells):
        section = self._section
        if section.columns is None:
            section.columns = cells
            return
        if len(cells) > len(section.columns):
            raise ContentError(f"{len(cells)} cells for {len(section.columns)} columns")
        own = {column: cell for column, cell in zip(section.columns, cells) if cell}
        rows = self.rows.setdefault(section.name, [])
        for record in _expand({**section.shared, **own}):
            rows.append(Row(place, record, self.knobs, rows[-1] if rows else None))
