"""Pictures as the cases and benchmarks need them: one-bit grey PNGs written byte by byte, white ones whose
few kilobytes declare any size (a 10000² one is 17 KB) and ones of a pattern of ink whose pixels show
whether a drawing of them changed; pictures of every format the editor reads, flat or as a photo, made
by ImageMagick; SVGs of nested <use> copies."""

import base64
import os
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
    return picture_data_url(png, "png")


def picture_data_url(data, fmt):
    """The data URL of a picture's bytes in `fmt` (a key of FORMATS)."""
    return f"data:{MEDIA_TYPES[fmt]};base64," + base64.b64encode(data).decode()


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


# The formats the benches make pictures in: ImageMagick's name of each and how it writes it. Photos in a
# lossless format are dithered to black and white, and a BMP has one bit a pixel: in colour one of 6,000²
# would not fit a design file. An icon is a PNG in an icon's directory (convert writes icons of at most
# 256 px a side), and an AVIF has no alpha channel (convert drops it).
FORMATS = {
    "png": ("png", []), "jpeg": ("jpg", ["-quality", "85"]), "webp": ("webp", ["-quality", "80"]),
    "webp-lossless": ("webp", ["-define", "webp:lossless=true"]), "gif": ("gif", []), "bmp": ("bmp", ["-type", "Bilevel"]),
    "ico": ("png", []), "avif": ("avif", ["-quality", "60"]),
}
LOSSY = ("jpeg", "webp", "avif")
MEDIA_TYPES = {"png": "image/png", "jpeg": "image/jpeg", "webp": "image/webp", "webp-lossless": "image/webp",
               "gif": "image/gif", "bmp": "image/bmp", "ico": "image/x-icon", "avif": "image/avif"}


def icon_of(png):
    """An icon of one image, a PNG: its directory gives the PNG's size, 0 for a side of 256 or more, as icons
    do (the web view decodes only an image of the size its directory gives: one past 256 not at all)."""
    width, height = struct.unpack(">II", png[16:24])
    listed = [side if side < 256 else 0 for side in (width, height)]
    return struct.pack("<HHHBBBBHHII", 0, 1, 1, *listed, 0, 0, 1, 32, len(png), 22) + png


def picture(path, fmt, width, height, textured=False, alpha=False, shift=0):
    """A picture of width x height pixels in `fmt` (a key of FORMATS) written to `path` by ImageMagick's
    convert: white with a black square in the middle, or with `textured` a colour gradient with noise,
    whose decoding costs what a camera's photo does; with `alpha` its background fades from opaque to
    transparent. `shift` moves the square or the noise, so that pictures of one size differ."""
    extension, options = FORMATS[fmt]
    side = min(width, height) // 5
    cx, cy = width // 2 + shift % (width // 4), height // 2
    square = f"rectangle {cx - side},{cy - side} {cx + side},{cy + side}"
    ground = ["-size", f"{width}x{height}", "gradient:#f0e0c0-#4060a0", "-seed", str(shift + 1), "+noise", "Gaussian"] \
        if textured else ["-size", f"{width}x{height}", "xc:white"]
    fade = ["(", "-size", f"{width}x{height}", "gradient:white-black", ")", "-alpha", "off", "-compose", "CopyOpacity",
            "-composite"] if alpha else []
    look = ["-type", "TrueColor"] if fmt in LOSSY else ["-colorspace", "Gray", "-ordered-dither", "o8x8"] if textured else []
    out = path if fmt != "ico" else path + ".png"
    subprocess.run(["convert", *ground, "-fill", "black", "-draw", square, *look, *fade, *options,
                    f"{extension}:{out}"], check=True)
    if fmt == "ico":
        with open(out, "rb") as f:
            png = f.read()
        os.remove(out)
        with open(path, "wb") as f:
            f.write(icon_of(png))
    return path


def use_copies_svg(levels=8, fan=10):
    """An SVG of 200 x 200 px holding `levels` groups of `fan` <use> copies of the group before, the first
    a small rectangle: fan^levels rectangles (10^8 in 2 KB), which WebKit builds one by one to draw it."""
    level = lambda l: f'<g id="l{l}">' + "".join(f'<use href="#l{l - 1}" x="{i}"/>' for i in range(fan)) + "</g>"
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"><defs><g id="l0"><rect width="2" height="2"/></g>'
            + "".join(level(l) for l in range(1, levels + 1)) + f'</defs><use href="#l{levels}"/></svg>')


def jpeg_photo(path, width, height, textured=False):
    """A colour JPEG of width x height pixels, as a camera's photo is (picture()): a few hundred kilobytes
    at 48 megapixels, or textured, 15 MB."""
    return picture(path, "jpeg", width, height, textured=textured)
