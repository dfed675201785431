#!/usr/bin/env python3
"""Writes design files for import_stall.py --file: designs inside every bound of the import whose
work is in what they hold, not in how many values (large pictures in small boxes, long texts, wide
selections, dashed outlines, wave texts, deep values). Each file's shapes are named s0, s1, ... as the
bench's own cases are, so that its steps find them.

Run: native/bench/bench_designs.py OUT-FOLDER [NAME ...]   (no names: all of them; --list lists them)
"""
import base64
import json
import os
import struct
import sys
import zlib

WORDS = ("label print design barcode value width height margin ribbon thermal paper roll sheet code "
         "shipping address parcel batch lot expiry weight price item order stock").split()


def png_1bit_white(side):
    """A 1-bit grey PNG of side x side white pixels: a few kilobytes that decode to side² pixels."""
    row = b"\x00" + b"\xff" * ((side + 7) // 8)
    raw = zlib.compress(row * side, 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


def words(length):
    out, i = [], 0
    while sum(len(w) + 1 for w in out) < length:
        out.append(WORDS[i % len(WORDS)])
        i += 7
    return " ".join(out)[:length]


def base(i, kind, **fields):
    return {"id": f"s{i}", "name": f"{kind} {i}", "type": kind, "x": 60 + (i % 40) * 14, "y": 40 + (i // 40) * 8,
            "width": 30, "height": 20, "rotation": 0, "opacity": 1, "visible": True, "locked": False, **fields}


def picture(side, count=1, tint=True):
    src = "data:image/png;base64," + base64.b64encode(png_1bit_white(side)).decode()
    return [base(i, "image", width=40, height=40, src=src, originalWidth=side, originalHeight=side,
                 stroke="#ff0000" if tint else "#000000", fill="transparent", strokeWidth=0) for i in range(count)]


def text(length, wrap, width, height, one_word=False):
    value = "w" * length if one_word else words(length)
    return [base(0, "text", x=width / 2 + 10, y=height / 2 + 10, width=width, height=height, text=value, wrap=wrap,
                 fontSize=12, fontFamily="Arial", fill="#000000", stroke="#ffffff", strokeWidth=0)]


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
    ("image", {"src": "data:image/png;base64," + base64.b64encode(png_1bit_white(16)).decode(),
               "originalWidth": 16, "originalHeight": 16, "stroke": "#000000"}),
]


def mixed(count):
    return [base(i, KINDS[i % len(KINDS)][0], **KINDS[i % len(KINDS)][1]) for i in range(count)]


def dashed(count, dash):
    return [base(i, "rectangle", x=100, y=100, width=4000, height=4000, fill="transparent", stroke="#000000",
                 strokeWidth=1, hasStrokeDash=True, strokeDash=[dash]) for i in range(count)]


def waves(count, width):
    return [base(i, "path-text", width=width, height=60, text="wave text " * 4, fontSize=12, fontFamily="Arial",
                 fill="#000000", pathStyle="wave", pathStyleWaveCycles=15) for i in range(count)]


def boxes(side):
    """One shape of each kind in a box `side` px a side, each centred on the label's top-left corner, so that
    the label shows a corner of each; the image's bitmap is a real one."""
    return [dict(base(i, kind, **fields), x=0, y=0, width=side, height=side) for i, (kind, fields) in enumerate(KINDS)]


def deep_note(depth):
    shape = base(0, "rectangle", fill="#ff0000")
    shape["note"] = "@@deep@@"
    return [shape], "[" * depth + "]" * depth


DESIGNS = {
    "picture-10000-tinted": lambda: picture(10000),
    "picture-10000": lambda: picture(10000, tint=False),
    "picture-16000-tinted": lambda: picture(16000),
    "pictures-20x4724-tinted": lambda: picture(4724, count=20),
    "words-1000": lambda: text(1000, "word", 100, 20),
    "words-10000": lambda: text(10000, "word", 100, 20),
    "word-10000-char": lambda: text(10000, "char", 20, 20, one_word=True),
    "words-10000-tall": lambda: text(10000, "word", 300, 4000),
    "mixed-2000": lambda: mixed(2000),
    "dashed-2000": lambda: dashed(2000, 1),
    "undashed-2000": lambda: [dict(s, hasStrokeDash=False) for s in dashed(2000, 1)],
    "waves-15x4000": lambda: waves(15, 4000),
    "deep-note-29000": lambda: deep_note(29000),
    **{f"boxes-{side:.0e}".replace("+0", ""): (lambda side=side: boxes(side)) for side in (4e3, 1e5, 1e7, 1e9)},
}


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
            f.write(design_file(DESIGNS[name]()))
        print(f"{path}: {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
