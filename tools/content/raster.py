"""Pixels: rendering SVG, and reading, joining and writing straight-alpha RGBA pictures."""

import ctypes
import os
import struct
import zlib

from project import ContentError, run

PIXEL = 4
_PNG_IMAGE_VERSION = 1
_PNG_FORMAT_RGBA = 3


class _PngImage(ctypes.Structure):
    """libpng's png_image. Undoing PNG's row filters in Python would take most of the build's time."""

    _fields_ = [
        ("opaque", ctypes.c_void_p),
        *((name, ctypes.c_uint32) for name in ("version", "width", "height", "format", "flags", "colours", "status")),
        ("message", ctypes.c_char * 64),
    ]


def render_svg(svg, packages):
    environment = dict(os.environ, FONTCONFIG_FILE=str(packages.font_config), RAYON_NUM_THREADS="1")
    return run(["rsvg-convert", "--unlimited"], svg.encode(), env=environment)


class Bitmap:
    """Rows of RGBA bytes, top row first."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * PIXEL)

    @classmethod
    def from_png(cls, data):
        library = ctypes.CDLL("libpng16.so.16")
        image = _PngImage(version=_PNG_IMAGE_VERSION)
        if library.png_image_begin_read_from_memory(ctypes.byref(image), data, ctypes.c_size_t(len(data))):
            image.format = _PNG_FORMAT_RGBA
            bitmap = cls(image.width, image.height)
            buffer = (ctypes.c_char * len(bitmap.pixels)).from_buffer(bitmap.pixels)
            if library.png_image_finish_read(ctypes.byref(image), None, buffer, 0, None):
                return bitmap
        raise ContentError(f"unreadable PNG: {image.message.decode()}")

    def row(self, y):
        return self.pixels[y * self.width * PIXEL : (y + 1) * self.width * PIXEL]

    def paste(self, other, x, y, extrude=0):
        """Copies another bitmap in, repeating its edge pixels `extrude` times outwards."""
        for line in range(-extrude, other.height + extrude):
            row = other.row(min(max(line, 0), other.height - 1))
            row = row[:PIXEL] * extrude + row + row[-PIXEL:] * extrude
            start = ((y + line) * self.width + x - extrude) * PIXEL
            self.pixels[start : start + len(row)] = row

    def to_png(self):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        rows = zlib.compress(b"".join(b"\0" + self.row(y) for y in range(self.height)), 2)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", rows) + chunk(b"IEND", b"")
