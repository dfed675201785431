#!/usr/bin/env python3
"""Whether two builds draw a design's prints and exports alike, pixel for pixel, in the real program:
each build imports the design file through the library in main, then draws the label image as the print
dialog (opaque white) and the PNG export (transparent, no background) make it at 203, 300 and 600 dpi,
and the save's thumbnail; the second build's page compares each image with the first's. Prints, per
image, its size, the pixels that differ and the largest difference of a channel. Never fails.

Run: native/bench/picture_pixels.py BUILD OTHER-BUILD --file DESIGN.json [--file ...]
  bench_designs.py writes ordinary-pictures.json: pictures as the image processing dialog makes them.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from e2e_support.display import start_xvfb  # noqa: E402
from e2e_support.editor import import_design_file, start_editor  # noqa: E402
from e2e_support.page import settle  # noqa: E402
from e2e_support.program import Run  # noqa: E402

# Every image node with its bitmap loaded.
PICTURES_LOADED = """
const images = Konva.stages[0].find('Image');
return images.length > 0 && images.every((n) => { const i = n.image(); return i && i.complete && i.naturalWidth > 0; });
"""

IMAGES = {f"{what} {dpi} dpi": options for dpi in (203, 300, 600) for what, options in (
    ("print", {"pixelRatio": dpi / 96, "opaqueWhite": True}),
    ("export", {"pixelRatio": dpi / 96, "includeBackground": False, "backgroundStrokeWidth": 0}))}

DRAW = """
const [images] = arguments;
const width = __tiklonStores.design.getState().canvasSizePixels.width;
const out = {thumbnail: __tiklonLabelImage({pixelRatio: 200 / width, wholePixelBarcodes: false})};
for (const [name, options] of Object.entries(images)) out[name] = __tiklonLabelImage(options);
return out;
"""

# The size of each tinted picture's cache (its filtered bitmap), in the design's order.
CACHES = """
return Konva.stages[0].find('Image').map((n) => n._cache.get('canvas')?.scene).filter(Boolean)
  .map((c) => `${c.width}x${c.height}`).join(' ');
"""

COMPARE = """
const [first, second] = arguments;
const done = arguments[arguments.length - 1];
const load = (url) => new Promise((resolve, reject) => {
  const image = new Image(); image.onload = () => resolve(image); image.onerror = reject; image.src = url; });
const pixels = (image) => {
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth; canvas.height = image.naturalHeight;
  const c = canvas.getContext('2d'); c.drawImage(image, 0, 0);
  return c.getImageData(0, 0, canvas.width, canvas.height).data;
};
Promise.all([load(first), load(second)]).then(([a, b]) => {
  const size = [a.naturalWidth, a.naturalHeight];
  if (size[0] !== b.naturalWidth || size[1] !== b.naturalHeight) return done({size, other: [b.naturalWidth, b.naturalHeight]});
  const p = pixels(a), q = pixels(b);
  let differ = 0, most = 0;
  for (let i = 0; i < p.length; i += 4) {
    const d = Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2]), Math.abs(p[i + 3] - q[i + 3]));
    if (d > 0) differ++;
    if (d > most) most = d;
  }
  done({size, differ, most});
}, (e) => done({error: String(e)}));
"""


def drawn(binary, name, text, compare_with=None):
    """The design's label images as `binary` draws them; with `compare_with`, their comparison instead."""
    run = Run(binary)
    try:
        d = start_editor(run)
        shown = import_design_file(d, name, text)
        d.wait_for(PICTURES_LOADED, 30)
        settle(d, 4)
        images = d.script(DRAW, IMAGES)
        print(f"  tint caches: {d.script(CACHES)}")
        if compare_with is None:
            return shown, images
        d.cmd("POST", "/timeouts", {"script": 120_000})
        return shown, {key: d.script_async(COMPARE, compare_with[key], url, timeout=150) for key, url in images.items()}
    finally:
        run.box.cleanup(keep=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs=2)
    parser.add_argument("--file", action="append", dest="files", required=True)
    args = parser.parse_args()
    first, second = (os.path.abspath(b) for b in args.builds)
    server, display = start_xvfb()
    os.environ["DISPLAY"] = display
    try:
        for path in args.files:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            name = os.path.basename(path)
            shown, images = drawn(first, name, text)
            print(f"{name}: {first} {shown[0]}")
            shown, compared = drawn(second, name, text, images)
            print(f"{name}: {second} {shown[0]}")
            for key, r in compared.items():
                if "differ" in r:
                    print(f"  {key:<16} {r['size'][0]:>5} x {r['size'][1]:<5} {r['differ']:>9} pixels differ, by at most {r['most']}")
                else:
                    print(f"  {key:<16} {r}")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
