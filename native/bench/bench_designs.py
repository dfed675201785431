#!/usr/bin/env python3
"""Writes design files for import_stall.py --file: designs inside every bound of the import whose
work is in what they hold, not in how many values (large pictures in small boxes, long texts, wide
selections, dashed outlines, wave texts, deep values). Each file's shapes are named s0, s1, ... as the
bench's own cases are, so that its steps find them.

Run: native/bench/bench_designs.py OUT-FOLDER [NAME ...]   (no names: all of them; --list lists them)
     a NAME may also be picture-[FORMAT-]SIDE[-alpha][-photo][-tinted] or pictures-COUNTx[FORMAT-]SIDE...:
     pictures of SIDE² pixels in 40 px boxes, tinted red with -tinted; without FORMAT white one-bit PNGs,
     with it (png, jpeg, webp, webp-lossless, gif, bmp, ico, avif) ImageMagick's, flat or a photo, with
     an alpha channel or none, each of a design different from the others (e2e_support.pictures.picture)
"""
import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from e2e_support.pictures import FORMATS, inked_png, picture as format_picture, picture_data_url, png_data_url, white_png  # noqa: E402

WORDS = ("label print design barcode value width height margin ribbon thermal paper roll sheet code "
         "shipping address parcel batch lot expiry weight price item order stock").split()


def words(length):
    out, i = [], 0
    while sum(len(w) + 1 for w in out) < length:
        out.append(WORDS[i % len(WORDS)])
        i += 7
    return " ".join(out)[:length]


def base(i, kind, **fields):
    return {"id": f"s{i}", "name": f"{kind} {i}", "type": kind, "x": 60 + (i % 40) * 14, "y": 40 + (i // 40) * 8,
            "width": 30, "height": 20, "rotation": 0, "opacity": 1, "visible": True, "locked": False, **fields}


def picture(side, count=1, tint=True, fmt=None, photo=False, alpha=False):
    sources = [png_data_url(white_png(side))] * count if fmt is None else \
        [picture_data_url(made_picture(fmt, side, photo, alpha, i), fmt) for i in range(count)]
    return [base(i, "image", width=40, height=40, src=src, originalWidth=side, originalHeight=side,
                 stroke="#ff0000" if tint else "#000000", fill="transparent", strokeWidth=0) for i, src in enumerate(sources)]


def made_picture(fmt, side, photo, alpha, shift):
    """The bytes of a picture ImageMagick makes, the `shift`-th of its kind."""
    with tempfile.TemporaryDirectory() as folder:
        path = format_picture(os.path.join(folder, "picture"), fmt, side, side, textured=photo, alpha=alpha,
                              shift=shift * 97)
        with open(path, "rb") as f:
            return f.read()


def text(length, wrap, width, height, one_word=False, **fields):
    value = "w" * length if one_word else words(length)
    return [base(0, "text", x=width / 2 + 10, y=height / 2 + 10, width=width, height=height, text=value, wrap=wrap,
                 fontSize=12, fontFamily="Arial", fill="#000000", stroke="#ffffff", strokeWidth=0, **fields)]


KINDS = [
    ("rectangle", {"fill": "#cccccc", "stroke": "#000000", "strokeWidth": 1}),
    ("circle", {"fill": "#cccccc", "stroke": "#000000", "strokeWidth": 1}),
    ("line", {"stroke": "#000000", "strokeWidth": 2, "points": [0, 0, 30, 0]}),
    ("polygon", {"fill": "#cccccc", "stroke": "#000000", "strokeWidth": 1, "sides": 6}),
    ("geometry", {"fill": "#cccccc", "stroke": "#000000", "strokeWidth": 1, "points": [0, 0, 30, 0, 15, 20]}),
    ("text", {"text": "Lot 42", "fontSize": 10, "fontFamily": "Arial", "fill": "#000000", "stroke": "#ffffff"}),
    ("path-text", {"text": "around", "fontSize": 8, "fontFamily": "Arial", "fill": "#000000", "pathStyle": "circle"}),
    ("barcode", {"text": "12345", "format": "CODE128", "fill": "#ffffff", "stroke": "#000000"}),
    ("qrcode", {"text": "https://example.com", "fill": "#ffffff", "stroke": "#000000"}),
    ("image", {"src": png_data_url(white_png(16)),
               "originalWidth": 16, "originalHeight": 16, "stroke": "#000000"}),
]


def mixed(count):
    return [base(i, KINDS[i % len(KINDS)][0], **KINDS[i % len(KINDS)][1]) for i in range(count)]


def dashed(count, dash, size=4000, at=lambda i: (100, 100), stroke_width=1):
    return [base(i, "rectangle", x=at(i)[0], y=at(i)[1], width=size, height=size, fill="transparent",
                 stroke="#000000", strokeWidth=stroke_width, hasStrokeDash=True, strokeDash=[dash])
            for i in range(count)]


# Outlines that run through the 100 x 150 mm label (378 x 567 px), where their dashes are drawn, not
# beside it: squares as large as the label's width, and the largest squares with their top-left
# corners on it.
def inside(i):
    return 189, 189 + (i % 50) * 4


def across(i):
    return 2000 + (i % 40) * 8, 2000 + (i // 40) * 8


def dashed_texts(count, length, font_size):
    """Texts wrapped over the whole 100 x 150 mm label, their glyphs outlined 1 px wide, dashed at 1 px."""
    return [base(i, "text", x=189, y=283, width=370, height=560, text=words(length), wrap="word", fontSize=font_size,
                 fontFamily="Arial", fill="#000000", stroke="#000000", strokeWidth=1, hasStrokeDash=True,
                 strokeDash=[1, 1]) for i in range(count)]


def waves(count, width):
    return [base(i, "path-text", width=width, height=60, text="wave text " * 4, fontSize=12, fontFamily="Arial",
                 fill="#000000", pathStyle="wave", pathStyleWaveCycles=15) for i in range(count)]


def boxes(side):
    """One shape of each kind in a box `side` px a side, each centred on the label's top-left corner, so that
    the label shows a corner of each; the image's bitmap is a real one."""
    return [dict(base(i, kind, **fields), x=0, y=0, width=side, height=side) for i, (kind, fields) in enumerate(KINDS)]


def ordinary_pictures():
    """Pictures as the image processing dialog makes them for a 100 x 150 mm label (5 x its shorter side
    across, in a box of 0.9 of that side), tinted and not, cropped, flipped, turned, and made smaller than
    they were made for: what prints and exports of a design that was fast already draw."""
    made, wide, small = inked_png(1889, 944), inked_png(566, 283), inked_png(300, 300)
    looks = [
        dict(src=made, at=(189, 95), w=340, h=170, stroke="#000000"),
        dict(src=made, at=(189, 275), w=340, h=170, stroke="#ff0000"),
        dict(src=wide, at=(70, 420), w=100, h=50, stroke="#0a84ff", hasCrop=True, cropLeft=50, cropTop=20,
             cropRight=400, cropBottom=250, horizontalFlip=True),
        dict(src=wide, at=(200, 420), w=100, h=50, stroke="#00aa00", rotation=30, verticalFlip=True),
        # Half the size it was made for: its tint's cache is now kept at 600 dpi, not at the bitmap's 11 per px.
        dict(src=wide, at=(320, 420), w=50, h=25, stroke="#ff0000"),
        dict(src=small, at=(189, 510), w=60, h=60, stroke="#000000", fill="#ffff00"),
    ]
    sizes = {id(made): (1889, 944), id(wide): (566, 283), id(small): (300, 300)}
    shapes = []
    for i, look in enumerate(looks):
        src, (x, y), w, h = look.pop("src"), look.pop("at"), look.pop("w"), look.pop("h")
        width, height = sizes[id(src)]
        fields = {"fill": "transparent", "strokeWidth": 0, "cropLeft": 0, "cropTop": 0, "cropRight": width,
                  "cropBottom": height, **look}
        shapes.append(base(i, "image", x=x, y=y, width=w, height=h, src=png_data_url(src), originalWidth=width,
                           originalHeight=height, **fields))
    return shapes


def codes():
    """Codes as labels hold them, on a 60 x 40 mm label: barcodes of several symbologies, turned and not,
    some partly off the label, a QR code, a dashed outline and a wave path text."""
    def barcode(i, **fields):
        return base(i, "barcode", **{"x": 60, "y": 40, "width": 80, "height": 40, "text": "123456789",
                                     "format": "CODE128", "fill": "transparent", "stroke": "#000000", **fields})
    return [
        barcode(0),
        barcode(1, x=150, format="EAN13", text="1234567890128", width=110, height=50),
        barcode(2, y=100, rotation=90, width=90, fill="#ffffff"),
        barcode(3, x=200, y=110, rotation=270, text="ABC-123", format="CODE39", width=100, height=45, bold=True),
        barcode(4, x=10, y=120, width=120, rotation=180),
        barcode(5, x=220, y=5, width=150, height=60, fill="#eeeeee", fontSize=14, textAlign="left"),
        barcode(6, x=5, y=60, rotation=90, width=120),
        barcode(7, x=120, y=150, rotation=270, width=100, text="98765"),
        base(8, "qrcode", x=120, y=80, width=40, height=40, text="hello", level="M", fill="transparent",
             stroke="#000000"),
        base(9, "rectangle", x=113, y=70, width=200, height=100, fill="transparent", stroke="#000000",
             strokeWidth=2, hasStrokeDash=True, strokeDash=[5, 5]),
        base(10, "path-text", x=120, y=130, width=200, height=40, text="wave text along", fontSize=12,
             fontFamily="Arial", fill="#000000", stroke="#ffffff", strokeWidth=0, pathStyle="wave",
             pathStyleWaveCycles=2),
    ]


def deep_note(depth):
    shape = base(0, "rectangle", fill="#ff0000")
    shape["note"] = "@@deep@@"
    return [shape], "[" * depth + "]" * depth


DESIGNS = {
    # Any side, count and format: picture-[FORMAT-]SIDE, pictures-COUNTx[FORMAT-]SIDE (see design()).
    "picture-10000-tinted": lambda: picture(10000),
    "picture-10000": lambda: picture(10000, tint=False),
    "picture-16000-tinted": lambda: picture(16000),
    "pictures-20x4724-tinted": lambda: picture(4724, count=20),
    "words-1000": lambda: text(1000, "word", 100, 20),
    "words-10000": lambda: text(10000, "word", 100, 20),
    "word-10000-char": lambda: text(10000, "char", 20, 20, one_word=True),
    "words-10000-tall": lambda: text(10000, "word", 300, 4000),
    # Spaced letters are drawn one by one, each measured anew.
    "words-10000-spaced": lambda: text(10000, "word", 100, 20, letterSpacing=2),
    "mixed-2000": lambda: mixed(2000),
    "dashed-2000": lambda: dashed(2000, 1),
    "undashed-2000": lambda: [dict(s, hasStrokeDash=False) for s in dashed(2000, 1)],
    "dashed-2000-inside": lambda: dashed(2000, 1, size=370, at=inside),
    "undashed-2000-inside": lambda: [dict(s, hasStrokeDash=False) for s in dashed(2000, 1, size=370, at=inside)],
    "dashed-2000-inside-wide": lambda: dashed(2000, 1, size=370, at=inside, stroke_width=20),
    "dashed-2000-across": lambda: dashed(2000, 1, at=across),
    # As many of them as the outlines' bound lets in, 1 and 20 px wide.
    "dashed-inside-at-bound": lambda: dashed(1355, 1, size=370, at=inside),
    "dashed-inside-wide-at-bound": lambda: dashed(248, 1, size=370, at=inside, stroke_width=20),
    "waves-15x4000": lambda: waves(15, 4000),
    "dashed-texts-5x10000": lambda: dashed_texts(5, 10000, 6),
    "deep-note-29000": lambda: deep_note(29000),
    **{f"boxes-{side:.0e}".replace("+0", ""): (lambda side=side: boxes(side)) for side in (4e3, 1e5, 1e7, 1e9)},
    "ordinary-pictures": ordinary_pictures,
    "codes": codes,
    "barcodes-20x4000": lambda: [base(i, "barcode", x=10 + i, y=10 + i, width=4000, height=4000, text=f"T{i}",
                                      format="CODE128", fill="transparent", stroke="#000000") for i in range(20)],
}


LABELS = {"codes": (60, 40), "barcodes-20x4000": (60, 60)}


def design(name):
    """The shapes of a listed design, or of pictures named by their count and side."""
    if name in DESIGNS:
        return DESIGNS[name]()
    formats = "|".join(sorted(FORMATS, key=len, reverse=True))
    sized = re.fullmatch(rf"(?:picture-|pictures-(\d+)x)(?:({formats})-)?(\d+)(-alpha)?(-photo)?(-tinted)?", name)
    if not sized:
        sys.exit(f"no design {name!r}: bench_designs.py --list")
    count, fmt, side, alpha, photo, tinted = sized.groups()
    return picture(int(side), count=int(count or 1), tint=bool(tinted), fmt=fmt, photo=bool(photo), alpha=bool(alpha))


def design_file(shapes, label_mm=(100, 150)):
    deep = None
    if isinstance(shapes, tuple):
        shapes, deep = shapes
    children = [{"className": "Image" if s["type"] in ("image", "barcode", "qrcode") else "Rect", "attrs": s}
                for s in shapes]
    w, h = (mm * 3.779528 for mm in label_mm)
    text = json.dumps({"className": "Stage", "attrs": {"width": w, "height": h},
                       "children": [{"className": "Layer", "attrs": {}, "children": children}],
                       "labelProperties": {"designKey": "", "name": "bench", "templateId": 0,
                                           "labelWidth": label_mm[0], "labelHeight": label_mm[1],
                                           "labelType": "rectangle"}})
    return text.replace('"@@deep@@"', deep) if deep else text


def main():
    if len(sys.argv) < 2 or sys.argv[1] == "--list":
        print("\n".join(DESIGNS))
        return
    out, names = sys.argv[1], sys.argv[2:] or list(DESIGNS)
    os.makedirs(out, exist_ok=True)
    for name in names:
        path = os.path.join(out, f"{name}.json")
        with open(path, "w", encoding="utf-8") as f:
            f.write(design_file(design(name), LABELS.get(name, (100, 150))))
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
