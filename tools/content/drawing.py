"""Turns a picture's layers into SVG. A layer is drawn around the origin, then placed and filtered."""

import math
import random
import re
from html import escape

import effects
import palette
from project import CONTENT, ContentError, Quoted, number, read_text

FLAGS = {"flip", "flipy", "shadow", "gloss", "radial", "across", "mono", "body", "clip", "ease", "inwards"}
OPTIONS = FLAGS | {
    *("x", "y", "w", "h", "size", "rotate", "opacity", "outline", "ink", "r", "lip", "n", "inner", "width", "seed"),
    *("glow", "spread", "blur", "tint", "solid", "hue", "dash", "during"),
}
FONTS = {False: "Lilita One, NanumSquareRound", True: "NanumSquareRound"}
DEEPEST_NESTING = 12

# Outlines in a square from -1 to 1, y down.
POLYGONS = {
    "diamond": [(0, -1), (1, 0), (0, 1), (-1, 0)],
    "triangle": [(0, -1), (1, 1), (-1, 1)],
    "hex": [(0, -1), (0.9, -0.5), (0.9, 0.5), (0, 1), (-0.9, 0.5), (-0.9, -0.5)],
    "shield": [(0, -1), (0.88, -0.74), (0.88, 0.2), (0.55, 0.7), (0, 1), (-0.55, 0.7), (-0.88, 0.2), (-0.88, -0.74)],
    "banner": [(-1, -1), (1, -1), (1, 1), (0, 0.62), (-1, 1)],
    "arrow": [(0, -1), (1, 0.1), (0.45, 0.1), (0.45, 1), (-0.45, 1), (-0.45, 0.1), (-1, 0.1)],
}
SHAPES = {*POLYGONS, "rect", "circle", "star"}


class Layer:
    """One layer's words, sorted into its kind, its arguments and its options, in a box and at a time (0 to 1)."""

    def __init__(self, items, box, time):
        if not items:
            raise ContentError("a layer is empty (a stray '+'?)")
        self.kind, self.arguments, self.options, self.box = items[0], [], {}, box
        for word in items[1:]:
            name, equals, value = word.partition("=")
            if isinstance(word, Quoted) or not (equals or word in FLAGS):
                self.arguments.append(word)
            elif name in OPTIONS:
                self.options[name] = value
            else:
                raise ContentError(f"'{name}' is not a layer option ({', '.join(sorted(OPTIONS))})")
        start, _, end = self.options.get("during", "0,1").partition(",")
        self.time = (time - number(start)) / (number(end) - number(start) or 1)

    def argument(self, index, default=None):
        if index >= len(self.arguments) and default is None:
            raise ContentError(f"{self.kind} lacks an argument")
        return self.arguments[index] if index < len(self.arguments) else default

    def number(self, name, default=0, whole=None):
        """An option's value; a percentage is of `whole`, by default the box's shorter side. `a>b>c` changes in time."""
        unit = (whole or min(self.box)) / 100
        keys = str(self.options.get(name, default)).split(">")
        values = [number(key[:-1]) * unit if key.endswith("%") else number(key) for key in keys]
        time = 1 - (1 - self.time) ** 2.4 if "ease" in self.options and name != "opacity" else self.time
        index, share = divmod(time * (len(values) - 1), 1)
        first, second = values[int(index)], values[min(int(index) + 1, len(values) - 1)]
        return first + (second - first) * share

    def extent(self):
        size = self.options.get("size", "100%")
        return self.number("w", size, self.box[0]), self.number("h", size, self.box[1])


def rounded_polygon(points, radius):
    steps = []
    for index, corner in enumerate(points):
        ends = []
        for other in (points[index - 1], points[(index + 1) % len(points)]):
            share = min(0.5, radius / (math.dist(corner, other) or 1))
            ends.append(" ".join(f"{a + (b - a) * share:.2f}" for a, b in zip(corner, other)))
        steps.append(f"{ends[0]}Q{corner[0]:.2f} {corner[1]:.2f} {ends[1]}")
    return "M" + "L".join(steps) + "Z"


def star_points(count, inner):
    turns = [(math.pi * index / count, inner if index % 2 else 1) for index in range(2 * count)]
    return [(math.sin(angle) * reach, -math.cos(angle) * reach) for angle, reach in turns]


def halo(colour, spread, drop, gain):
    """Filter steps that lay a blurred silhouette under whatever the steps before them made."""
    red, green, blue = palette.channels(colour)
    alpha = palette.stops(colour)[0][1] * gain
    return (
        f'<feOffset result="sharp"/><feGaussianBlur stdDeviation="{spread:g}"/><feOffset dy="{drop:g}"/>'
        f'<feColorMatrix values="0 0 0 0 {red:.3f} 0 0 0 0 {green:.3f} 0 0 0 0 {blue:.3f} 0 0 0 {alpha:g} 0" '
        'result="under"/><feComposite in="sharp" in2="under"/>'
    )


class Drawing:
    """The SVG document of one picture."""

    def __init__(self, picture, recipes, packages):
        self._picture, self._recipes, self._packages = picture, recipes, packages
        self._definitions = {}
        self._time = 0
        self._place = picture.place
        self._depth = 0
        self._last_shape = None

    def svg(self):
        picture = self._picture
        body = self._flipbook() if picture.frames else self._layers(picture.layers, (picture.width, picture.height))
        width, height = picture.pixels
        definitions = "".join(
            f'<{tag} id="{name}" {attributes}>{inner}</{tag}>'
            for (tag, attributes, inner), name in self._definitions.items()
        )
        return (
            f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{width}" '
            f'height="{height}" preserveAspectRatio="none" '
            f'viewBox="{-picture.width / 2} {-picture.height / 2} {picture.width} {picture.height}">'
            f"<defs>{definitions}</defs>{body}</svg>"
        )

    def _flipbook(self):
        """The layers at successive times, one to a cell, row by row."""
        picture, cells = self._picture, ""
        rows, columns = picture.grid
        width, height = picture.width / columns, picture.height / rows
        edge = 1 / picture.scale  # a clear pixel keeps filtering from reading the next cell
        inside = f'<rect x="{edge - width / 2}" y="{edge - height / 2}" width="{width - 2 * edge}" '
        clip = self._define("clipPath", "", f'{inside}height="{height - 2 * edge}"/>')
        for frame in range(picture.frames):
            self._time = (frame + 0.5) / picture.frames
            x, y = (frame % columns + 0.5 - columns / 2) * width, (frame // columns + 0.5 - rows / 2) * height
            body = self._layers(picture.layers, (width, height))
            cells += f'<g transform="translate({x} {y})" clip-path="{clip}">{body}</g>'
        return cells

    def _layers(self, layers, box):
        self._depth += 1
        if self._depth > DEEPEST_NESTING:
            raise ContentError("a macro or picture contains itself")
        layers = [Layer(items, box, self._time) for items in layers]
        body = "".join(self._layer(layer) for layer in layers if 0 <= layer.time <= 1)
        self._depth -= 1
        return body

    def _layer(self, layer):
        clip = self._last_shape if "clip" in layer.options else None
        draw = self._draw_shape if layer.kind in SHAPES else getattr(self, f"_draw_{layer.kind}", self._macro)
        draw = effects.LAYERS.get(layer.kind, draw)
        body = f'<g transform="{self._placement(layer)}">{draw(layer)}</g>'
        attributes = self._filter(layer)
        if "opacity" in layer.options:
            attributes += f' opacity="{layer.number("opacity", whole=1)}"'
        if clip:
            attributes += f' clip-path="{self._define("clipPath", "", clip)}"'
            self._last_shape = clip
        return f"<g{attributes}>{body}</g>"

    @staticmethod
    def _placement(layer):
        x, y = layer.number("x", 0, layer.box[0]), layer.number("y", 0, layer.box[1])
        mirror = " ".join("-1" if flag in layer.options else "1" for flag in ("flip", "flipy"))
        return f"translate({x:g} {-y:g}) rotate({layer.number('rotate'):g}) scale({mirror})"

    def _define(self, tag, attributes, body):
        name = self._definitions.setdefault((tag, attributes, body), f"d{len(self._definitions)}")
        return f"url(#{name})"

    def _paint(self, colour, options=(), attribute="fill"):
        if colour == "none":
            return f'{attribute}="none"'
        stops = palette.stops(colour)
        if len(stops) == 1:
            return f'{attribute}="{stops[0][0]}" {attribute}-opacity="{stops[0][1]}"'
        body = "".join(
            f'<stop offset="{index / (len(stops) - 1):.3f}" stop-color="{value}" stop-opacity="{opacity}"/>'
            for index, (value, opacity) in enumerate(stops)
        )
        if "radial" in options:
            return f'{attribute}="{self._define("radialGradient", "", body)}"'
        direction = "" if "across" in options else 'x2="0" y2="1"'
        return f'{attribute}="{self._define("linearGradient", direction, body)}"'

    def _ink(self, layer, width):
        paint = self._paint(layer.options.get("ink", "ink"), attribute="stroke")
        return f'{paint} stroke-width="{width:g}" stroke-linejoin="round" stroke-linecap="round"'

    def _filter(self, layer):
        options, steps = layer.options, []
        if "hue" in options:
            steps.append(f'<feColorMatrix type="hueRotate" values="{layer.number("hue")}"/>')
        if "mono" in options:
            steps.append('<feColorMatrix type="saturate" values="0"/>')
        if "tint" in options:
            rows = (f"{c * 0.45} {c * 0.8} {c * 0.2} 0 0" for c in palette.channels(options["tint"]))
            steps.append(f'<feColorMatrix values="{" ".join(rows)} 0 0 0 1 0"/>')
        if "solid" in options:
            rows = (f"0 0 0 0 {c}" for c in palette.channels(options["solid"]))
            steps.append(f'<feColorMatrix values="{" ".join(rows)} 0 0 0 1 0"/>')
        if "blur" in options:
            steps.append(f'<feGaussianBlur stdDeviation="{layer.number("blur")}"/>')
        if "shadow" in options:
            drop = min(6, min(layer.box) * 0.035)
            steps.append(halo("black/45", drop / 3, drop, gain=1))
        if "glow" in options:
            steps.append(halo(options["glow"], layer.number("spread", "4%"), 0, gain=1.7))
        if not steps:
            return ""
        width, height = layer.box
        region = f'filterUnits="userSpaceOnUse" x="{-width}" y="{-height}" width="{2 * width}" height="{2 * height}"'
        region += ' color-interpolation-filters="sRGB"'
        return f' filter="{self._define("filter", region, "".join(steps))}"'

    def _macro(self, layer):
        layers = self._recipes.expand_macro(layer.kind, layer.arguments, self._place)
        if layers is None:
            raise ContentError(f"'{layer.kind}' is neither a layer nor a macro")
        return self._layers(layers, layer.extent())

    def _draw_picture(self, layer):
        other = self._recipes.resolve(layer.argument(0))
        width, height = layer.extent()
        place, self._place = self._place, other.place
        body = self._layers(other.layers, (other.width, other.height))
        self._place = place
        return f'<g transform="scale({min(width / other.width, height / other.height):g})">{body}</g>'

    @staticmethod
    def _outline_of(layer, shape, width, height):
        """The opening of an SVG element of that shape and size, to be closed by its paint."""
        x, y = width / 2, height / 2
        if shape == "circle":
            return f'<ellipse rx="{x:g}" ry="{y:g}"'
        if shape == "rect":
            radius = min(layer.number("r", min(18, min(x, y) * 0.45) if layer.kind == "tile" else 0), x, y)
            return f'<rect x="{-x:g}" y="{-y:g}" width="{width:g}" height="{height:g}" rx="{radius:g}"'
        if shape == "star":
            points = star_points(int(layer.number("n", 5)), layer.number("inner", 0.52, 1))
        elif shape in POLYGONS:
            points = POLYGONS[shape]
        else:
            raise ContentError(f"'{shape}' is not a shape ({', '.join(sorted(SHAPES))})")
        return f'<path d="{rounded_polygon([(a * x, b * y) for a, b in points], layer.number("r", min(x, y) / 7))}"'

    def _draw_shape(self, layer, shape=None):
        shape = shape or layer.kind
        outline, lip = layer.number("outline"), layer.number("lip")
        width, height = layer.extent()
        width, height = width - outline, height - outline - lip
        if width <= 0 or height <= 0:
            raise ContentError(f"the {layer.kind} is too small for its outline")
        element = self._outline_of(layer, shape, width, height)
        self._last_shape = f'{element} transform="{self._placement(layer)} translate(0 {-lip / 2})"/>'
        body = ""
        if lip:
            body += f'{element} fill="{palette.INK}" {self._ink(layer, outline)} transform="translate(0 {lip})"/>'
        body += f"{element} {self._paint(layer.argument(0, 'white'), layer.options)}/>"
        if "gloss" in layer.options:
            body += self._gloss(element, outline, width, height)
        if outline:
            dashes = f' stroke-dasharray="{layer.options["dash"]}"' if "dash" in layer.options else ""
            body += f'{element} fill="none" {self._ink(layer, outline)}{dashes}/>'
        return f'<g transform="translate(0 {-lip / 2})">{body}</g>'

    def _gloss(self, element, outline, width, height):
        """A bright rim inside the top edge and a dark one inside the bottom edge."""
        rim = outline / 2 + min(3.5, height / 12)
        area = f'x="{-width}" y="{-height}" width="{2 * width}" height="{2 * height}"'
        body = ""
        for shift, paint in ((rim, 'fill="#fff" opacity=".3"'), (-rim - 1, 'opacity=".13"')):
            cut = f'<rect {area} fill="#fff"/>{element} transform="translate(0 {shift:g})"/>'
            body += f'{element} {paint} mask="{self._define("mask", "", cut)}"/>'
        return body

    def _draw_tile(self, layer):
        side = min(layer.extent())
        layer.options = {"outline": min(4, side / 16 + 0.5), "lip": min(5, side / 20), "gloss": "", **layer.options}
        return self._draw_shape(layer, layer.argument(1, "rect"))

    def _draw_fill(self, layer):
        return self._draw_shape(layer, "rect")

    def _draw_ring(self, layer):
        layer.options.update(outline=layer.options.get("width", "6%"), ink=layer.argument(0, "white"))
        layer.arguments = ["none"]
        return self._draw_shape(layer, "circle")

    def _fading(self, colour, units=""):
        value, opacity = palette.stops(colour)[0]
        falloff = ((0, 1), (0.25, 0.78), (0.5, 0.38), (0.75, 0.1), (1, 0))
        body = "".join(f'<stop offset="{at}" stop-color="{value}" stop-opacity="{opacity * a}"/>' for at, a in falloff)
        return self._define("radialGradient", units, body)

    def _draw_glow(self, layer):
        paint = self._fading(layer.argument(0, "white"))
        return f'{self._outline_of(layer, "circle", *layer.extent())} fill="{paint}"/>'

    def _draw_rays(self, layer):
        count, reach = int(layer.number("n", 12)), max(layer.extent()) / 2
        paint = self._fading(layer.argument(0, "white"), f'gradientUnits="userSpaceOnUse" cx="0" cy="0" r="{reach}"')
        tips = [f"{x * reach:.1f} {y * reach:.1f}" for x, y in star_points(count, 1)]
        return f'<path fill="{paint}" d="{"".join(f"M0 0L{a}L{b}Z" for a, b in zip(tips[::2], tips[1::2]))}"/>'

    def _draw_specks(self, layer):
        chance, (width, height) = random.Random(layer.number("seed", 1)), layer.extent()
        dots = "".join(
            f'<circle cx="{chance.uniform(-0.5, 0.5) * width:.1f}" cy="{chance.uniform(-0.5, 0.5) * height:.1f}" '
            f'r="{chance.uniform(0.35, 1) * layer.number("r", 2.6):.1f}" '
            f'fill-opacity="{chance.uniform(0.15, 0.7):.2f}"/>'
            for _ in range(int(layer.number("n", 60)))
        )
        return f'<g fill="{palette.stops(layer.argument(0, "white"))[0][0]}">{dots}</g>'

    def _draw_ridge(self, layer):
        """A skyline of n peaks, `inner` high, across the top of a filled box."""
        chance, (width, height) = random.Random(layer.number("seed", 1)), layer.extent()
        steps, rise = 2 * int(layer.number("n", 3)), layer.number("inner", 120, height)
        points = [(-width, height / 2)]
        for index in range(-1, steps + 2):
            depth = chance.uniform(0, 0.4) if index % 2 else chance.uniform(0.65, 1)
            points.append((((index + chance.uniform(-0.3, 0.3)) / steps - 0.5) * width, depth * rise - height / 2))
        path = rounded_polygon([*points, (width, height / 2)], layer.number("r", 6))
        return f'<path d="{path}" {self._paint(layer.argument(0))}/>'

    def _icon(self, layer, default_outline):
        body, side = self._packages.icon(layer.kind, layer.argument(0))
        size = layer.number("size", "72%")
        width, height = layer.number("w", size, layer.box[0]), layer.number("h", size, layer.box[1])
        if min(width, height) <= 2:
            raise ContentError("sizes are in points or in per cent: write size=70%, not size=0.7")
        if layer.kind == "glyph":
            body = body.replace('fill="currentColor"', self._paint(layer.argument(1, "white"), layer.options))
        outline = layer.number("outline", default_outline * width)
        if outline:
            body = f"<g {self._ink(layer, 2 * outline * side / width)}>{body}</g>{body}"
        return f'<g transform="scale({width / side:g} {height / side:g}) translate({-side / 2} {-side / 2})">{body}</g>'

    def _draw_emoji(self, layer):
        return self._icon(layer, 0)

    def _draw_glyph(self, layer):
        return self._icon(layer, 0.035)

    def _draw_text(self, layer):
        size = layer.number("size", "55%")
        # The title font has one weight only; asking for bold would smear it.
        weight = "normal" if layer.argument(0).isascii() and "body" not in layer.options else "bold"
        font = f'font-size="{size:g}" font-family="{FONTS["body" in layer.options]}" font-weight="{weight}"'
        opening = f'<text y="{size * 0.35:g}" {font} text-anchor="middle"'
        text, outline = escape(layer.argument(0)), layer.number("outline", size / 10)
        body = f"{opening} {self._paint(layer.argument(1, 'white'), layer.options)}>{text}</text>"
        return f"{opening} {self._ink(layer, 2 * outline)}>{text}</text>{body}" if outline else body

    @staticmethod
    def _from_corner(layer, body):
        return f'<g transform="translate({-layer.box[0] / 2} {-layer.box[1] / 2})">{body}</g>'

    def _draw_path(self, layer):
        paint = self._paint(layer.argument(1, "white"), layer.options)
        ink = self._ink(layer, layer.number("outline"))
        return self._from_corner(layer, f'<path d="{escape(layer.argument(0))}" {paint} {ink}/>')

    def _draw_line(self, layer):
        width, element = layer.number("width", 4), f'<path d="{escape(layer.argument(0))}" fill="none"'
        body = f"{element} {self._ink(layer, width + 2 * layer.number('outline'))}/>" * ("outline" in layer.options)
        # A gradient has no box to span on a level or upright line.
        colour, opacity = palette.stops(layer.argument(1, "white"))[0]
        layer.options["ink"] = f"{colour}/{round(opacity * 100)}"
        return self._from_corner(layer, f"{body}{element} {self._ink(layer, width)}/>")

    def _draw_svg(self, layer):
        source = layer.argument(0)
        if source.endswith(".svg"):
            if not (CONTENT / "art" / source).is_file():
                raise ContentError(f"content/art/{source} does not exist")
            source = re.sub(r"<\?xml.*?\?>", "", read_text(CONTENT / "art" / source))
        return self._from_corner(layer, source)
