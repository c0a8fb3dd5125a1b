"""Reads which characters a TrueType font can draw."""

import struct

_CHARACTER_MAP = b"cmap"
_SEGMENTED_FORMAT = 4


def characters(data):
    """The characters of the Basic Multilingual Plane that have a glyph."""

    def shorts(offset, count):
        return struct.unpack_from(f">{count}H", data, offset)

    tables = dict(struct.unpack_from(">4s4xI", data, 12 + 16 * index) for index in range(shorts(4, 1)[0]))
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
            if shorts(listed_at, 1)[0] if glyphs else (code + delta) & 0xFFFF:
                found.add(chr(code))
    return found
