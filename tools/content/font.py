"""Reads which characters a TrueType font can draw."""

import struct

_CHARACTER_MAP = b"cmap"
_SEGMENTED_FORMAT = 4
_HEADER = b"head"
_GLYPH_PLACES = b"loca"
_LONG_PLACES_AT = 50


def characters(data):
    """The characters of the Basic Multilingual Plane that have a glyph with an outline.

    A font may map a character to a glyph that draws nothing: the body font does so for the Hangul syllables outside
    the common set, which would show as a gap.
    """

    def shorts(offset, count):
        return struct.unpack_from(f">{count}H", data, offset)

    tables = dict(struct.unpack_from(">4s4xI", data, 12 + 16 * index) for index in range(shorts(4, 1)[0]))
    drawn = _outlined(data, tables)
    cmap = tables[_CHARACTER_MAP]
    maps = [cmap + struct.unpack_from(">I", data, cmap + 8 + 8 * index)[0] for index in range(shorts(cmap + 2, 1)[0])]
    table = next(offset for offset in maps if shorts(offset, 1)[0] == _SEGMENTED_FORMAT)
    count = shorts(table + 6, 1)[0] // 2
    starts, deltas, ranges = (table + 16 + 2 * count * column for column in (1, 2, 3))

    found = set()
    segments = zip(*(shorts(offset, count) for offset in (starts, table + 14, deltas, ranges)))
    for index, (start, end, delta, glyphs) in enumerate(segments):
        for code in range(start, min(end, 0xFFFE) + 1):
            listed_at = ranges + 2 * index + glyphs + 2 * (code - start)
            listed = shorts(listed_at, 1)[0] if glyphs else code
            glyph = (listed + delta) & 0xFFFF if listed else 0
            if glyph and drawn(glyph):
                found.add(chr(code))
    return found


def _outlined(data, tables):
    """Whether a glyph has an outline: one that draws nothing takes no room in the glyph data."""
    if _GLYPH_PLACES not in tables or _HEADER not in tables:
        return lambda glyph: True
    long_places = struct.unpack_from(">h", data, tables[_HEADER] + _LONG_PLACES_AT)[0]
    form, size = (">2I", 4) if long_places else (">2H", 2)

    def drawn(glyph):
        start, end = struct.unpack_from(form, data, tables[_GLYPH_PLACES] + size * glyph)
        return end > start

    return drawn
