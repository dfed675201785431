#!/usr/bin/env python3
"""Compares the print and export images two builds make of the same designs, pixel by pixel, in the
real program: each design file is imported through the library as a user imports it, then main's
page makes its label images (the print image at 203, 300 and 600 dpi, the PNG export at 600 dpi with
and without the white label) and the bench writes them out. Prints, per design and image, its size,
the time each build took to make it, and how many pixels differ between the builds (ImageMagick's
compare); never fails. The images stay in the output folder for a look.

Run: native/bench/label_images.py BUILD OTHER-BUILD --file DESIGN.json [--file ...] [--out FOLDER]
  (bench_designs.py writes designs; its "codes" design holds barcodes of several symbologies, turned
  and partly off the label, a QR code, a dashed outline and a wave path text)
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from e2e_support.checks import Failure  # noqa: E402
from e2e_support.display import bench_display  # noqa: E402
from e2e_support.editor import import_design_file, start_editor  # noqa: E402
from e2e_support.program import Run  # noqa: E402
from e2e_support.webdriver import WebDriverError  # noqa: E402
from after_import import patient  # noqa: E402

# How long one label image may take the page (at 600 dpi, a large design's takes long).
SCRIPT_SECONDS = 600

IMAGES = [(f"print-{dpi}", {"pixelRatio": dpi / 96, "opaqueWhite": True}) for dpi in (203, 300, 600)] + [
    ("export-600", {"pixelRatio": 600 / 96}),
    ("export-600-background", {"pixelRatio": 600 / 96, "includeBackground": True, "backgroundStrokeWidth": 0}),
]

# Every code's picture loaded, and the frame after it drawn.
PICTURES_DRAWN = """
const done = arguments[arguments.length - 1];
const codes = window.__tiklonStores.design.getState().shapes
  .filter((s) => s.type === 'barcode' || s.type === 'qrcode' || s.type === 'image').map((s) => s.id);
const ready = () => codes.every((id) => {
  const node = Konva.stages[0].findOne('#' + id);
  const image = node && (node.image ? node.image() : node.findOne('Image')?.image());
  return image && image.complete && image.naturalWidth > 0;
});
const wait = () => ready() ? requestAnimationFrame(() => requestAnimationFrame(() => done(true))) : setTimeout(wait, 20);
wait();
"""

IMAGE = """
const started = performance.now();
const url = window.__tiklonLabelImage(arguments[0]);
return {url, ms: performance.now() - started};
"""


def images_of(binary, design, folder):
    """Writes the images one build makes of one design into `folder`; answers {image: ms}."""
    run = Run(binary)
    try:
        d = patient(start_editor(run), SCRIPT_SECONDS)
        with open(design, encoding="utf-8") as f:
            shown = import_design_file(d, os.path.basename(design), f.read())
        if not shown[0].startswith("Successfully loaded"):
            raise Failure(f"the import said {shown[0]}: {shown[1]}")
        d.script("document.querySelector('.swal2-confirm')?.click(); return true;")
        d.script_async(PICTURES_DRAWN, timeout=120)
        times = {}
        for name, options in IMAGES:
            answer = d.script(IMAGE, options)
            with open(os.path.join(folder, f"{name}.png"), "wb") as out:
                out.write(base64.b64decode(answer["url"].split(",", 1)[1]))
            times[name] = answer["ms"]
        return times
    finally:
        run.box.cleanup(keep=False)


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-channel", "RGBA", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return out.stderr.strip() or out.stdout.strip()


def image_size(path):
    return subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs=2)
    parser.add_argument("--file", action="append", dest="files", required=True)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    out = os.path.abspath(args.out or tempfile.mkdtemp(prefix="tiklon-label-images-"))
    designs = [os.path.abspath(p) for p in args.files]
    builds = [os.path.abspath(b) for b in args.builds]
    with bench_display(f"; images in {out}"):
        print(f"{'design':<32} {'image':<24} {'size':>11} {'first ms':>9} {'second ms':>9}  differing pixels")
        for design in designs:
            name = os.path.splitext(os.path.basename(design))[0]
            folders = [os.path.join(out, name, str(i)) for i in range(2)]
            times = []
            try:
                for binary, folder in zip(builds, folders):
                    os.makedirs(folder, exist_ok=True)
                    times.append(images_of(binary, design, folder))
            except (Failure, WebDriverError, OSError) as e:
                print(f"{name:<32} error: {str(e).splitlines()[0][:120]}", flush=True)
                continue
            for image, _ in IMAGES:
                a, b = (os.path.join(folder, f"{image}.png") for folder in folders)
                print(f"{name:<32} {image:<24} {image_size(a):>11} {times[0][image]:>9.0f} {times[1][image]:>9.0f}  "
                      f"{differing_pixels(a, b)}", flush=True)


if __name__ == "__main__":
    main()
