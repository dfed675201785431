#!/usr/bin/env python3
"""End-to-end cases of a design's pictures in the real main window: a picture of every format the editor
reads, imported in a design file, is decoded by the web view before the canvas draws it."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.editor import import_design_file, start_editor  # noqa: E402
from e2e_support.page import press_button, wait_alerts_gone  # noqa: E402
from e2e_support.pictures import picture, picture_data_url  # noqa: E402
from e2e_support.runner import main  # noqa: E402

# Each decode the page asks for waits until the case lets it go, then answers as the web view's own does.
HOLD_DECODES = """
const decode = HTMLImageElement.prototype.decode;
window.__decodes = [];
HTMLImageElement.prototype.decode = function () {
  const asked = {src: this.src.slice(0, 30), answer: null};
  window.__decodes.push(asked);
  return new Promise((resolve, reject) => {
    asked.release = () => decode.call(this).then(
      () => { asked.answer = 'decoded'; resolve(); },
      (error) => { asked.answer = String(error); reject(error); });
  });
};
return true;
"""

ONE_HELD = "return window.__decodes.filter((a) => !a.released).length === 1;"
RELEASE = "for (const a of window.__decodes) if (!a.released) { a.released = true; a.release(); } return true;"
ANSWERS = "return window.__decodes.map((a) => a.answer);"
ALL_ANSWERED = "return window.__decodes.every((a) => a.answer !== null);"

# The size of the picture the node of the shape arguments[0] draws, or null while it has none.
NODE_PICTURE = """
const image = Konva.stages[0].findOne('#' + arguments[0])?.findOne('Image')?.image();
return image ? [image.naturalWidth, image.naturalHeight] : null;
"""

# The RGB of design points as the canvas shows them.
CANVAS_RGB = """
const stage = Konva.stages[0];
const canvas = stage.getLayers()[0].getCanvas();
const ratio = canvas.getPixelRatio();
return arguments[0].map(([x, y]) => [...canvas.getContext().getImageData(
  Math.round((stage.x() + x * stage.scaleX()) * ratio), Math.round((stage.y() + y * stage.scaleY()) * ratio), 1, 1).data].slice(0, 3));
"""
# The RGB of design points in the print dialog's preview, as fractions of the label.
PREVIEW_RGB = """
const [points, label] = arguments;
const done = arguments[arguments.length - 1];
const preview = document.querySelector('[role=dialog] img[alt=preview]');
fetch(preview.src).then((r) => r.blob()).then(createImageBitmap).then((bitmap) => {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  done(points.map(([x, y]) => [...context.getImageData(Math.round(x / label[0] * bitmap.width),
    Math.round(y / label[1] * bitmap.height), 1, 1).data].slice(0, 3)));
}, (error) => done(String(error)));
"""
GENERATING = ("const d = document.querySelector('[role=dialog]');"
              "return !!d && d.textContent.includes('Generating Preview...') && !d.querySelector('img[alt=preview]');")

# The picture's middle (its black square) and a point near its top left corner (its white ground); with
# alpha, the picture fades out from top to bottom, its middle half covering the label's white.
MIDDLE, CORNER = (100, 50), (84, 34)
LABEL = (226.77168, 113.38584)
BLACK, GREY, WHITE = [0, 0, 0], [128, 128, 128], [255, 255, 255]

# A picture of each format the editor reads, small (an icon of the largest size its directory gives), and
# the largest a design may hold, with alpha.
FORMATS = [("png", 300, False), ("jpeg", 300, False), ("webp", 300, False), ("webp-lossless", 300, True),
           ("gif", 300, False), ("bmp", 300, False), ("ico", 256, True), ("avif", 300, False),
           ("webp", 6000, True)]


def picture_design(run, ident, fmt, side, alpha):
    """A design file of one shape, `ident`, of a picture in `fmt` (pictures.picture): each case's shape has an
    id of its own, so that its node is a new one, with no picture of the one before."""
    path = picture(run.box.path(f"picture.{fmt}"), fmt, side, side, alpha=alpha)
    with open(path, "rb") as f:
        src = picture_data_url(f.read(), fmt)
    attrs = {"type": "image", "src": src, "originalWidth": side, "originalHeight": side, "cropRight": side,
             "cropBottom": side, "stroke": "#000000", "fill": "transparent", "strokeWidth": 0}
    shape = {"className": "Image", "attrs": {"id": ident, "name": ident, "x": 100, "y": 50, "width": 40, "height": 40,
                                             **attrs}}
    return json.dumps({"className": "Stage", "attrs": {"width": LABEL[0], "height": LABEL[1]},
                       "children": [{"className": "Layer", "attrs": {}, "children": [shape]}]})


def near(rgb, expected):
    return all(abs(a - b) <= 40 for a, b in zip(rgb, expected))


NEXT_FRAMES = "requestAnimationFrame(() => requestAnimationFrame(() => arguments[arguments.length - 1](true)));"


def case_pictures_of_every_format(run):
    """A design file holding one picture, of each format, imported through the library's own input in
    main: the shape's node has the picture only once the web view has decoded it (its decode answered,
    not refused), and then the canvas shows it; the print dialog shown while the largest decodes waits
    for it, then its preview shows it."""
    d = start_editor(run)
    d.script(HOLD_DECODES)
    for i, (fmt, side, alpha) in enumerate(FORMATS):
        what, ident = f"{fmt} of {side}²{' with alpha' if alpha else ''}", f"p{i}"
        shown = import_design_file(d, f"{fmt}.json", picture_design(run, ident, fmt, side, alpha))
        equal(shown[0], f"Successfully loaded design from {fmt}.json", f"{what}: the import ({shown[1]})")
        d.wait_for(ONE_HELD, 30)
        equal(d.script(NODE_PICTURE, ident), None, f"{what}: the node has no picture while it decodes")
        if side == 6000:
            # The print dialog shown meanwhile waits for the picture, then draws it.
            press_button(d, "header button[title=Print]")
            d.wait_for(GENERATING, 20)
        d.script(RELEASE)
        d.wait_for(ALL_ANSWERED, 60)
        equal(d.script(ANSWERS)[-1], "decoded", f"{what}: the web view's decode")
        d.wait_for(f"return (() => {{ {NODE_PICTURE} }})()?.[0] === arguments[1];", 30, ident, side)
        d.script_async(NEXT_FRAMES)
        middle, corner = d.script(CANVAS_RGB, [MIDDLE, CORNER])
        check(near(middle, GREY if alpha else BLACK) and near(corner, WHITE),
              f"{what}: the canvas shows {middle} and {corner}")
        if side == 6000:
            d.wait_for("return !!document.querySelector('[role=dialog] img[alt=preview]')", 60)
            middle, corner = d.script_async(PREVIEW_RGB, [MIDDLE, CORNER], LABEL)
            check(near(middle, GREY) and near(corner, WHITE), f"{what}: the print preview shows {middle} and {corner}")
            press_button(d, "[role=dialog] button", "Close", dialog="Print Label")
            d.wait_for("return !document.querySelector('[role=dialog] img[alt=preview]')", 20)
            # A display without printers says so in an alert of its own.
            d.script("document.querySelector('.swal2-confirm')?.click(); return true;")
        wait_alerts_gone(d, 20)


CASES = {
    "pictures_of_every_format": case_pictures_of_every_format,
}


if __name__ == "__main__":
    sys.exit(main(CASES))
