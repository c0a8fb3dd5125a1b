"""Packs rendered pictures onto atlas pages and words the index by which the engine finds them."""

from raster import Bitmap

PAGE_SIDE = 1024
EXTRUSION = 2


def pack(sizes):
    """Lays {key: (width, height)} out on shelves, tallest first. Returns pages of {key: (x, y)}."""
    pages, shelves, bottom = [], [], PAGE_SIDE
    for key in sorted(sizes, key=lambda key: (-sizes[key][1], -sizes[key][0], key)):
        width, height = (side + 2 * EXTRUSION for side in sizes[key])
        shelf = next((shelf for shelf in shelves if shelf["x"] + width <= PAGE_SIDE), None)
        if shelf is None:
            if bottom + height > PAGE_SIDE:
                pages.append({})
                bottom = 0
            shelf = {"page": pages[-1], "x": 0, "y": bottom}
            shelves.append(shelf)
            bottom += height
        shelf["page"][key] = (shelf["x"] + EXTRUSION, shelf["y"] + EXTRUSION)
        shelf["x"] += width
    return pages


def compose(placed_files):
    """The PNG of a page, from {PNG file: (x, y)}."""
    tiles = [(Bitmap.from_png(file.read_bytes()), x, y) for file, (x, y) in placed_files.items()]
    page = Bitmap(
        max(x + tile.width for tile, x, _ in tiles) + EXTRUSION,
        max(y + tile.height for tile, _, y in tiles) + EXTRUSION,
    )
    for tile, x, y in tiles:
        page.paste(tile, x, y, EXTRUSION)
    return page.to_png()


def index_line(path, page, position, picture):
    box = " ".join(str(value) for value in (*position, *picture.pixels))
    insets = " ".join(f"{inset:g}" for inset in picture.insets)
    return f"{path}\t{page}\t{box}\t{insets}\t{picture.scale:g}\n"
