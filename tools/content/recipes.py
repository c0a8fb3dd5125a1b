"""Reads the picture recipes of content/art/*.art. docs/content.md describes the language."""

import dataclasses
import itertools
import re
from pathlib import Path

from project import ContentError, Quoted, entries, number, split_words, words

LARGEST_PACKED = 700
_RANGE = re.compile(r"\{(?:(\w+)=)?(?:(\d+)\.\.(\d+)|([\w-]*(?:,[\w-]*)+))\}")
_VARIABLE = re.compile(r"\{([A-Za-z_]\w*)(?:\*(-?[\d.]+))?([+-][\d.]+)?(?::([^{}]*))?\}")


@dataclasses.dataclass
class Picture:
    """One picture: its size in design points and its layers, or the path of the picture that it repeats."""

    path: str
    place: str
    atlas: str = ""
    width: float = 0
    height: float = 0
    scale: float = 1
    insets: tuple = (0, 0, 0, 0)
    loose: bool = False
    grid: tuple = (1, 1)
    frames: int = 0
    layers: list = dataclasses.field(default_factory=list)
    alias: str = ""

    @property
    def pixels(self):
        return max(1, round(self.width * self.scale)), max(1, round(self.height * self.scale))


@dataclasses.dataclass
class Macro:
    parameters: list
    text: str
    file: str


def substitute(text, variables):
    """Fills in {name}, {name*2+1} and {name:first second third}."""

    def fill(match):
        name, factor, offset, choices = match.groups()
        if name not in variables:
            raise ContentError(f"{{{name}}} is not a variable here")
        value = variables[name]
        if factor or offset:
            value = f"{number(value) * number(factor or 1) + number(offset or 0):g}"
        if choices:
            value = choices.split()[int(number(value)) % len(choices.split())]
        return value

    return _VARIABLE.sub(fill, text)


def _family(path, table):
    """Yields (path pattern, variables) for every member that a recipe's table and its path's ranges describe."""
    axes = {}

    def name_axis(match):
        name, first, last, listed = match.groups()
        digits = len(first) if first and first.startswith("0") else 1
        axes[name or "n"] = (
            listed.split(",") if listed else [str(n).zfill(digits) for n in range(int(first), int(last) + 1)]
        )
        return f"{{{name or 'n'}}}"

    pattern = _RANGE.sub(name_axis, path)
    header, *rows = table or ([], [])
    for row in rows:
        if len(row) != len(header):
            raise ContentError(f"the row '{' '.join(row)}' does not have {len(header)} cells")
        for values in itertools.product(*axes.values()):
            yield pattern, dict(zip([*header, *axes], [*row, *values]))


def _apply_size(picture, size, *options):
    width, _, height = size.partition("x")
    picture.width, picture.height = number(width), number(height or width)
    side = max(picture.width, picture.height)
    if not 0 < side <= 4096:
        raise ContentError(f"'{size}' is not a picture size")
    picture.scale = 2 if side <= 72 else 1.5 if side <= 320 else 1
    for option in options:
        name, _, value = option.partition("=")
        if name == "scale":
            picture.scale = number(value)
        elif name == "slice" and value.count(",") in (0, 1, 3):
            picture.insets = tuple(([number(inset) for inset in value.split(",")] * 4)[:4])
        elif name == "frames" and re.fullmatch(r"\d+,[1-9]\d*x[1-9]\d*", value):
            picture.frames, *picture.grid = map(int, re.split("[,x]", value))
            picture.width, picture.height = picture.width * picture.grid[1], picture.height * picture.grid[0]
        elif option == "loose":
            picture.loose = True
        else:
            raise ContentError(f"'{option}' is not an option (scale=S, slice=N|X,Y|L,T,R,B, loose, frames=N,RxC)")
    picture.loose |= max(picture.pixels) > LARGEST_PACKED


class Recipes:
    """Every picture and macro of a set of recipe files. Of two pictures with one path the first holds."""

    def __init__(self, files, problems):
        self.pictures = {}
        self.repeats = []
        self._macros = {}
        for file in files:
            self._atlas, self._folder = Path(file).stem, ""
            for place, lines in entries(file):
                with problems.at(place):
                    self._read_entry(place, lines)

    def add_icon(self, path, place):
        """Makes emoji/NAME.png or glyph/NAME.png stand for that icon."""
        kind, name = path.removesuffix(".png").split("/")
        layer = [kind, name, "size=100%" if kind == "emoji" else "size=92%"]
        self.pictures.setdefault(path, Picture(path, place, "icons", 96, 96, 1.5, layers=[layer]))

    def resolve(self, path):
        """The drawn picture that a path stands for, following aliases."""
        seen = set()
        while path in self.pictures and self.pictures[path].alias and path not in seen:
            seen.add(path)
            path = self.pictures[path].alias
        if path not in self.pictures or path in seen:
            raise ContentError(f"no recipe draws '{path}'")
        return self.pictures[path]

    def expand_macro(self, name, arguments, place):
        """The layers that a macro stands for, or None. A file's own macro comes before those of other files."""
        if name not in self._macros:
            return None
        own = [macro for macro in self._macros[name] if place.startswith(macro.file + ":")]
        macro = (own or self._macros[name])[0]
        if len(arguments) != len(macro.parameters):
            raise ContentError(f"{name} takes: {' '.join(macro.parameters) or 'no arguments'}")
        return split_words(words(substitute(macro.text, dict(zip(macro.parameters, arguments)))), "+")

    def _read_entry(self, place, lines):
        table = [words(line[1:]) for line in lines if line.startswith("|")]
        text = " ".join(re.sub(r"\s#\s.*", "", line) for line in lines if not line.startswith("|"))
        first, rest = (text.split(None, 1) + ["", ""])[:2]
        if first == "atlas":
            self._atlas = rest
        elif first == "folder":
            self._folder = rest.rstrip("/") + "/" if rest else ""
        elif first == "define" and " = " in rest:
            head, _, body = rest.partition(" = ")
            name, *parameters = head.split()
            self._macros.setdefault(name, []).append(Macro(parameters, body, place.rpartition(":")[0]))
        else:
            for path, variables in _family(first, table):
                picture = Picture(self._folder + substitute(path, variables), place, self._atlas)
                self._read_picture(picture, words(substitute(rest, variables)))

    def _read_picture(self, picture, items):
        head, *body = split_words(items, "=")
        if len(items) == 2 and items[0] == "->":
            picture.alias = items[1]
        elif head and len(body) == 1 and not isinstance(head[0], Quoted):
            _apply_size(picture, *head)
            picture.layers = split_words(body[0], "+")
        else:
            raise ContentError("expected 'PATH SIZE = LAYER + LAYER' or 'PATH -> OTHER PATH'")
        if not picture.path.endswith(".png"):
            raise ContentError(f"'{picture.path}' does not end in .png")
        first = self.pictures.setdefault(picture.path, picture)
        if first is not picture:
            self.repeats.append((picture, first))
