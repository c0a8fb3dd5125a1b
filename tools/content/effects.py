"""The layers that move: particles, bolts, whirls and comets. Each is a function of its layer's time, 0 to 1."""

import math
import random

import palette
from project import ContentError

_TAU = 2 * math.pi

# Particles one unit in radius, heading along x.
PARTICLES = {
    "dot": "M-1 0A1 1 0 0 1 1 0A1 1 0 0 1-1 0Z",
    "spark": "M2.2 0L.8 .42L-2.6 0L.8-.42Z",
    "shard": "M1.6 0L0 .7L-1.2 0L0-.7Z",
    "twinkle": "M1.5 0Q.15 .15 0 1.5Q-.15 .15-1.5 0Q-.15-.15 0-1.5Q.15-.15 1.5 0Z",
    "plus": "M-.35-1h.7v.65h.65v.7h-.65v.65h-.7v-.65h-.65v-.7h.65Z",
    "chevron": "M0-.8L1 .2V.9L0-.1L-1 .9V.2Z",
}
_HEADING = {"spark", "shard"}


def _shades(layer, index):
    return [value for value, _ in palette.stops(layer.argument(index, "white"))]


def _chance(layer, *salt):
    return random.Random(repr((layer.number("seed", 1), layer.arguments, salt)))


def _particle(layer, x, y, radius, angle, colour):
    kind = layer.argument(0)
    if kind not in PARTICLES:
        raise ContentError(f"'{kind}' is not a particle ({', '.join(PARTICLES)})")
    turn = math.degrees(angle) if kind in _HEADING else 0
    placement = f"translate({x:.1f} {y:.1f}) rotate({turn:.0f}) scale({radius:.2f})"
    return f'<path d="{PARTICLES[kind]}" fill="{colour}" transform="{placement}"/>' if radius > 0.2 else ""


def burst(layer):
    """Particles that fly outwards and shrink, or with `inwards` gather at the centre."""
    chance, shades, count = _chance(layer), _shades(layer, 1), int(layer.number("n", 10))
    time = 1 - layer.time if "inwards" in layer.options else layer.time
    width, height = layer.extent()
    body = ""
    for index in range(count):
        angle = _TAU * (index + chance.uniform(-0.4, 0.4)) / count
        reach = chance.uniform(0.55, 1) * (0.12 + 0.88 * (1 - (1 - time) ** 2.4)) / 2
        radius = layer.number("r", "4%") * chance.uniform(0.6, 1.1) * min(1, time * 7 + 0.3) * (1 - time**2)
        x, y = math.cos(angle) * reach * width, math.sin(angle) * reach * height
        body += _particle(layer, x, y, radius, angle, shades[index % len(shades)])
    return body


def rise(layer):
    """Particles that drift upwards, swelling and dwindling, in a seamless loop."""
    chance, shades, count = _chance(layer), _shades(layer, 1), int(layer.number("n", 10))
    width, height = layer.extent()
    body = ""
    for index in range(count):
        age = (layer.time + index / count) % 1
        x = ((index * 0.618) % 1 - 0.5) * width
        y = (0.5 - chance.uniform(0, 0.4) - age * 0.6) * height
        radius = layer.number("r", "4%") * chance.uniform(0.6, 1.1) * math.sin(math.pi * age)
        body += _particle(layer, x, y, radius, -_TAU / 4, shades[index % len(shades)])
    return body


def puffs(layer):
    """A billowing cloud that swells and breaks up: the colours run from its rim to its core."""
    shades, count, time = _shades(layer, 0), int(layer.number("n", 9)), layer.time
    side, body = min(layer.extent()), ""
    for depth, colour in enumerate(shades):
        chance = _chance(layer)
        age = min(1, time * (1 + 0.3 * depth))
        swell = min(1, time * 5 + 0.2) * (1 - age**2.5) * (1 - 0.2 * depth)
        for index in range(count + 1):
            angle, distance = _TAU * (index + chance.uniform(-0.3, 0.3)) / count, chance.uniform(0.7, 1)
            reach = 0 if index == count else distance * side * 0.36 * (1 - (1 - time) ** 2.2) * (1 - 0.12 * depth)
            radius = side * swell * (0.27 * (1 - time) if index == count else chance.uniform(0.12, 0.18))
            x, y = math.cos(angle) * reach, math.sin(angle) * reach - depth * radius * 0.12
            body += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{radius:.1f}" fill="{colour}"/>'
    return body


def _jagged(chance, start, end, sway, joints=8):
    (x, y), dx, dy = start, end[0] - start[0], end[1] - start[1]
    length, points = math.hypot(dx, dy), [start]
    for joint in range(1, joints):
        along = (joint + chance.uniform(-0.3, 0.3)) / joints
        aside = chance.uniform(0.15, 1) * (-1) ** joint * sway / length
        points.append((x + dx * along - dy * aside, y + dy * along + dx * aside))
    return [*points, end]


def _lit(strands, colour, width):
    path = "".join("M" + "L".join(f"{x:.1f} {y:.1f}" for x, y in strand) for strand in strands)
    passes = ((colour, 3.6, 0.14), (colour, 2.3, 0.3), (colour, 1.3, 1), ("#fff", 0.55, 1))
    return "".join(
        f'<path d="{path}" fill="none" stroke="{paint}" stroke-width="{width * share:.1f}" stroke-opacity="{opacity}" '
        'stroke-linejoin="round" stroke-linecap="round"/>'
        for paint, share, opacity in passes
    )


def bolt(layer):
    """Forked lightning from the top of the box to its bottom, different in every frame."""
    chance, (width, height) = _chance(layer, layer.time), layer.extent()
    trunk = _jagged(chance, (0, -height / 2), (0, height / 2), width / 4)
    forks = [
        _jagged(chance, (x, y), (chance.choice((-1, 1)) * width * 0.45, y + height * 0.2), width / 12, 3)
        for x, y in chance.sample(trunk[1:6], 2)
    ]
    colour, thickness = _shades(layer, 0)[0], layer.number("width", 6)
    return _lit(forks, colour, thickness / 2) + _lit([trunk], colour, thickness)


def crackle(layer):
    """Short arcs of lightning that leap from the centre."""
    chance, count, reach = _chance(layer, layer.time), int(layer.number("n", 5)), min(layer.extent()) / 2
    strands = []
    for index in range(count):
        angle, length = _TAU * (index + chance.random()) / count, reach * chance.uniform(0.65, 1)
        strands.append(_jagged(chance, (0, 0), (math.cos(angle) * length, math.sin(angle) * length), reach / 7, 5))
    return _lit(strands, _shades(layer, 0)[0], layer.number("width", 3))


def whirl(layer):
    """Spiral arms from the `inner` radius out to the rim, turning by one arm in a loop."""
    count, shades, reach = int(layer.number("n", 4)), _shades(layer, 0), min(layer.extent()) / 2
    inner, body = layer.number("inner", 0.15, 1), ""
    steps = [step / 16 for step in range(17)]
    for index in range(count):
        for depth, colour in enumerate(shades):
            points = []
            for side, along in [(1, s) for s in steps] + [(-1, s) for s in reversed(steps)]:
                angle = _TAU * (index + layer.time) / count - along * 2.6
                half = layer.number("width", "7%") / 2 * math.sin(math.pi * along) / (1 + depth)
                radius = reach * (inner + (1 - inner) * along) + side * half
                points.append(f"{math.cos(angle) * radius:.1f} {math.sin(angle) * radius:.1f}")
            body += f'<path d="M{"L".join(points)}Z" fill="{colour}"/>'
    return body


def comet(layer):
    """A ball heading along x, trailing flames in a seamless loop: the colours run from its rim to its core."""
    (width, height), shades, count = layer.extent(), _shades(layer, 0), 18
    head, body = width / 2 - height / 2, ""
    for depth, colour in enumerate(shades):
        chance, share = _chance(layer), 1 - depth / (len(shades) + 0.4)
        body += f'<circle cx="{head + depth * height / 24:.1f}" r="{height / 2 * share:.1f}" fill="{colour}"/>'
        for index in range(count):
            age = (2 * layer.time + index / count) % 1
            x, y = head - age * (width - height / 2) * share, chance.uniform(-0.36, 0.36) * height * age * share
            radius = height / 2 * share * (1 - age) ** 1.2
            body += f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{radius * (1 + age):.1f}" ry="{radius:.1f}" '
            body += f'fill="{colour}"/>'
    return body


LAYERS = {draw.__name__: draw for draw in (burst, rise, puffs, bolt, crackle, whirl, comet)}
