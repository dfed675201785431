"""End-to-end cases of main's canvas in the real window (run under Xvfb): the white label centred
in the workspace as the stage has it, every kind of shape drawn, prints of the sidebar's barcodes
and QR code read back with zbarimg at 203, 300 and 600 dpi, transforms of several turned shapes
by the X pointer, undone, texts drawn as Konva lays them out, a long text clicked and typed into,
and a drag, a turn and a resize of 2,000 selected shapes, each one undo step.

    test_canvas.py --program PATH CASE
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal, wait_until  # noqa: E402
from e2e_support.codes import read_codes  # noqa: E402
from e2e_support.editor import (CANVAS_HEIGHT_OFFSET, CANVAS_LEFT, CANVAS_TOP, TEXT_LOOK, load_design,  # noqa: E402
                                start_editor)
from e2e_support.page import settle  # noqa: E402
from e2e_support.program import main_window, start_main  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screen_rgb, screenshot  # noqa: E402
from e2e_support.xinput import click_at, drag, press_chord  # noqa: E402

WHITE = (255, 255, 255)
# The page script that draws a corpus of texts laid out by the text node and by Konva.Text, shared
# with the browser test in chromium.
TEXT_LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "frontend", "tests",
                            "browser", "textLayouts.js")


def label_on_screen(window, canvas):
    """Where the label's white is in main's screenshot, or why it is not there (yet)."""
    px = screen_rgb(window["x"], window["y"], window["width"], window["height"])
    left, top, width, height = canvas
    cx, cy = left + width // 2, top + height // 2
    # The rows and columns through the centre, a little off it: grid lines run through whole millimetres.
    row = [px[cy + 3][x] for x in range(left, left + width)]
    column = [px[y][cx + 3] for y in range(top, top + height)]
    def run_through_middle(line):
        """First and last white of the run through the line's middle, across grid lines (a few px);
        other white, such as the bottom bar's, lies beyond a wider gap."""
        whites = [i for i, c in enumerate(line) if c == WHITE]
        mid = len(line) // 2
        start = next((k for k, i in enumerate(whites) if abs(i - mid) <= 4), None)
        if start is None:
            return []
        lo = hi = start
        while lo > 0 and whites[lo] - whites[lo - 1] <= 4:
            lo -= 1
        while hi < len(whites) - 1 and whites[hi + 1] - whites[hi] <= 4:
            hi += 1
        return [whites[lo], whites[hi]]
    whites_x = run_through_middle(row)
    whites_y = run_through_middle(column)
    if not whites_x or not whites_y:
        return None, f"no white through the centre (centre pixel {px[cy][cx]})"
    gaps = {"left": whites_x[0], "right": width - 1 - whites_x[-1],
            "top": whites_y[0], "bottom": height - 1 - whites_y[-1]}
    return (whites_x[-1] - whites_x[0] + 1, whites_y[-1] - whites_y[0] + 1, gaps, px), None


def read_stage(d):
    return d.wait_for(
        "const s = window.Konva && Konva.stages && Konva.stages[0];"
        "const c = document.querySelector('.workspace-area canvas');"
        "return s && c && {stages: Konva.stages.length, x: s.x(), y: s.y(), zoom: s.scaleX(),"
        "  width: s.width(), height: s.height(), page: [innerWidth, innerHeight, devicePixelRatio],"
        "  labelPx: [labelWidth * pixelsPerMm, labelHeight * pixelsPerMm]}", 20)


def case_canvas_in_main(run):
    """After the hand-over main shows the Konva stage with the white label centred in the workspace area."""
    d = start_main(run)
    stage = read_stage(d)
    page_w, page_h, ratio = stage["page"]
    equal(ratio, 1, "device pixel ratio")
    canvas = (CANVAS_LEFT, CANVAS_TOP, page_w - CANVAS_LEFT, page_h - CANVAS_HEIGHT_OFFSET)

    window = main_window()
    # Without a window frame, the window is the page.
    equal([window["width"], window["height"]], [page_w, page_h], "main's size")

    # The stage takes the area's size a render before it fits the label to it, and the frame reaches
    # the screen a little after the page has drawn it: read both until they agree.
    # The first frames after the hand-over can take several seconds on a loaded machine.
    deadline = time.monotonic() + 30
    while True:
        stage = read_stage(d)
        found, why = label_on_screen(window, canvas)
        if found:
            label_w, label_h, gaps, px = found
            want_w, want_h = (n * stage["zoom"] for n in stage["labelPx"])
            # The outline, border and ruler baselines lie over the label's edges, a pixel or two each.
            sized = want_w - 8 <= label_w <= want_w + 1 and want_h - 8 <= label_h <= want_h + 1
            centred = abs(gaps["left"] - gaps["right"]) <= 2 and abs(gaps["top"] - gaps["bottom"]) <= 2
            if sized and centred and [stage["width"], stage["height"]] == list(canvas[2:]):
                break
            why = (f"the label is {label_w}x{label_h} px on screen with gaps {gaps}, {want_w:.1f}x{want_h:.1f} "
                   f"at zoom {stage['zoom']}, stage {stage['width']}x{stage['height']} in {canvas[2:]}")
        check(time.monotonic() < deadline, f"the label is not on screen as the stage has it: {why}")
        time.sleep(0.2)
    print(f"label {label_w}x{label_h} px on screen, gaps {gaps}, zoom {stage['zoom']}")
    screenshot(run.box, "canvas-in-main", area=window)
    left, top, width, height = canvas
    # Inside the label white, around it the canvas's own grey.
    for x, y in ((left + gaps["left"] + label_w // 4 + 3, top + gaps["top"] + label_h // 4 + 3),
                 (left + width - gaps["right"] - label_w // 4 - 3, top + height - gaps["bottom"] - label_h // 4 - 3)):
        equal(px[y][x], WHITE, f"the label at {x},{y}")
    for x, y in ((left + 10, top + 10), (left + width - 10, top + height - 10),
                 (left + gaps["left"] // 2, top + height // 2)):
        check(px[y][x] != WHITE, f"the canvas around the label at {x},{y} is {px[y][x]}")


# A design holding every kind of shape, for the look of main's canvas (saved as a screenshot), and
# the sidebar's codes on a 60 × 30 mm label for the prints.
EVERY_KIND = [
    {"type": "text", "id": "t", "x": 45, "y": 12, "width": 80, "height": 16, "text": "Hello Tiklon", **TEXT_LOOK},
    {"type": "path-text", "id": "p", "x": 30, "y": 78, "width": 56, "height": 56, "text": "ROUND TEXT ON A CIRCLE",
     **TEXT_LOOK, "fontSize": 8},
    {"type": "path-text", "id": "w", "x": 115, "y": 100, "width": 110, "height": 24, "text": "wavy text along",
     "pathStyle": "wave", "pathStyleWaveCycles": 2, **TEXT_LOOK, "fontSize": 7},
    {"type": "barcode", "id": "b", "x": 130, "y": 24, "width": 80, "height": 40, "format": "CODE128",
     "text": "123456789", "fontSize": 9},
    {"type": "barcode", "id": "e", "x": 130, "y": 70, "width": 80, "height": 40, "format": "EAN13",
     "text": "1234567890128", "fontSize": 9},
    {"type": "barcode", "id": "bad", "x": 205, "y": 72, "width": 30, "height": 20, "format": "EAN13",
     "text": "1234567890123", "fontSize": 6, "stroke": "#7c3aed"},
    {"type": "qrcode", "id": "q", "x": 200, "y": 28, "width": 45, "height": 45, "text": "https://tiklon.app"},
]
LABEL_CENTRE = {"x": 113.38584, "y": 56.69292}
SIDEBAR_CODES = [
    ({"type": "barcode", "format": "CODE128", "text": "123456789", "width": 80, "height": 40, "fontSize": 9},
     "CODE-128:123456789"),
    ({"type": "barcode", "format": "EAN13", "text": "1234567890128", "width": 80, "height": 40, "fontSize": 9},
     "EAN-13:1234567890128"),
    ({"type": "qrcode", "text": "https://tiklon.app", "width": 55, "height": 55}, "QR-Code:https://tiklon.app"),
]
# The print image at a resolution, cut into dark and light dots at grey 128 as the printer languages do.
THRESHOLDED_PRINT = """
const done = arguments[arguments.length - 1];
const image = new Image();
image.onload = () => {
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
  const d = pixels.data;
  for (let i = 0; i < d.length; i += 4) {
    const dark = (2126 * d[i] + 7152 * d[i + 1] + 722 * d[i + 2]) / 10000 < 128;
    d[i] = d[i + 1] = d[i + 2] = dark ? 0 : 255;
    d[i + 3] = 255;
  }
  context.putImageData(pixels, 0, 0);
  done(canvas.toDataURL('image/png'));
};
image.src = window.__tiklonLabelImage({pixelRatio: arguments[0] / 96, opaqueWhite: true});
"""


def case_codes_in_main(run):
    """Main's own web view draws every kind of shape, and its prints of the sidebar's barcodes and QR
    code read back with zbarimg at 203, 300 and 600 dpi."""
    d = start_editor(run)

    load_design(d, EVERY_KIND, "the design with every kind loaded")
    screenshot(run.box, "every-kind-in-main", d)

    for n, (fields, expected) in enumerate(SIDEBAR_CODES):
        # A new id each time: under the old one the wait could see the last code's finished picture.
        symbol = {"id": f"code-{n}", **LABEL_CENTRE, **fields}
        load_design(d, [symbol], f"{expected} loaded")
        for dpi in (203, 300, 600):
            png = d.script_async(THRESHOLDED_PRINT, dpi, timeout=60)
            equal(read_codes(run.box.path(f"print-{dpi}.png"), png), [expected], f"{expected} printed at {dpi} dpi")


# Shapes turned against the box of a selection of several: a side handle stretches them across their
# own axes, and the rotate handle turns the box itself.
STRETCHED = [
    {"type": "image", "id": "image", "x": 60, "y": 56, "width": 50, "height": 34, "rotation": 30, "stroke": "#1d4ed8"},
    {"type": "text", "id": "text", "x": 125, "y": 40, "width": 60, "height": 20, "text": "Label", **TEXT_LOOK},
    {"type": "line", "id": "line", "x": 180, "y": 62, "width": 60, "height": 50, "rotation": 135, "strokeWidth": 3},
]
TURNED = [
    {"type": "qrcode", "id": "qr", "x": 45, "y": 55, "width": 40, "height": 40, "text": "https://tiklon.app"},
    {"type": "polygon", "id": "polygon", "x": 110, "y": 55, "width": 40, "height": 40, "fill": "#60a5fa"},
    {"type": "rectangle", "id": "rect", "x": 175, "y": 55, "width": 40, "height": 24, "rotation": 30,
     "fill": "#f59e0b"},
]
SELECT = ("const d = window.__tiklonStores.design.getState(); d.clearSelection();"
          "arguments[0].forEach((id) => d.selectShape(id, true));")
# What the nodes hold beyond their records, the transformer's own turn and box (stage px) and its
# handles and centre (page px).
CANVAS_STATE = """
const stage = Konva.stages[0];
const tr = stage.findOne('Transformer');
const box = tr.getClientRect();
const page = stage.container().getBoundingClientRect();
const at = (name) => { const p = tr.findOne(name).getAbsolutePosition(); return [page.left + p.x, page.top + p.y]; };
const round = (v) => Math.round(v * 100) / 100;
return {
  skews: stage.getLayers()[0].getChildren().filter((n) => n.id() && n.id() !== 'canvas-background')
    .map((n) => [n.id(), n.skewX(), n.skewY()]),
  rotation: round(tr.rotation()),
  box: [box.x, box.y, box.width, box.height].map(round),
  middleLeft: at('.middle-left'), rotater: at('.rotater'),
  centre: [page.left + box.x + box.width / 2, page.top + box.y + box.height / 2],
  records: window.__tiklonStores.design.getState().shapes.map((s) => [s.id, s.x, s.y, s.width, s.height, s.rotation]),
};
"""
# The shapes layer as shown and the label image at 2x, as data URLs.
DRAWN = ("return [Konva.stages[0].getLayers()[0].getCanvas()._canvas.toDataURL(),"
         " window.__tiklonLabelImage({pixelRatio: 2})];")
# How many pixels of each pair of pictures differ by more than a few steps of 255.
PIXELS_OFF = """
const done = arguments[arguments.length - 1];
const read = (url) => new Promise((resolve) => {
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    canvas.getContext('2d').drawImage(image, 0, 0);
    resolve(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  };
  image.src = url;
});
Promise.all(arguments[0].map((pair) => Promise.all(pair.map(read)).then(([a, b]) => {
  if (a.length !== b.length) return -1;
  let off = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (Math.max(...[0, 1, 2, 3].map((c) => Math.abs(a[i + c] - b[i + c]))) > 4) off++;
  }
  return off;
}))).then(done);
"""


def drawn_as(d, expected, what, wait=10):
    """Waits until the canvas and the label image draw as `expected` (a bitmap may still be decoding)."""
    deadline = time.monotonic() + wait
    while True:
        off = d.script_async(PIXELS_OFF, [list(pair) for pair in zip(d.script(DRAWN), expected)])
        if off == [0, 0]:
            return
        check(time.monotonic() < deadline, f"{what}: pixels of the canvas and the label image off: {off}")
        time.sleep(0.2)


def case_transform_undone(run):
    """A side handle drags a selection of turned shapes wider and undo takes it back: no node keeps a
    skew, the canvas and the label image draw as before, and the stretched records opened afresh draw
    as the canvas showed them. The rotate handle turns a selection and
    undo takes it back: the frame stands level around the shapes, as a fresh selection draws it."""
    d = start_editor(run)
    window = main_window()
    screen = lambda p: (window["x"] + round(p[0]), window["y"] + round(p[1]))  # noqa: E731

    load_design(d, STRETCHED, "the turned shapes loaded")
    d.script("window.__tiklonStores.design.getState().setCanvasScale(2.25)")
    settle(d, 3)
    loaded = d.script(CANVAS_STATE)["records"]
    fresh = d.script(DRAWN)
    d.script(SELECT, [s["id"] for s in STRETCHED])
    settle(d, 3)
    screenshot(run.box, "stretch-selected", d, area=window)
    start = screen(d.script(CANVAS_STATE)["middleLeft"])
    print(f"window {window}, middle-left handle at {start}")
    drag(start, (start[0] - 60, start[1]))
    settle(d, 3)
    resized = d.script(CANVAS_STATE)
    check(resized["records"] != loaded, "the side handle changed the shapes")
    equal([skew for skew in resized["skews"] if skew[1:] != [0, 0]], [], "nodes skewed by the resize")
    screenshot(run.box, "stretched", d, area=window)
    stretched = d.script("return window.__tiklonStores.design.getState().shapes")
    stretched_drawn = d.script(DRAWN)
    press_chord("ctrl+z")
    press_chord("ctrl+z")
    d.wait_for("return JSON.stringify(window.__tiklonStores.design.getState().shapes"
               ".map((s) => [s.id, s.x, s.y, s.width, s.height, s.rotation])) === JSON.stringify(arguments[0])", 10,
               loaded)
    equal([skew for skew in d.script(CANVAS_STATE)["skews"] if skew[1:] != [0, 0]], [], "nodes skewed after undo")
    drawn_as(d, fresh, "the resize undone")
    screenshot(run.box, "stretch-undone", d, area=window)
    # What the resize stored is what the canvas showed: opened afresh (new nodes), it draws the same.
    load_design(d, [], "the design emptied")
    load_design(d, stretched, "the stretched records loaded afresh")
    drawn_as(d, stretched_drawn, "the stretched records opened afresh")

    load_design(d, TURNED, "the shapes to turn loaded")
    ids = [s["id"] for s in TURNED]
    d.script(SELECT, ids)
    settle(d, 3)
    level = d.script(CANVAS_STATE)
    cx, cy = level["centre"]
    hx, hy = level["rotater"]
    radius, start_angle = math.hypot(hx - cx, hy - cy), math.atan2(hy - cy, hx - cx)
    arc = [screen((cx + radius * math.cos(a), cy + radius * math.sin(a)))
           for a in (start_angle + math.radians(60 * i / 12) for i in range(1, 13))]
    drag(screen((hx, hy)), *arc, steps=3)
    settle(d, 3)
    turned = d.script(CANVAS_STATE)
    check(turned["rotation"] != 0, f"the frame turned with the shapes: {turned['rotation']}")
    screenshot(run.box, "turned", d, area=window)
    press_chord("ctrl+z")
    # Whole degrees: a first step that snaps to 0 is written (the box is level then), with Konva's float noise.
    d.wait_for("return window.__tiklonStores.design.getState().shapes"
               ".map((s) => Math.round(s.rotation) % 360).join() === '0,0,30'", 10)
    settle(d, 3)
    undone = d.script(CANVAS_STATE)
    screenshot(run.box, "turn-undone", d, area=window)
    equal([undone["rotation"], undone["box"]], [level["rotation"], level["box"]], "the frame after undo")
    d.script(SELECT, [])
    d.script(SELECT, ids)
    settle(d, 3)
    equal(d.script(CANVAS_STATE)["box"], undone["box"], "a fresh selection's frame")


def case_text_layouts(run):
    """Texts of every wrap, spacing, font and size draw in the window's WebKit as Konva lays them out:
    the same lines, the same canvas, the same label images at 96, 203 and 600 dpi."""
    d = start_editor(run)
    with open(TEXT_LAYOUTS, encoding="utf-8") as f:
        compare = f.read().strip().rstrip(";")
    result = d.script_async(f"({compare})().then(arguments[arguments.length - 1]);", timeout=240)
    print(f"{result['texts']} texts, {result['lines']} lines")
    equal(result["differing"], [], "texts drawn otherwise than Konva lays them out")
    check(result["lines"] > 2 * result["texts"], f"only {result['lines']} lines in {result['texts']} texts")
    screenshot(run.box, "last-text", d, area=main_window())


LONG_TEXT = ("label print design barcode value width height margin ribbon thermal paper roll " * 130)[:9_990]

# The long text's state: its record, the selection, the transformer's nodes and its node's lines.
LONG_TEXT_STATE = """
const d = window.__tiklonStores.design.getState();
const s = d.shapes.find((shape) => shape.id === 'long');
const stage = Konva.stages[0];
const node = stage.findOne('#long');
const box = node.getClientRect();
const page = stage.container().getBoundingClientRect();
return {length: s.text.length, end: s.text.slice(-4), width: s.width, height: s.height, selected: d.selectedShapes,
        framed: stage.findOne('Transformer').nodes().map((n) => n.id()), lines: node.textArr.length,
        middle: [page.left + box.x + box.width / 2, page.top + box.y + Math.min(box.height, 20) / 2]};
"""


def case_long_text(run):
    """A text of almost 10,000 characters in a box 100 px wide: a click of the pointer selects it and
    its box is fitted to all its lines; typed into in place, its box follows what is typed."""
    d = start_editor(run)
    window = main_window()
    record = {"id": "long", "type": "text", "text": LONG_TEXT, "wrap": "word", "x": 60, "y": 20, "width": 100,
              "height": 20, "lineHeight": 1.2, **TEXT_LOOK}
    load_design(d, [record], "the long text loaded")
    settle(d, 3)
    x, y = d.script(LONG_TEXT_STATE)["middle"]
    click_at(window["x"] + round(x), window["y"] + round(y))
    d.wait_for("return window.__tiklonStores.design.getState().shapes[0].height > 1000", 30)
    settle(d, 3)
    fitted = d.script(LONG_TEXT_STATE)
    equal([fitted["selected"], fitted["framed"], fitted["width"]], [["long"], ["long"], 100], "the selected text")
    equal(round(fitted["height"], 6), round(fitted["lines"] * 14.4, 6), "the fitted box's height")
    screenshot(run.box, "long-text-selected", d, area=window)

    click_at(window["x"] + round(x), window["y"] + round(y), repeat=2)
    d.wait_for("return !!document.querySelector('body > textarea')", 30)
    press_chord("ctrl+End")
    for key in ("x", "y", "z"):
        press_chord(key)
    d.wait_for("return document.querySelector('body > textarea')?.value.endsWith('xyz')", 30)
    press_chord("Escape")
    d.wait_for("return !document.querySelector('body > textarea')", 30)
    settle(d, 3)
    typed = d.script(LONG_TEXT_STATE)
    equal([typed["length"], typed["end"], typed["width"]], [9_993, LONG_TEXT[-1] + "xyz", 100], "the text typed into")
    equal(round(typed["height"], 6), round(typed["lines"] * 14.4, 6), "the box after typing")
    screenshot(run.box, "long-text-typed", d, area=window)



# 2,000 small shapes of every kind in rows over the label: as wide a selection as a design may hold.
WIDE_KINDS = [
    ("rectangle", {"fill": "#cbd5e1", "strokeWidth": 1}),
    ("circle", {"fill": "#cbd5e1", "strokeWidth": 1}),
    ("line", {"strokeWidth": 1}),
    ("polygon", {"fill": "#cbd5e1", "strokeWidth": 1, "sides": 6}),
    ("geometry", {"fill": "#cbd5e1", "strokeWidth": 1, "points": [0, 0, 30, 0, 15, 20]}),
    ("text", {"text": "Lot 42", **TEXT_LOOK, "fontSize": 4}),
    ("path-text", {"text": "around", **TEXT_LOOK, "fontSize": 3, "pathStyle": "circle"}),
    ("barcode", {"text": "12345", "format": "CODE128", "fill": "#ffffff"}),
    ("qrcode", {"text": "https://tiklon.app", "fill": "#ffffff"}),
    ("image", {"stroke": "#1d4ed8"}),
]
WIDE = [{"type": kind, "id": f"w{i}", "x": 20 + (i % 50) * 4, "y": 12 + (i // 50) * 2.2, "width": 8, "height": 5,
         **fields} for i, (kind, fields) in ((i, WIDE_KINDS[i % len(WIDE_KINDS)]) for i in range(2000))]
# The records' geometry, the undo steps, and every shape node that keeps a scale or skew or stands
# elsewhere than its record.
WIDE_STATE = """
const d = window.__tiklonStores.design.getState();
const byId = new Map(d.shapes.map((s) => [s.id, s]));
const off = (a, b) => Math.abs(a - b) > 1e-6;
const stray = Konva.stages[0].getLayers()[0].getChildren().filter((n) => byId.has(n.id())).filter((n) => {
  const s = byId.get(n.id());
  return n.scaleX() !== 1 || n.scaleY() !== 1 || n.skewX() !== 0 || n.skewY() !== 0 || off(n.x(), s.x) || off(n.y(), s.y) ||
    off(((n.rotation() % 360) + 360) % 360, s.rotation);
}).map((n) => n.id());
return {records: d.shapes.map((s) => [s.id, s.x, s.y, s.width, s.height, s.rotation]), steps: d.history.past.length,
        selected: d.selectedShapes.length, stray: stray.slice(0, 5)};
"""
# Page points of the first shape's middle and of the transformer's rotate handle, bottom-right corner and centre.
WIDE_PLACES = """
const stage = Konva.stages[0];
const page = stage.container().getBoundingClientRect();
const tr = stage.findOne('Transformer');
const at = (p) => [page.left + p.x, page.top + p.y];
const shape = stage.findOne('#w0').getClientRect();
const box = tr.getClientRect();
return {shape: at({x: shape.x + shape.width / 2, y: shape.y + shape.height / 2}),
        rotater: at(tr.findOne('.rotater').getAbsolutePosition()), corner: at(tr.findOne('.bottom-right').getAbsolutePosition()),
        centre: at({x: box.x + box.width / 2, y: box.y + box.height / 2})};
"""
RECORDS_ARE = ("return JSON.stringify(window.__tiklonStores.design.getState().shapes"
               ".map((s) => [s.id, s.x, s.y, s.width, s.height, s.rotation])) === JSON.stringify(arguments[0])")


# The records are the loaded ones (WIDE_STATE's) moved by dx and dy, to float noise.
MOVED_BY = """
const [loaded, dx, dy] = arguments;
const shapes = window.__tiklonStores.design.getState().shapes;
const near = (a, b) => Math.abs(a - b) < 1e-6;
return shapes.length === loaded.length && shapes.every((s, k) => s.id === loaded[k][0] && near(s.x, loaded[k][1] + dx) &&
  near(s.y, loaded[k][2] + dy) && s.width === loaded[k][3] && s.height === loaded[k][4] && s.rotation === loaded[k][5]);
"""


def all_alike(values, what):
    """Every value is the first one (to float noise), and answers it."""
    check(all(abs(v - values[0]) < 1e-6 for v in values), f"{what}: not alike, from {values[0]} to {max(values)}")
    return values[0]


def case_wide_selection_gestures(run):
    """2,000 shapes of every kind, selected with Ctrl+A, dragged, turned by the rotate handle and resized
    by a corner with the X pointer: each gesture moves every shape alike as one undo step and leaves no
    node scaled, skewed or apart from its record; undo gives back the design as loaded, and redo the
    gesture's result."""
    d = start_editor(run)
    window = main_window()
    screen = lambda p: (window["x"] + round(p[0]), window["y"] + round(p[1]))  # noqa: E731
    load_design(d, WIDE, "the 2,000 shapes loaded")
    loaded = d.script(WIDE_STATE)["records"]
    press_chord("ctrl+a")
    d.wait_for("return window.__tiklonStores.design.getState().selectedShapes.length === 2000", 60)
    settle(d, 3)
    screenshot(run.box, "wide-selected", d, area=window)

    def gesture(name, move):
        """Runs the gesture; answers the records once it is stored as the one undo step."""
        move(d.script(WIDE_PLACES))
        d.wait_for("return window.__tiklonStores.design.getState().history.past.length > 0", 120)
        settle(d, 3)
        after = d.script(WIDE_STATE)
        equal([after["steps"], after["selected"], after["stray"]], [1, 2000, []], f"{name}: undo steps, selection, stray nodes")
        screenshot(run.box, f"wide-{name}", d, area=window)
        return after["records"]

    def undone(name, redone=None):
        press_chord("ctrl+z")
        d.wait_for(RECORDS_ARE, 120, loaded)
        if redone:
            press_chord("ctrl+y")
            d.wait_for(RECORDS_ARE, 120, redone)
            press_chord("ctrl+z")
            d.wait_for(RECORDS_ARE, 120, loaded)
        settle(d, 3)
        after = d.script(WIDE_STATE)
        equal([after["steps"], after["stray"]], [0, []], f"{name} undone: undo steps, stray nodes")

    def dragged(p):
        x, y = screen(p["shape"])
        drag((x, y), (x + 60, y + 40))

    moved = gesture("drag", dragged)
    dx = all_alike([m[1] - l[1] for m, l in zip(moved, loaded)], "the drag's x")
    dy = all_alike([m[2] - l[2] for m, l in zip(moved, loaded)], "the drag's y")
    check(dx > 10 and dy > 5, f"dragged by {dx}, {dy}")
    equal([m[3:] for m in moved], [l[3:] for l in loaded], "sizes and turns after the drag")
    undone("the drag")

    def turned(p):
        (cx, cy), (hx, hy) = p["centre"], p["rotater"]
        radius, start = math.hypot(hx - cx, hy - cy), math.atan2(hy - cy, hx - cx)
        drag(screen((hx, hy)), *[screen((cx + radius * math.cos(a), cy + radius * math.sin(a)))
                                 for a in (start + math.radians(90 * i / 12) for i in range(1, 13))], steps=3)

    rotated = gesture("rotate", turned)
    all_alike([r[5] for r in rotated], "the turn")
    check(rotated[0][5] != 0, "the shapes turned")
    # A turn keeps the shapes' distances: the first to the last.
    span = lambda records: math.hypot(records[-1][1] - records[0][1], records[-1][2] - records[0][2])  # noqa: E731
    check(abs(span(rotated) - span(loaded)) < 1e-6, f"the first and last shape {span(rotated)} apart, were {span(loaded)}")
    undone("the turn", redone=rotated)

    def resized(p):
        x, y = screen(p["corner"])
        drag((x, y), (x + 60, y + 60))

    grown = gesture("resize", resized)
    scale = all_alike([g[3] / l[3] for g, l in zip(grown, loaded)], "the widths' scale")
    check(scale > 1.05, f"widths scaled by {scale}")
    all_alike([g[4] / l[4] for g, l, s in zip(grown, loaded, WIDE) if s["type"] != "line"], "the heights' scale")
    undone("the resize", redone=grown)


def case_wide_selection_arrows(run):
    """2,000 selected shapes moved by 30 presses of the right arrow and 10 of Shift+Down, each 20 ms
    after the one before through the X keyboard (faster than the canvas follows a press): every shape
    moves by 30 and 100 px, its node shows it, and the undo steps are those of presses one by one (the
    first press after a load alone, the rest of the run folded, the other axis its own); undone, the
    design is as loaded."""
    d = start_editor(run)
    load_design(d, WIDE, "the 2,000 shapes loaded")
    loaded = d.script(WIDE_STATE)["records"]
    press_chord("ctrl+a")
    d.wait_for("return window.__tiklonStores.design.getState().selectedShapes.length === 2000", 60)
    settle(d, 3)
    press_chord("Right", repeat=30, apart_ms=20)
    press_chord("shift+Down", repeat=10, apart_ms=20)
    d.wait_for(MOVED_BY, 120, loaded, 30, 100)

    def drawn():
        state = d.script(WIDE_STATE)
        return None if state["stray"] else state

    equal(wait_until(drawn, "the nodes to show the records")["steps"], 3, "undo steps of the presses")
    for _ in range(3):
        press_chord("ctrl+z")
    d.wait_for(MOVED_BY, 120, loaded, 0, 0)
    settle(d, 3)
    after = d.script(WIDE_STATE)
    equal([after["steps"], after["stray"]], [0, []], "the presses undone: undo steps, stray nodes")


CASES = {"canvas_in_main": case_canvas_in_main, "codes_in_main": case_codes_in_main,
         "transform_undone": case_transform_undone, "text_layouts": case_text_layouts, "long_text": case_long_text,
         "wide_selection_gestures": case_wide_selection_gestures, "wide_selection_arrows": case_wide_selection_arrows}

if __name__ == "__main__":
    sys.exit(main(CASES))
