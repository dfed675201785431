"""One-bit grey PNGs written byte by byte, as the cases and benchmarks need them: white ones whose few
kilobytes declare any size (a 10000² one is 17 KB), and ones of a pattern of ink whose pixels show
whether a drawing of them changed; camera photos made by ImageMagick; SVGs of nested <use> copies."""

import base64
import subprocess
import struct
import zlib


def one_bit_png(width, height, row=None):
    """A 1-bit grey PNG of width x height pixels: white, or each row y as row(y) packs it (8 pixels a
    byte, a set bit white)."""
    packed = (width + 7) // 8
    rows = b"".join(b"\x00" + (row(y) if row else b"\xff" * packed) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def png_data_url(png):
    return "data:image/png;base64," + base64.b64encode(png).decode()


def white_png(side):
    """A white PNG of side x side pixels: a few kilobytes that decode to side² pixels."""
    return one_bit_png(side, side)


def inked_png(width, height):
    """A PNG of ink as the image processing dialog makes it: diagonal bands of ink 12 px wide, and every
    seventh row of lone pixels, whose edges show any change in how the picture is drawn."""
    packed = (width + 7) // 8

    def row(y):
        if y % 7 == 0:
            return b"\xaa" * packed
        return bytes(0x00 if (b * 8 + y) // 12 % 2 else 0xff for b in range(packed))
    return one_bit_png(width, height, row)


def jpeg_photo(path, width, height, textured=False):
    """A colour JPEG of width x height pixels, as a camera's photo is, written to `path` by ImageMagick's
    convert: white with a black square in the middle (a few hundred kilobytes at 48 megapixels), or with
    `textured` over a colour gradient and noise, whose decoding costs what a real photo's does."""
    side = min(width, height) // 5
    square = f"rectangle {width // 2 - side},{height // 2 - side} {width // 2 + side},{height // 2 + side}"
    ground = ["-size", f"{width}x{height}", "gradient:#f0e0c0-#4060a0", "+noise", "Gaussian"] \
        if textured else ["-size", f"{width}x{height}", "xc:white"]
    subprocess.run(["convert", *ground, "-fill", "black", "-draw", square, "-type", "TrueColor", "-quality", "85",
                    path], check=True)
    return path


def use_copies_svg(levels=8, fan=10):
    """An SVG of 200 x 200 px holding `levels` groups of `fan` <use> copies of the group before, the first
    a small rectangle: fan^levels rectangles (10^8 in 2 KB), which WebKit builds one by one to draw it."""
    level = lambda l: f'<g id="l{l}">' + "".join(f'<use href="#l{l - 1}" x="{i}"/>' for i in range(fan)) + "</g>"
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><defs><g id="l0"><rect width="2" height="2"/></g>'
            + "".join(level(l) for l in range(1, levels + 1)) + f'</defs><use href="#l{levels}"/></svg>')
