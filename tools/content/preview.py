#!/usr/bin/env python3
"""Draws the built pictures whose paths match a regular expression onto one labelled contact sheet."""

import argparse
import base64
import re
from pathlib import Path

from packages import Packages
from project import ROOT, Cache, read_text
from raster import PIXEL, Bitmap, render_svg

SHEET_WIDTH = 1600
CAPTION_HEIGHT = 18


def cut(page, x, y, width, height):
    frame = Bitmap(width, height)
    frame.pixels = b"".join(page.row(y + line)[x * PIXEL : (x + width) * PIXEL] for line in range(height))
    return frame


def contact_sheet(res, pattern, cell):
    lines = [line.split("\t") for line in read_text(res / "atlas" / "index.txt").splitlines()]
    frames = [line for line in lines if re.search(pattern, line[0])]
    pages = {name: Bitmap.from_png((res / name).read_bytes()) for name in {frame[1] for frame in frames}}
    columns, body = SHEET_WIDTH // cell, ""
    for index, (path, page, box, *_) in enumerate(frames):
        x, y = index % columns * cell, index // columns * (cell + CAPTION_HEIGHT)
        data = base64.b64encode(cut(pages[page], *map(int, box.split())).to_png()).decode()
        body += f'<image x="{x + 4}" y="{y + 4}" width="{cell - 8}" height="{cell - 8}" '
        body += f'href="data:image/png;base64,{data}"/>'
        body += f'<text x="{x + cell / 2}" y="{y + cell + 10}">{Path(path).stem[-cell // 6 :]}</text>'
    height = max(1, -(-len(frames) // columns)) * (cell + CAPTION_HEIGHT)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SHEET_WIDTH}" height="{height}" fill="#fff" font-size="11" '
        f'font-family="NanumSquareRound" text-anchor="middle"><rect width="100%" height="100%" fill="#2b2f55"/>'
        f"{body}</svg>"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("pattern")
    parser.add_argument("output", type=Path)
    parser.add_argument("--res", type=Path, default=ROOT / "build" / "res")
    parser.add_argument("--cell", type=int, default=100, help="the side of one picture's cell in pixels")
    options = parser.parse_args()
    svg = contact_sheet(options.res, options.pattern, options.cell)
    options.output.write_bytes(render_svg(svg, Packages(Cache(options.res.parent))))


if __name__ == "__main__":
    main()
