"""The picture step: recipes to SVG, SVG to pixels, pixels onto atlas pages."""

from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

import atlas
from drawing import Drawing
from project import CONTENT, WORKERS, ContentError, digest, files_under
from raster import render_svg
from recipes import Recipes


def read_recipes(icons, problems):
    """All recipes, with the icons that are named directly ({path: place})."""
    recipes = Recipes(files_under(CONTENT / "art", ".art"), problems)
    for path, place in icons.items():
        recipes.add_icon(path, place)
    return recipes


def _render(recipes, packages, problems):
    """Renders what the cache lacks. Returns {path: cached PNG} of the pictures that came out."""
    documents = {}
    for picture in recipes.pictures.values():
        if not picture.alias:
            with problems.at(picture.place):
                documents[picture.path] = Drawing(picture, recipes, packages).svg()

    def render(path):
        svg = documents[path]
        try:
            return packages.cache.get("pictures", digest(svg.encode()), lambda: render_svg(svg, packages))
        except ContentError as error:
            problems.add(recipes.pictures[path].place, error)
            return None

    with ThreadPoolExecutor(WORKERS) as pool:
        return {path: file for path, file in zip(documents, pool.map(render, documents)) if file}


def _lay_out(recipes, rendered):
    """Returns {page name: {cached PNG: position}} and {path: (page name, position)}."""
    groups = defaultdict(list)
    for path in rendered:
        if not recipes.pictures[path].loose:
            groups[recipes.pictures[path].atlas].append(path)
    pages, spots = {}, {}
    for group, paths in groups.items():
        for count, page in enumerate(atlas.pack({rendered[path]: recipes.pictures[path].pixels for path in paths})):
            name = f"atlas/{group}{f'_{count + 1}' if count else ''}.png"
            pages[name] = page
            spots.update({path: (name, page[rendered[path]]) for path in paths if rendered[path] in page})
    return pages, spots


def build(icons, packages, problems):
    recipes = read_recipes(icons, problems)
    rendered = _render(recipes, packages, problems)
    pages, spots = _lay_out(recipes, rendered)

    def compose(page):
        key = digest(atlas.EXTRUSION, [(file.name, position) for file, position in page.items()])
        return packages.cache.get("atlases", key, lambda: atlas.compose(page))

    with ThreadPoolExecutor(WORKERS) as pool:
        outputs = dict(zip(pages, pool.map(compose, pages.values())))
    for path in rendered.keys() - spots.keys():
        # Only a picture of one pixel a point may lie under its own path: a file cannot tell its scale.
        name = path if recipes.pictures[path].scale == 1 else f"atlas/{path}"
        outputs[name], spots[path] = rendered[path], (name, (0, 0))

    index = []
    for path, picture in sorted(recipes.pictures.items()):
        with problems.at(picture.place):
            drawn = recipes.resolve(path)
            if drawn.path in spots:
                index.append(atlas.index_line(path, *spots[drawn.path], drawn))
    return {**outputs, "atlas/index.txt": "".join(index)}
