#!/usr/bin/env python3
"""What choosing a picture costs in the image processing dialog, in the real program: each run starts the
program on a private Xvfb, hands a picture file to the sidebar's "Add Image" input as the file chooser
would, and times, with the import bench's probe (a 10 ms timer whose gaps tell how long the page did not
answer), the choice until the processed bitmap shows and the page is quiet, then each step given through
the X pointer. Prints per step the longest stall, the time from the input until the processed bitmap
showed (or the dialog closed), the gaps over 50 ms in all, and the web process's resident memory then and
at its peak, and the share of a processor the web process took during the step. Never fails; a step that does not settle within the limit says so.

With --bitmaps, it compares instead the bitmaps two builds make of each picture, after the choice and
after each of a few changes of the settings (inverted and smoothed, a lower threshold untrimmed, the
whole picture), and prints per bitmap its size and whether the two builds' are the same bytes, else how
many of their pixels differ (ImageMagick's compare); the bitmaps stay in the folder given.

Run: native/bench/image_dialog.py BUILD [OTHER-BUILD ...] [--picture WIDTHxHEIGHT[-plain] ...]
                                  [--then STEP,STEP...] [--runs N] [--bitmaps FOLDER]
  several builds take turns, run by run, so that they meet the same load (say, before and after)
  --picture  a colour JPEG made by ImageMagick: a gradient with noise, which decodes as a camera's photo
             of that size does (15 MB at 8000x6000), or with -plain white with a black square (default:
             6000x6000 and 8000x6000); svg-copies-N an SVG of N levels of ten <use> copies of the level
             before (10^N rectangles); a path to a picture file of its own is taken as it stands
  --then     steps after the choice (default all, in this order): idle (nothing for 3 s, the dialog as it
             stands: its crop view's selection is drawn with moving dashes), threshold (Increase Threshold),
             smooth (Smooth Edges on), crop (a new selection dragged in the crop view), reset (Reset
             Crop), confirm (Confirm: the image shape added, the dialog closed)
"""
import argparse
import base64
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from e2e_support.checks import Failure  # noqa: E402
from e2e_support.display import bench_display  # noqa: E402
from e2e_support.editor import CROP_SET, start_editor  # noqa: E402
from e2e_support.page import press_button, settle  # noqa: E402
from e2e_support.pictures import jpeg_photo, use_copies_svg  # noqa: E402
from e2e_support.processes import children, web_memory_mb  # noqa: E402
from e2e_support.program import Run, main_window  # noqa: E402
from e2e_support.webdriver import WebDriverError  # noqa: E402
from e2e_support.xinput import click_at, drag  # noqa: E402
from after_import import FINISH_PROBE, START_PROBE, patient  # noqa: E402
from label_images import differing_pixels, image_size  # noqa: E402

STEPS = ("idle", "threshold", "smooth", "crop", "reset", "confirm")
IDLE_SECONDS = 3

# The picture fetched from the bench's own server, outside the measurement: a file of 15 MB handed over
# through the driver as text would leave the web process hundreds of MB of strings.
FETCH = """
const [url, name] = arguments;
const done = arguments[arguments.length - 1];
fetch(url).then((r) => r.blob()).then((blob) => {
  window.__benchFile = new File([blob], name, {type: blob.type});
  done(true);
}, (e) => done(String(e)));
"""

# Hands the fetched file to the sidebar's file input, as the file chooser would: the step's input, which
# reaches the page with no key or button for the probe to see.
CHOOSE = """
window.__benchProbe?.seen();
const input = document.querySelector('.app-sidebar input[type=file]');
const files = new DataTransfer();
files.items.add(window.__benchFile);
window.__benchFile = null;
input.files = files.files;
input.dispatchEvent(new Event('change', {bubbles: true}));
return true;
"""

# Notes, from the probe's start, when the processed bitmap last showed a new picture.
WATCH_PROCESSED = """
const probe = window.__benchProbe;
probe.shownAt = null;
probe.before = document.querySelector('[role=dialog] img[alt=Processed]')?.src ?? null;
if (!window.__benchShown) {
  window.__benchShown = true;
  document.addEventListener('load', (event) => {
    const p = window.__benchProbe;
    if (event.target.alt === 'Processed' && event.target.src !== p.before) p.shownAt = performance.now() - p.start;
  }, true);
}
return true;
"""

# The step's end: the processed bitmap shown anew (or, for Confirm, the dialog gone), then the probe's
# quiet; answers {shownAt} or, when the dialog says why it took no picture, its words.
SHOWN = """
const [confirm] = arguments;
const dialog = document.querySelector('[role=dialog]');
if (confirm) return !dialog && {shownAt: performance.now() - window.__benchProbe.start};
const refusal = dialog && !dialog.querySelector('img[alt=Original]') && dialog.querySelector('p')?.textContent;
if (refusal && refusal !== 'No picture chosen.') return {refusal};
return window.__benchProbe.shownAt !== null && {shownAt: window.__benchProbe.shownAt};
"""

# Page points of the dialog's controls: a button or check box by its text, the crop view's picture.
PLACE = """
const [text] = arguments;
const dialog = document.querySelector('[role=dialog]');
const element = text === 'picture' ? dialog.querySelector('img[alt=Original]')
  : [...dialog.querySelectorAll('button, label')].find((e) => (e.getAttribute('aria-label') || e.textContent.trim()) === text);
if (!element) return null;
const r = element.getBoundingClientRect();
return [r.x, r.y, r.width, r.height];
"""


def picture_file(wanted, folder):
    """The picture a --picture names, in `folder`: a file copied there, an SVG of copies, or a JPEG made
    there once."""
    if os.path.exists(wanted):
        path = os.path.join(folder, os.path.basename(wanted))
        shutil.copyfile(wanted, path)
        return path
    if wanted.startswith("svg-copies-"):
        path = os.path.join(folder, f"{wanted}.svg")
        with open(path, "w") as f:
            f.write(use_copies_svg(int(wanted.rsplit("-", 1)[1])))
        return path
    size, _, kind = wanted.partition("-")
    width, height = (int(v) for v in size.split("x"))
    path = os.path.join(folder, f"photo-{wanted}.jpg")
    if not os.path.exists(path):
        jpeg_photo(path, width, height, textured=kind != "plain")
    return path


def cpu_seconds(program):
    """The processor time the program's web processes have taken, in seconds."""
    total = 0
    for pid in children(program):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            pass
    return total


def _place(d, window, text):
    box = d.wait_for(PLACE, 30, text)
    x, y, w, h = box
    return window["x"] + x, window["y"] + y, w, h


def _centre(d, window, text):
    x, y, w, h = _place(d, window, text)
    return round(x + w / 2), round(y + h / 2)


def _run_step(d, window, step):
    if step == "idle":
        time.sleep(IDLE_SECONDS)
    elif step == "threshold":
        click_at(*_centre(d, window, "Increase Threshold"))
    elif step == "smooth":
        click_at(*_centre(d, window, "Smooth Edges"))
    elif step == "crop":
        x, y, w, h = _place(d, window, "picture")
        drag((round(x + w * 0.3), round(y + h * 0.3)), (round(x + w * 0.7), round(y + h * 0.7)), released=0)
    elif step == "reset":
        click_at(*_centre(d, window, "Reset Crop"))
    elif step == "confirm":
        click_at(*_centre(d, window, "Confirm"))
    else:
        raise Failure(f"no step {step!r}: {', '.join(STEPS)}")


def _timed(d, program, limit, give, confirm=False, idle=False):
    """Gives an input with the probe running; answers its figures."""
    d.script(START_PROBE)
    d.script(WATCH_PROCESSED)
    cpu, began = cpu_seconds(program), time.monotonic()
    give()
    if idle:
        r = d.script_async(FINISH_PROBE, 0, timeout=60)
        shown = {}
    else:
        shown = d.wait_for(SHOWN, limit, confirm)
        r = d.script_async(FINISH_PROBE, limit * 1000, timeout=2 * limit + 60)
    rss, peak = web_memory_mb(program)
    busy = (cpu_seconds(program) - cpu) / (time.monotonic() - began)
    return {"longest": r["longest"], "over50": r["over50"], "settled": r["settled"] or idle, "rss": rss, "peak": peak,
            "cpu": busy,
            "shown": shown.get("shownAt", float("nan")),
            "refusal": shown.get("refusal")}


class _Served(http.server.SimpleHTTPRequestHandler):
    """The bench's pictures, to a page of another origin."""

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder):
    """Serves `folder` on a free port of the loopback; answers its address."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(_Served, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}"


# The processed bitmap, as a data URL.
PROCESSED = """
const img = document.querySelector('[role=dialog] img[alt=Processed]');
return img && img.complete && img.src;
"""

# What the settings become, one change after another, and the controls each presses.
CHANGES = [("chosen", []), ("inverted-smoothed", ["Invert Color", "Smooth Edges"]),
           ("threshold-untrimmed", ["Decrease Threshold"] * 3 + ["Remove Whitespace"]), ("whole", ["Reset Crop"])]


def bitmaps_of(binary, url, name, limit):
    """The bitmaps one build makes of a picture, after each of CHANGES: {change: PNG bytes}."""
    run = Run(binary)
    try:
        d = patient(start_editor(run), 2 * limit + 60)
        if d.script_async(FETCH, url, name, timeout=limit) is not True:
            raise Failure("the picture not fetched")
        d.script(CHOOSE)
        d.wait_for("return !!document.querySelector('[role=dialog] img[alt=Original]')", limit)
        made = {}
        for change, controls in CHANGES:
            # The first bitmap is of the whole picture; the crop's follows.
            if not controls:
                d.wait_for(CROP_SET, limit)
            for control in controls:
                press_button(d, "[role=dialog] button, [role=dialog] label", control)
            settle(d)
            made[change] = base64.b64decode(d.wait_for(PROCESSED, limit).split(",", 1)[1])
        return made
    finally:
        run.box.cleanup(keep=False)


def compare_bitmaps(builds, pictures, folder, out, limit, address):
    print(f"{'picture':<26} {'settings':<20} {'bitmap':>10}  builds")
    for wanted in pictures:
        path = picture_file(wanted, folder)
        label = os.path.basename(path)
        made = [bitmaps_of(binary, f"{address}/{label}", label, limit) for binary in builds[:2]]
        for change, _ in CHANGES:
            files = []
            for i, bitmaps in enumerate(made):
                files.append(os.path.join(out, f"{i}-{label}-{change}.png"))
                with open(files[-1], "wb") as f:
                    f.write(bitmaps[change])
            same = "same bytes" if made[0][change] == made[1][change] else f"{differing_pixels(*files)} pixels differ"
            print(f"{label:<26} {change:<20} {image_size(files[0]):>10}  {same}", flush=True)


def one_run(binary, url, name, steps, limit):
    run = Run(binary)
    try:
        # A step may hold the page up to its limit, and a script sent meanwhile waits for it.
        d = patient(start_editor(run), 2 * limit + 60)
        program = d.program_pids()[0]
        window = main_window()
        fetched = d.script_async(FETCH, url, name, timeout=limit)
        if fetched is not True:
            raise Failure(f"the picture not fetched: {fetched}")
        results = [("choose", _timed(d, program, limit, lambda: d.script(CHOOSE)))]
        if results[0][1]["refusal"]:
            return results
        d.wait_for("return !!document.querySelector('[role=dialog] img[alt=Original]')", limit)
        for step in steps:
            results.append((step, _timed(d, program, limit, lambda: _run_step(d, window, step), step == "confirm",
                                          step == "idle")))
        return results
    except (WebDriverError, Failure, OSError) as e:
        return [("error", {"error": str(e).splitlines()[0][:160]})]
    finally:
        run.box.cleanup(keep=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--picture", action="append", dest="pictures")
    parser.add_argument("--then", default=",".join(STEPS))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--limit", type=int, default=120)
    parser.add_argument("--bitmaps", help="a folder for the bitmaps two builds make, compared")
    args = parser.parse_args()
    steps = [step for step in args.then.split(",") if step]
    builds = [os.path.abspath(binary) for binary in args.builds]
    folder = tempfile.mkdtemp(prefix="tiklon-bench-")
    address = serve(folder)
    with bench_display():
        if args.bitmaps:
            os.makedirs(args.bitmaps, exist_ok=True)
            return compare_bitmaps(builds, args.pictures or ["1000x500"], folder, args.bitmaps, args.limit, address)
        print(f"{'picture':<22} {'step':<10} {'build':<28} {'longest':>9} {'shown':>9} {'gaps>50':>9} {'now':>8} {'peak':>8} {'cpu':>5}")
        for wanted in args.pictures or ["6000x6000", "8000x6000"]:
            path = picture_file(wanted, folder)
            url = f"{address}/{os.path.basename(path)}"
            for _ in range(args.runs):
                for binary in builds:
                    name = binary[-28:]
                    for step, r in one_run(binary, url, os.path.basename(path), steps, args.limit):
                        if "error" in r:
                            print(f"{wanted:<22} {step:<10} {name:<28} error: {r['error']}", flush=True)
                        elif r["refusal"]:
                            print(f"{wanted:<22} {step:<10} {name:<28} {r['longest']:>7.0f}ms {'-':>9} {r['over50']:>7.0f}ms "
                                  f"{r['rss']:>6}MB {r['peak']:>6}MB  refused: {r['refusal']}", flush=True)
                        else:
                            late = "" if r["settled"] else f"  (not settled after {args.limit} s)"
                            shown = "-" if r["shown"] != r["shown"] else f"{r['shown']:.0f}ms"
                            print(f"{wanted:<22} {step:<10} {name:<28} {r['longest']:>7.0f}ms {shown:>9} "
                                  f"{r['over50']:>7.0f}ms {r['rss']:>6}MB {r['peak']:>6}MB {r['cpu']:>5.0%}{late}", flush=True)


if __name__ == "__main__":
    main()
