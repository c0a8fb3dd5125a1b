"""The game's colours. Each name stands for a gradient from its light shade down to its dark one."""

import re

from project import ContentError

INK = "#0d1026"
SHADES = {
    "ink": (INK, INK),
    "panel": ("#343e7a", "#272f63"),
    "well": ("#161b3d", "#161b3d"),
    "navy": ("#3d4788", "#262d5e"),
    "night": ("#1d2250", "#141838"),
    "gold": ("#ffd84d", "#f59e1b"),
    "blue": ("#5cc2ff", "#2b7de9"),
    "green": ("#7be36b", "#2fae4e"),
    "red": ("#ff7a70", "#e03c4b"),
    "violet": ("#c490ff", "#8549e8"),
    "orange": ("#ffab52", "#f0642a"),
    "pink": ("#ff9ad5", "#e8479f"),
    "teal": ("#5ff0d8", "#17a8a6"),
    "ice": ("#e2f8ff", "#8fd6ff"),
    "grey": ("#a5adc8", "#6f7898"),
    "silver": ("#f3f6ff", "#a9b4d4"),
    "bronze": ("#eeb078", "#b0672f"),
    "brown": ("#b8926a", "#7d5a3c"),
    "white": ("#ffffff", "#ffffff"),
    "black": ("#000000", "#000000"),
}
_STOP = re.compile(r"(#[0-9a-fA-F]{6}|[a-z]+)(?:\.(light|dark))?(?:/(\d+))?")


def stops(colour):
    """The (hex, opacity) stops of `gold`, `gold.dark`, `#ff8800`, `white/40` or `blue>#001133>ink/0`."""
    parts = colour.split(">")
    found = []
    for part in parts:
        match = _STOP.fullmatch(part)
        if not match or not (part[0] == "#" or match[1] in SHADES):
            raise ContentError(f"'{part}' is not a colour (#rrggbb, {', '.join(SHADES)})")
        name, shade, percent = match.groups()
        light, dark = SHADES.get(name, (name, name))
        if shade == "dark":
            shades = [dark]
        else:
            shades = [light] if shade or len(parts) > 1 or light == dark else [light, dark]
        found += [(value, int(percent or 100) / 100) for value in shades]
    return found


def channels(colour):
    """Red, green and blue of a colour's first stop, from 0 to 1."""
    value = stops(colour)[0][0]
    return [int(value[at : at + 2], 16) / 255 for at in (1, 3, 5)]
