"""End-to-end tests of the program's start-up on real windows (run under Xvfb).

    test_app.py --program PATH CASE

Windows are watched from outside with xdotool; the page is looked at through WebKitWebDriver.
Every case gets its own HOME and XDG folders.
"""

import argparse
import base64
import json
import os
import signal
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e_framework"))
from test_framework import Failure, Sandbox, check, equal, pointer_drag, wait_gone  # noqa: E402
from webdriver import WebDriverError  # noqa: E402
from print_servers import PrivateCups, SilentServer  # noqa: E402
from print_cases import case_print_in_main  # noqa: E402

PROGRAM_NAME = "Tiklon"
SPLASH_TITLE = "Tiklon"          # the manifest's title, kept by the splash window
MAIN_TITLE = "Label Designer"    # set on main by the setup hook
MAIN_PAGE_TITLE = "Tiklon - Label Designer"
MINIMUM_SPLASH_SECONDS = 3.0
LABEL_SETTINGS_KEY = "tiklon.labelSettings"
# The page's frame around the canvas, in CSS px: sidebar and properties panel across, header and gap down.
CANVAS_LEFT = 64 + 280
CANVAS_TOP = 48
CANVAS_HEIGHT_OFFSET = 48 + 8
SCREENSHOT = "/tmp/tiklon-main.png"
CHROME_SCREENSHOT = "/tmp/tiklon-chrome.png"


class AppSandbox(Sandbox):
    """The framework tests' private folders, plus programs started without a driver."""

    def __init__(self):
        super().__init__()
        self.processes = []
        self.stoppers = []  # print servers and the like, stopped after the program

    def start(self, binary, *args):
        proc = subprocess.Popen([binary, *args], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=open(self.path("program.log"), "ab"))
        self.processes.append(proc)
        return proc

    def cleanup(self, keep):
        for p in self.processes:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        for d in self.drivers:
            d.close()
        for stop in self.stoppers:
            stop()
        if keep and os.path.exists(self.path("program.log")):
            print(open(self.path("program.log"), errors="replace").read()[-3000:])
        super().cleanup(keep)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10).stdout.split()


def window_name(wid):
    out = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True, timeout=10)
    return out.stdout.rstrip("\n") if out.returncode == 0 else None


def windows_named(title, visible_only=True):
    """Ids of the windows whose name is exactly `title` (xdotool's own match ignores case)."""
    flags = ["--onlyvisible"] if visible_only else []
    return [w for w in xdotool("search", *flags, "--name", ".") if window_name(w) == title]


def focused_name():
    ids = xdotool("getwindowfocus")
    return window_name(ids[0]) if ids else None


def wait_until(condition, what, wait=60, interval=0.05):
    deadline = time.monotonic() + wait
    while True:
        value = condition()
        if value:
            return value
        check(time.monotonic() < deadline, f"timed out waiting for {what}")
        time.sleep(interval)


def case_handover(binary, box):
    """The splash comes first; main replaces it, focused and titled, no sooner than 3 s after start."""
    before_start = time.monotonic()
    proc = box.start(binary)
    splash_seen = None
    main_seen = None
    deadline = before_start + 60
    while main_seen is None:
        check(proc.poll() is None, f"the program ended with {proc.returncode}")
        check(time.monotonic() < deadline, "main was never shown")
        now = time.monotonic()
        if splash_seen is None and windows_named(SPLASH_TITLE):
            splash_seen = now
        if windows_named(MAIN_TITLE):
            main_seen = time.monotonic()
        time.sleep(0.05)
    check(splash_seen is not None, "the splash window was never seen before main")
    # Seen no sooner than it happened, so this bound can only err towards passing.
    shown_after = main_seen - before_start
    check(shown_after >= MINIMUM_SPLASH_SECONDS, f"main shown {shown_after:.2f} s after start")
    wait_until(lambda: focused_name() == MAIN_TITLE, "the focus on main", wait=10)
    # Hidden at once, then closed: no window of that name is left at all.
    wait_until(lambda: not windows_named(SPLASH_TITLE, visible_only=False), "the splash window to close", wait=10)
    check(len(windows_named(MAIN_TITLE)) == 1, "one main window")
    print(f"splash seen {splash_seen - before_start:.2f} s, main {shown_after:.2f} s after start")


def case_page_ready(binary, box):
    """When main comes on the screen, its page has rendered (it draws off the screen first, and the page
    says it is ready only after it has rendered)."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    d.switch_to_title(MAIN_PAGE_TITLE)
    if windows_named(MAIN_TITLE):
        # The session came up after the hand-over; nothing to observe on this run.
        print("note: main was already on the screen when the session started; the check did not run")
        return
    wait_until(lambda: windows_named(MAIN_TITLE), "main to come on the screen", interval=0.01)
    # Asked once main is seen, so a page that rendered only after that could still pass: the bound errs
    # towards passing, never the other way.
    state = d.script("const root = document.getElementById('root');"
                     "return {rendered: !!root && root.childElementCount > 0, visibility: document.visibilityState};")
    equal(state, {"rendered": True, "visibility": "visible"}, "main's page as main came on the screen")


def case_second_start(binary, box):
    """A second start shows and focuses main in the first instance, then exits 0 without a window."""
    first = box.start(binary)
    main = wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown")[0]
    # Take main off the screen behind the program's back, which also takes its focus away.
    subprocess.run(["xdotool", "windowunmap", "--sync", main], check=True, timeout=10)
    check(not windows_named(MAIN_TITLE), "main is off the screen")
    check(focused_name() != MAIN_TITLE, "main has lost the focus")
    second = subprocess.run([binary, "--open", "a|b"], env=box.env, cwd=box.env["HOME"],
                            capture_output=True, timeout=30)
    check(second.returncode == 0, f"second start exit code {second.returncode}")
    wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown again", wait=10)
    wait_until(lambda: focused_name() == MAIN_TITLE, "main to take the focus", wait=10)
    check(len(windows_named(MAIN_TITLE, visible_only=False)) == 1, "the second start made no window")
    check(first.poll() is None, "the first instance goes on")


def main_shown(d):
    """Waits for the hand-over (the splash gone), then switches to main's page, visible and rendered.
    The splash's page is left alone while it closes: the driver may never answer for a view that goes."""
    wait_until(lambda: windows_named(MAIN_TITLE) and not windows_named(SPLASH_TITLE, visible_only=False),
               "the hand-over to main", wait=60)
    d.switch_to_title(MAIN_PAGE_TITLE, wait=30)
    d.wait_for("return document.visibilityState === 'visible' && "
               "document.getElementById('root').childElementCount > 0", 60)


def case_label_settings_restart(binary, box):
    """The label geometry of one run comes back in the next: stored when main closes, read at start."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    equal(d.script("return [labelWidth, labelHeight, labelMargin, labelName]"), [60, 30, 0, "rectangle_60x30"],
          "a first run has the default label")
    # The bottom bar stores it with the ruler unit once it is up.
    first = d.wait_for("return localStorage.getItem(arguments[0])", 10, LABEL_SETTINGS_KEY)
    first = json.loads(first)
    equal([first["widthMm"], first["heightMm"], first["marginMm"], first["rulerUnit"]], [60, 30, 0, "mm"],
          "the first run's record")
    pids = d.program_pids()
    check(pids, "the program is not running under the driver")
    # Closed as the page's title bar does: the page holds the first request, stores, then closes.
    d.script("window.labelWidth = 80; window.labelHeight = 50; window.labelMargin = 2;"
             "setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|close', payload: {label: 'main'}}), 50);"
             "return true;")
    # The splash has gone already, so the last window closing ends the program.
    wait_gone(pids[0], 30)
    d.session = None

    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    stored = d.script("return JSON.parse(localStorage.getItem(arguments[0]))", LABEL_SETTINGS_KEY)
    check(stored, "no label settings stored")
    equal([stored["widthMm"], stored["heightMm"], stored["marginMm"], stored["labelType"], stored["rulerUnit"]],
          [80, 50, 2, "rectangle", "mm"], "the stored record")
    equal(d.script("return [labelWidth, labelHeight, labelMargin, labelType, labelName]"),
          [80, 50, 2, "rectangle", "rectangle_80x50"], "the label restored at start")


def screen_pixels(x, y, width, height, save_to):
    """The screen's rectangle as rows of (r, g, b), also saved as a PNG."""
    geometry = f"{width}x{height}+{x}+{y}"
    subprocess.run(["import", "-window", "root", "-crop", geometry, "+repage", save_to], check=True, timeout=30)
    ppm = subprocess.run(["convert", save_to, "-depth", "8", "ppm:-"], capture_output=True, check=True,
                         timeout=30).stdout
    # Binary PPM: "P6", width, height, maximum value, one whitespace, then the samples.
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    check((w, h) == (width, height), f"screenshot size {w}x{h}")
    data = ppm[pos:]
    return [[tuple(data[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)] for row in range(h)]


WHITE = (255, 255, 255)


def label_on_screen(window, page, canvas):
    """Where the label's white is in main's screenshot, or why it is not there (yet)."""
    px = screen_pixels(window["x"], window["y"], page["width"], page["height"], SCREENSHOT)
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


def case_canvas_in_main(binary, box):
    """After the hand-over main shows the Konva stage with the white label centred in the workspace area."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    stage = read_stage(d)
    page_w, page_h, ratio = stage["page"]
    equal(ratio, 1, "device pixel ratio")
    canvas = (CANVAS_LEFT, CANVAS_TOP, page_w - CANVAS_LEFT, page_h - CANVAS_HEIGHT_OFFSET)

    ids = windows_named(MAIN_TITLE)
    check(len(ids) == 1, "one main window on the screen")
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]], capture_output=True, text=True,
                         timeout=10).stdout
    g = dict(line.split("=", 1) for line in out.split())
    window = {"x": int(g["X"]), "y": int(g["Y"])}
    # Without a window frame, the window is the page.
    equal([int(g["WIDTH"]), int(g["HEIGHT"])], [page_w, page_h], "main's size")
    page = {"width": page_w, "height": page_h}

    # The stage takes the area's size a render before it fits the label to it, and the frame reaches
    # the screen a little after the page has drawn it: read both until they agree.
    # The first frames after the hand-over can take several seconds on a loaded machine.
    deadline = time.monotonic() + 30
    while True:
        stage = read_stage(d)
        found, why = label_on_screen(window, page, canvas)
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
    left, top, width, height = canvas
    # Inside the label white, around it the canvas's own grey.
    for x, y in ((left + gaps["left"] + label_w // 4 + 3, top + gaps["top"] + label_h // 4 + 3),
                 (left + width - gaps["right"] - label_w // 4 - 3, top + height - gaps["bottom"] - label_h // 4 - 3)):
        equal(px[y][x], WHITE, f"the label at {x},{y}")
    for x, y in ((left + 10, top + 10), (left + width - 10, top + height - 10),
                 (left + gaps["left"] // 2, top + height // 2)):
        check(px[y][x] != WHITE, f"the canvas around the label at {x},{y} is {px[y][x]}")


def page_call(d, command, args, then="return value;"):
    """Awaits one command through main's bridge; `then` turns its `value` into what the case returns."""
    return d.cmd("POST", "/execute/async", {
        "script": "const done = arguments[arguments.length - 1];"
                  "window.__TIKLON_BRIDGE__.post({cmd: arguments[0], payload: arguments[1]})"
                  f".then((value) => done({{ok: (() => {{ {then} }})()}}), (err) => done({{err: String(err)}}));",
        "args": [command, args]}, 60)


STORED_LABEL_KEYS = ["id", "name", "description", "key", "width", "height", "shape_type", "margin", "json",
                     "thumbnail_base64", "created_at", "updated_at"]
PRINTER_RECORD_KEYS = ["name", "driver_name", "port_name", "printer_type", "is_default", "status", "shared",
                       "local", "network"]


def case_answer_key_order(binary, box):
    """Record answers reach the page with their keys in field order: a stored label and a printer."""
    cups = PrivateCups(box.root)
    box.stoppers.append(cups.stop)
    cups.add_raw_queue("Shelf_Label_Printer")
    box.env.update(cups.env())
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    saved = page_call(d, "save_label", {"args": {
        "name": "Order", "description": "keys", "key": "KEYORDER01", "width": 50, "height": 30,
        "shape_type": "rectangle", "margin": 1, "json": "{}", "thumbnail_base64": "data:,"}})
    check("ok" in saved, f"save_label: {saved}")
    # Every call of a fresh value: an order that varies shows up within a few.
    for _ in range(5):
        equal(page_call(d, "get_label_by_key", {"key": "KEYORDER01"}, "return Object.keys(value);"),
              {"ok": STORED_LABEL_KEYS}, "the keys of a stored label")
        equal(page_call(d, "get_printer_details_command", {}, "return value.map((r) => Object.keys(r));"),
              {"ok": [PRINTER_RECORD_KEYS]}, "the keys of a printer record")
    equal(page_call(d, "get_printer_details_command", {}, "return value[0].name;"), {"ok": "Shelf_Label_Printer"},
          "the printer")


def case_hung_print_server(binary, box):
    """With a print server that takes connections and never answers, printer commands wait off the UI
    thread: the window answers at once meanwhile, and the printer command ends with its failure text."""
    silent = SilentServer()
    box.stoppers.append(silent.stop)
    box.env.update(silent.env())
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    d.script("window.__e2ePrinters = null;"
             "window.__TIKLON_BRIDGE__.post({cmd: 'list_printers', payload: {}})"
             "  .then((v) => { window.__e2ePrinters = {ok: v}; }, (e) => { window.__e2ePrinters = {err: String(e)}; });"
             "window.__TIKLON_BRIDGE__.post({cmd: 'get_printer_dpi', payload: {printerName: 'Any'}})"
             "  .then((v) => { window.__e2eDpi = {ok: v}; }, (e) => { window.__e2eDpi = {err: String(e)}; });"
             "return true;")
    time.sleep(0.5)  # both are now waiting for the server
    answered = d.cmd("POST", "/execute/async", {
        "script": "const done = arguments[arguments.length - 1];"
                  "const start = performance.now();"
                  "window.__TIKLON_BRIDGE__.post({cmd: 'get_platform_info', payload: {}})"
                  "  .then((v) => done({value: v, ms: performance.now() - start, printers: window.__e2ePrinters}));",
        "args": []}, 30)
    equal(answered["value"], "linux", "get_platform_info")
    check(answered["printers"] is None, f"list_printers had already answered: {answered['printers']}")
    check(answered["ms"] < 1000, f"get_platform_info took {answered['ms']:.0f} ms while list_printers waited")
    print(f"get_platform_info answered in {answered['ms']:.1f} ms while list_printers waited")
    printers = d.wait_for("return window.__e2ePrinters", 60)
    check(printers.get("err", "").startswith("WMI Error: "), f"list_printers answered {printers}")
    equal(d.wait_for("return window.__e2eDpi", 30), {"ok": None}, "get_printer_dpi")
# A design holding every kind of shape, for the look of main's canvas (saved as a screenshot), and
# the sidebar's codes on a 60 × 30 mm label for the prints.
SHAPE_BASE = {"rotation": 0, "opacity": 1, "fill": "transparent", "stroke": "#000000", "strokeWidth": 0,
              "hasStrokeDash": False, "strokeDash": [5, 5], "visible": True, "locked": False}
TEXT_LOOK = {"fill": "#000000", "stroke": "#ffffff", "fontSize": 12, "fontFamily": "Arial"}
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
SHAPES_SCREENSHOT = "/tmp/tiklon-main-shapes.png"

# Loads a design, then waits until every code shape shows its loaded picture.
LOAD_DESIGN = """
const done = arguments[arguments.length - 1];
const shapes = arguments[0].map((s) => ({...arguments[1], name: s.id, ...s}));
window.__tiklonStores.design.getState().loadDesign(shapes);
const codes = shapes.filter((s) => s.type === 'barcode' || s.type === 'qrcode').map((s) => s.id);
const ready = () => codes.every((id) => {
  const image = Konva.stages[0].findOne('#' + id)?.image();
  return image && image.complete && image.naturalWidth > 0;
});
const wait = () => ready() ? requestAnimationFrame(() => done(true)) : setTimeout(wait, 20);
wait();
"""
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


def zbar_read(png_data_url, path):
    with open(path, "wb") as f:
        f.write(base64.b64decode(png_data_url.split(",", 1)[1]))
    out = subprocess.run(["zbarimg", "-q", path], capture_output=True, text=True, timeout=30)
    return out.stdout.split()


def editor_with_test_hooks(binary, box):
    """Starts the program and reloads main's page with its test hooks (the stores as window.__tiklonStores)."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    url = d.cmd("GET", "/url")
    d.cmd("POST", "/url", {"url": url.split("?")[0] + "?tiklon-test-hooks"})
    d.wait_for("return !!(window.__tiklonStores && window.Konva && Konva.stages.length)", 30)
    return d


def case_codes_in_main(binary, box):
    """Main's own web view draws every kind of shape, and its prints of the sidebar's barcodes and QR
    code read back with zbarimg at 203, 300 and 600 dpi."""
    d = editor_with_test_hooks(binary, box)

    equal(d.cmd("POST", "/execute/async", {"script": LOAD_DESIGN, "args": [EVERY_KIND, SHAPE_BASE]}, 30), True,
          "the design with every kind loaded")
    time.sleep(0.5)  # the frame reaches the screen a little after the page has drawn it
    subprocess.run(["import", "-window", "root", SHAPES_SCREENSHOT], check=True, timeout=30)
    print(f"every kind of shape in main: {SHAPES_SCREENSHOT}")

    for n, (fields, expected) in enumerate(SIDEBAR_CODES):
        # A new id each time: under the old one the wait could see the last code's finished picture.
        symbol = {"id": f"code-{n}", **LABEL_CENTRE, **fields}
        equal(d.cmd("POST", "/execute/async", {"script": LOAD_DESIGN, "args": [[symbol], SHAPE_BASE]}, 30), True,
              f"{expected} loaded")
        for dpi in (203, 300, 600):
            png = d.cmd("POST", "/execute/async", {"script": THRESHOLDED_PRINT, "args": [dpi]}, 60)
            equal(zbar_read(png, box.path(f"print-{dpi}.png")), [expected], f"{expected} printed at {dpi} dpi")


def run_tool(*args):
    out = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    check(out.returncode == 0, f"{args[0]} failed: {out.stderr.strip()}")
    return out.stdout


def press(d, selector, text, what):
    """Clicks, as the user would, the first element matching `selector` whose text begins with `text`."""
    check(d.script("const e = [...document.querySelectorAll(arguments[0])]"
                   ".find((e) => e.textContent.trim().startsWith(arguments[1]));"
                   "if (e) e.click(); return !!e;", selector, text), f"no {what} on the page")


def screenshot(d, path, what):
    settle(d)
    time.sleep(1)  # the frame reaches the screen a while after the page has drawn it
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    print(f"{what}: {path}")


EXPORT_PANEL = "[role=dialog][aria-labelledby=export-dialog-title]"
EXPORT_SCREENSHOT = "/tmp/tiklon-export-dialog.png"
LABEL_SETUP_SCREENSHOT = "/tmp/tiklon-label-setup.png"
BOTTOM_BAR_SCREENSHOT = "/tmp/tiklon-bottom-bar.png"


def export_through_dialog(d, folder, format_title, dpi, toast, shot=None):
    """Exports with the dialog's choices and answers the real save dialog with its proposed name;
    answers the path of the file written (the save dialog opens in the program's working folder)."""
    before = set(os.listdir(folder))
    press(d, "header button[title=Export]", "", "the header's Export button")
    d.wait_for(f"return !!document.querySelector('{EXPORT_PANEL}')", 10)
    for name in (format_title, f"{dpi} DPI"):
        press(d, f"{EXPORT_PANEL} [role=radio]", name, f"the choice {name}")
    if shot:
        screenshot(d, shot, "the export dialog in main")
    press(d, f"{EXPORT_PANEL} button", "Export", "the dialog's Export button")
    dialog = wait_until(lambda: windows_named("Save File"), "the save dialog", wait=20)
    xdotool("windowfocus", "--sync", dialog[0])
    xdotool("key", "--clearmodifiers", "Return")
    shown = d.wait_for("const t = document.querySelector('.swal2-toast .swal2-title'); return t && t.textContent", 20)
    equal(shown, toast, "the success toast")
    added = wait_until(lambda: sorted(set(os.listdir(folder)) - before), "the exported file", wait=10)
    check(len(added) == 1, f"one file written: {added}")
    d.wait_for("return !document.querySelector('.swal2-container')", 10)
    check(d.script(f"return !document.querySelector('{EXPORT_PANEL}')"), "the export dialog closed")
    return os.path.join(folder, added[0])


# Placed by their centres, on the 80 x 40 mm label (302 x 151 design px) the case sets up.
EXPORTED_SHAPES = [
    {"type": "qrcode", "id": "q", "x": 60, "y": 60, "width": 80, "height": 80, "text": "https://tiklon.app"},
    # Characters the file keeps as they are, and the ones it must escape.
    {"type": "text", "id": "t", "x": 200, "y": 40, "width": 150, "height": 16, "text": 'Café ✓ "x" \\ a\tb',
     **TEXT_LOOK},
]


def case_export_files(binary, box):
    """In main: the bottom bar's label setup sets an 80 x 40 mm label; a PNG, a PDF and a JSON design
    file exported through the real save dialog are that label at the chosen resolution, and the file."""
    folder = box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)  # the save dialog is given only a name, so it opens in the program's working folder
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    url = d.cmd("GET", "/url")
    d.cmd("POST", "/url", {"url": url.split("?")[0] + "?tiklon-test-hooks"})
    d.wait_for("return !!(window.__tiklonStores && window.Konva && Konva.stages.length)", 30)
    equal(d.cmd("POST", "/execute/async", {"script": LOAD_DESIGN, "args": [EXPORTED_SHAPES, SHAPE_BASE]}, 30), True,
          "the design loaded")
    # A name holding a character that file names may not: the proposed name has "_" in its place.
    d.script("window.labelName = 'Café/Box'; return true;")

    size_text = "return document.querySelector('button[title=\"Configure Label Size\"]').textContent"
    equal(d.script(size_text), "60 × 30 mm", "the bottom bar's label size")
    screenshot(d, BOTTOM_BAR_SCREENSHOT, "the bottom bar in main")
    press(d, "button[title='Configure Label Size']", "", "the label size button")
    d.wait_for("return !!document.querySelector('[role=dialog] [aria-label=\"Width Presets\"]')", 10)
    press(d, "[aria-label='Width Presets'] button", "80", "the 80 mm width preset")
    press(d, "[aria-label='Height Presets'] button", "40", "the 40 mm height preset")
    screenshot(d, LABEL_SETUP_SCREENSHOT, "the label setup in main")
    press(d, "button", "Apply Changes", "Apply Changes")
    d.wait_for("return labelWidth === 80 && labelHeight === 40", 10)
    equal(d.script(size_text), "80 × 40 mm", "the label size after the setup")
    equal(d.script("return window.__tiklonStores.design.getState().canvasSizePixels.width / pixelsPerMm"), 80,
          "the canvas took the label")
    today = time.strftime("%Y-%m-%d", time.gmtime())

    png = export_through_dialog(d, folder, "PNG Image", 300, "Design successfully exported as PNG (300 DPI)!",
                                EXPORT_SCREENSHOT)
    equal(os.path.basename(png), f"Café_Box-300dpi-{today}.png", "the proposed PNG name")
    # 80 x 40 mm is 302.36 x 151.18 design px; at 300 dpi, times 3.125, fractions dropped.
    equal(run_tool("identify", "-format", "%m %w %h", png), "PNG 944 472", "the PNG")
    # Without the background the label is transparent; laid on white, its QR code reads back.
    flat = box.path("flat.png")
    run_tool("convert", png, "-background", "white", "-flatten", flat)
    equal(run_tool("zbarimg", "-q", "--raw", flat).strip(), "https://tiklon.app", "the QR code read back")

    pdf = export_through_dialog(d, folder, "PDF Document", 203, "Design successfully exported as PDF (203 DPI)!")
    equal(os.path.basename(pdf), f"Café_Box-203dpi-{today}.pdf", "the proposed PDF name")
    info = dict(line.split(":", 1) for line in run_tool("pdfinfo", pdf).splitlines() if ":" in line)
    equal(info["Pages"].strip(), "1", "PDF pages")
    page = info["Page size"].split()
    check(abs(float(page[0]) - 226.772) < 0.01 and abs(float(page[2]) - 113.386) < 0.01,
          f"the PDF page is the label in points: {info['Page size']}")
    images = run_tool("pdfimages", "-list", pdf).splitlines()[2:]
    check(len(images) >= 1, "the PDF holds the label image")
    equal(images[0].split()[3:5], ["639", "319"], "the image's pixels at 203 dpi")

    path = export_through_dialog(d, folder, "JSON Data", 203, "Design successfully exported as JSON!")
    equal(os.path.basename(path), f"Café_Box-203dpi-{today}.json", "the proposed JSON name")
    raw = open(path, "rb").read()
    check(not raw.startswith(b"\xef\xbb\xbf") and not raw.endswith(b"\n"), "no byte-order mark, no final line break")
    text = raw.decode("utf-8")
    data = json.loads(text)
    # A two-blank pretty-printer that keeps non-ASCII characters writes the same text back.
    equal(json.dumps(data, indent=2, ensure_ascii=False), text, "the file's layout")
    check("Café ✓" in text, "non-ASCII characters stand as themselves")
    equal(list(data), ["className", "attrs", "children", "designSize", "labelProperties", "exportInfo"], "the keys")
    equal(data["labelProperties"], {"designKey": "", "name": "Café/Box", "templateId": 0, "labelWidth": 80,
                                    "labelHeight": 40, "labelType": "rectangle", "margin": 0}, "the label")
    equal(data["designSize"], data["attrs"], "the design size")
    layer = data["children"][0]
    equal([(n["className"], n["attrs"]["id"]) for n in layer["children"]], [("Image", "q"), ("Rect", "t")],
          "the shapes in z-order")
    equal(layer["children"][1]["attrs"]["text"], EXPORTED_SHAPES[1]["text"], "the text as it was")
    info = data["exportInfo"]
    equal([info["format"], info["version"], len(info["exportedAt"]), info["exportedAt"][-1]],
          ["Tiklon Design File", "1.1", 24, "Z"], "the file's identity")


class WindowManager:
    """A light window manager on the test display: maximising and iconifying are its work."""

    def __init__(self, box):
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=box.env, stdout=subprocess.DEVNULL,
                                     stderr=open(box.path("openbox.log"), "ab"))
        wait_until(lambda: self.proc.poll() is not None or "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True, timeout=10).stdout,
            "the window manager to start", wait=15)
        check(self.proc.poll() is None, "openbox did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def window_geometry(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True,
                         timeout=10).stdout
    g = dict(line.split("=", 1) for line in out.split())
    return {"x": int(g["X"]), "y": int(g["Y"]), "width": int(g["WIDTH"]), "height": int(g["HEIGHT"])}


def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, timeout=10).stdout.split()
    return int(out[0]), int(out[1])


def net_wm_state(wid):
    return subprocess.run(["xprop", "-id", wid, "_NET_WM_STATE"], capture_output=True, text=True, timeout=10).stdout


def click(x, y, repeat=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True, timeout=10)
    time.sleep(0.1)
    subprocess.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"], check=True, timeout=10)


# Counts the page's answered start_dragging calls: a drag may start only once the page has seen the press
# and the window has been asked to follow (right after the hand-over the page can take a moment).
WATCH_DRAG_REQUESTS = (
    "window.__dragRequests = 0; const b = window.__TIKLON_BRIDGE__; const post = b.post.bind(b);"
    "b.post = (m) => { const p = post(m);"
    "  if (m.cmd === 'plugin:window|start_dragging') p.then(() => window.__dragRequests++, () => {});"
    "  return p; };"
    "return true;")


def settle(d):
    """Waits until the page has drawn two frames: what a resize set off is done, and new presses are seen at once."""
    d.cmd("POST", "/execute/async", {"script": "const done = arguments[0];"
                                               "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));",
                                     "args": []})


def header_drag(d, x, y, dx, dy):
    """Presses at (x, y) and, once the page has asked the window to follow, moves by (dx, dy) and releases."""
    asked = d.script("return window.__dragRequests")
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True, timeout=10)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mousedown", "1"], check=True, timeout=10)
    d.wait_for("return window.__dragRequests > arguments[0]", 10, asked)
    for i in range(1, 11):
        subprocess.run(["xdotool", "mousemove", str(x + dx * i // 10), str(y + dy * i // 10)], check=True, timeout=10)
        time.sleep(0.03)
    subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=10)


# Page positions of the header's parts: each window button's centre, and a point of free bar space.
HEADER_PLACES = (
    "const centre = (el) => { const r = el.getBoundingClientRect();"
    "  return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; };"
    "const button = (name) => document.querySelector(`.app-header button[aria-label='${name}']`);"
    "const title = document.querySelector('.app-header button').getBoundingClientRect();"
    "const undo = button('Undo').getBoundingClientRect();"
    "return {minimize: centre(button('Minimize window')), maximize: centre(button('Maximize window')),"
    "  close: centre(button('Close window')), free: [Math.round((title.right + undo.left) / 2), 24],"
    "  maximizeTitle: button('Maximize window').title};")


def case_header_window_buttons(binary, box):
    """The header's buttons minimise, maximise, restore and close the real main window; its free space drags it."""
    wm = WindowManager(box)
    try:
        d = box.driver()
        d.start(PROGRAM_NAME, binary)
        main_shown(d)
        pid = d.program_pids()[0]
        wid = windows_named(MAIN_TITLE)[0]
        places = d.wait_for(HEADER_PLACES, 20)
        equal(places["maximizeTitle"], "Maximize", "the maximise button at start")
        at = lambda name, g: (g["x"] + places[name][0], g["y"] + places[name][1])  # noqa: E731

        # Dragging free bar space moves the window by as much as the pointer moved.
        d.script(WATCH_DRAG_REQUESTS)
        start = window_geometry(wid)
        # Up and to the left, so that the whole window stays on the screen.
        header_drag(d, *at("free", start), -20, -50)
        try:
            moved = wait_until(lambda: (g := window_geometry(wid))["x"] - start["x"] == -20 and
                               g["y"] - start["y"] == -50 and g, "the window to move", wait=5)
        except Failure:
            raise Failure(f"dragged by the header from {start} to {window_geometry(wid)}, not by -20, -50") from None

        # Maximise fills the screen and the button turns into Restore (the resized notification).
        click(*at("maximize", moved))
        screen = screen_size()
        wait_until(lambda: (g := window_geometry(wid))["width"] == screen[0] and g["height"] == screen[1],
                   "the window to fill the screen", wait=10)
        d.wait_for("return document.querySelector(\"[aria-label='Maximize window']\").title === 'Restore'", 10)
        check(d.call("plugin:window|is_maximized") == {"ok": True}, "maximised")
        # A double click on the bar (the framework's own toggle) restores: the button follows again.
        full = window_geometry(wid)
        settle(d)
        places = d.script(HEADER_PLACES)
        click(*at("free", full), repeat=2)
        wait_until(lambda: window_geometry(wid)["width"] == moved["width"], "the window to be restored", wait=10)
        d.wait_for("return document.querySelector(\"[aria-label='Maximize window']\").title === 'Maximize'", 10)
        restored = window_geometry(wid)
        equal([restored["width"], restored["height"]], [moved["width"], moved["height"]], "the size restored")
        places = d.script(HEADER_PLACES)

        # A right click on the canvas opens the context menu in the real window; seen in a screenshot.
        add_text = d.script("const r = document.querySelector(\"[aria-label='Add Text']\").getBoundingClientRect();"
                            "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]")
        click(restored["x"] + add_text[0], restored["y"] + add_text[1])
        centre = d.wait_for("const s = Konva.stages[0]; const r = s.container().getBoundingClientRect();"
                          "const sh = s.getLayers()[0].getChildren().find((n) => n.id() && n.id().length === 36);"
                          "return sh && [Math.round(r.x + s.x() + sh.x() * s.scaleX()),"
                          "  Math.round(r.y + s.y() + sh.y() * s.scaleY())]", 10)
        subprocess.run(["xdotool", "mousemove", str(restored["x"] + centre[0]), str(restored["y"] + centre[1])],
                       check=True, timeout=10)
        time.sleep(0.1)
        subprocess.run(["xdotool", "click", "3"], check=True, timeout=10)
        heading = d.wait_for("const m = document.querySelector('[role=menu]');"
                             "return m && m.firstElementChild.textContent", 10)
        equal(heading, "Text", "the context menu's heading")
        time.sleep(0.3)
        subprocess.run(["import", "-window", "root", CHROME_SCREENSHOT], check=True, timeout=30)
        print(f"screenshot of the editor with its context menu: {CHROME_SCREENSHOT}")
        # A press outside (on the sidebar's free space) closes it.
        click(restored["x"] + 5, restored["y"] + restored["height"] - 80)
        d.wait_for("return !document.querySelector('[role=menu]')", 10)

        # Minimise hides the window; the window manager brings it back.
        click(*at("minimize", restored))
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in net_wm_state(wid) and not windows_named(MAIN_TITLE),
                   "the window to be minimised", wait=10)
        subprocess.run(["xdotool", "windowactivate", "--sync", wid], capture_output=True, timeout=15)
        wait_until(lambda: windows_named(MAIN_TITLE), "the window to come back", wait=10)

        # Close ends the program without asking, although the design has an unsaved text.
        back = window_geometry(wid)
        click(*at("close", back))
        wait_gone(pid, 30)
        d.session = None
    finally:
        wm.stop()


# A design for the properties panel and the quick toolbar in main: one shape of each kind the panel
# has sections for, and two rectangles to edit together. The image's bitmap is made in the page.
PANEL_DESIGN = [
    {"type": "text", "id": "text", "x": 50, "y": 14, "width": 80, "height": 16, "text": "Hello Tiklon", **TEXT_LOOK},
    {"type": "path-text", "id": "path", "x": 190, "y": 36, "width": 60, "height": 60, "text": "ROUND TEXT",
     **TEXT_LOOK, "fontSize": 9},
    {"type": "barcode", "id": "barcode", "x": 60, "y": 55, "width": 80, "height": 40, "format": "EAN13",
     "text": "123", "fontSize": 9},
    {"type": "qrcode", "id": "qr", "x": 135, "y": 40, "width": 45, "height": 45, "text": "https://tiklon.app"},
    {"type": "image", "id": "image", "x": 190, "y": 92, "width": 50, "height": 25, "originalWidth": 200,
     "originalHeight": 100, "hasCrop": True, "cropLeft": 20, "cropTop": 0, "cropRight": 180, "cropBottom": 100},
    {"type": "rectangle", "id": "r1", "x": 30, "y": 98, "width": 20, "height": 10, "strokeWidth": 1},
    {"type": "rectangle", "id": "r2", "x": 100, "y": 98, "width": 40, "height": 10, "strokeWidth": 1},
]
CHECKER_BITMAP = """
const canvas = document.createElement('canvas');
canvas.width = 200; canvas.height = 100;
const c = canvas.getContext('2d');
for (let x = 0; x < 200; x += 10) for (let y = 0; y < 100; y += 10) {
  c.fillStyle = (x + y) % 20 ? '#1d4ed8' : '#fbbf24'; c.fillRect(x, y, 10, 10);
}
return canvas.toDataURL('image/png');
"""
SELECT = """
const d = window.__tiklonStores.design.getState();
d.clearSelection();
for (const id of arguments[0]) window.__tiklonStores.design.getState().selectShape(id, true);
return true;
"""
STORED = "return window.__tiklonStores.design.getState().shapes.find((s) => s.id === arguments[0])"
PANEL_SCROLL = ("const c = document.querySelector('aside[aria-label=\"Properties panel\"] .always-show-scrollbar');"
                "return {overflow: c.scrollHeight - c.clientHeight, bar: c.offsetWidth - c.clientWidth,"
                "  bottom: c.getBoundingClientRect().bottom, window: innerHeight}")
PANEL_FIELD = ("return [...document.querySelectorAll('aside[aria-label=\"Properties panel\"] label')]"
               ".find((l) => l.textContent === arguments[0])?.htmlFor ?? null")


def element(d, css):
    found = d.cmd("POST", "/element", {"using": "css selector", "value": css})
    return next(iter(found.values()))


def type_into(d, css, text):
    """Keys typed into a field of the page as the user would, one input event each."""
    el = element(d, css)
    d.cmd("POST", f"/element/{el}/clear", {})
    d.cmd("POST", f"/element/{el}/value", {"text": text})


def case_panels_in_main(binary, box):
    """Main's web view shows the properties panel and the quick toolbar for each kind and for a mixed
    selection (saved as screenshots); the panel scrolls with a scrollbar that stays; a width typed into
    the panel changes both selected shapes, a crop handle dragged with the pointer moves its edge, and the
    barcode check goes once the toolbar's value field holds a valid value."""
    d = editor_with_test_hooks(binary, box)
    bitmap = d.script(CHECKER_BITMAP)
    design = [{**s, "src": bitmap} if s["type"] == "image" else s for s in PANEL_DESIGN]
    equal(d.cmd("POST", "/execute/async", {"script": LOAD_DESIGN, "args": [design, SHAPE_BASE]}, 30), True,
          "the design loaded")

    for name, ids in (("text", ["text"]), ("path-text", ["path"]), ("barcode", ["barcode"]), ("qrcode", ["qr"]),
                      ("image", ["image"]), ("text-and-path-text", ["text", "path"]),
                      ("two-rectangles", ["r1", "r2"])):
        d.script(SELECT, ids)
        d.wait_for("return !!document.querySelector('[role=\"toolbar\"]')", 10)
        d.cmd("POST", "/execute/async", {"script": "const done = arguments[0];"
              "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));", "args": []}, 10)
        time.sleep(1)  # the frame reaches the screen a little after the page has drawn it
        shot = f"/tmp/tiklon-panel-{name}.png"
        subprocess.run(["import", "-window", "root", shot], check=True, timeout=30)
        print(f"panel for {name}: {shot}")
        if name == "barcode":
            # The barcode's sections run past the window: the panel scrolls, with a scrollbar that stays.
            scroll = d.script(PANEL_SCROLL)
            check(scroll["overflow"] > 0 and scroll["bar"] > 0 and scroll["bottom"] <= scroll["window"],
                  f"the panel's scrolling: {scroll}")

    # Two rectangles at once: the width typed into the panel goes to both, about their own centres.
    width_id = d.script(PANEL_FIELD, "Width (mm)")
    check(width_id, "no Width (mm) field")
    type_into(d, f"[id='{width_id}']", "10.5")
    for rid, x in (("r1", 30), ("r2", 100)):
        r = d.script(STORED, rid)
        check(abs(r["width"] - 10.5 * 3.779528) < 1e-6 and r["x"] == x, f"{rid} after typing: {r}")

    # The crop's left handle, dragged with the pointer of the X server: the edge and the width follow.
    d.script(SELECT, ["image"])
    ids = windows_named(MAIN_TITLE)
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]], capture_output=True, text=True,
                         timeout=10).stdout
    g = dict(line.split("=", 1) for line in out.split())
    p = d.wait_for("const r = document.querySelector('[data-testid=\"crop-preview\"]')?.getBoundingClientRect();"
                   "return r && r.height > 60 && {x: r.x, y: r.y, width: r.width, height: r.height}", 10)
    before = d.script(STORED, "image")
    start_x = int(g["X"]) + round(p["x"] + p["width"] * 20 / 200)
    y = int(g["Y"]) + round(p["y"] + p["height"] / 2)
    pointer_drag(start_x, y, round(p["width"] * 0.3), 0)
    after = d.script(STORED, "image")
    check(after["cropLeft"] > 70 and after["cropLeft"] < 90, f"the left edge after the drag: {after['cropLeft']}")
    check(abs(after["width"] - (180 - after["cropLeft"]) / 160 * before["width"]) < 1e-6,
          f"the width after the drag: {after['width']}")

    # The barcode check goes once the toolbar's value field holds a valid EAN-13.
    d.script(SELECT, ["barcode"])
    d.wait_for("return !!document.querySelector('aside [role=\"alert\"]')", 10)
    type_into(d, "input[title='Value']", "1234567890128")
    d.wait_for("return !document.querySelector('aside [role=\"alert\"]')", 10)
    equal(d.script(STORED, "barcode")["text"], "1234567890128", "the value typed into the toolbar")


CASES = {
    "answer_key_order": case_answer_key_order,
    "hung_print_server": case_hung_print_server,
    "handover": case_handover,
    "page_ready": case_page_ready,
    "second_start": case_second_start,
    "label_settings_restart": case_label_settings_restart,
    "canvas_in_main": case_canvas_in_main,
    "codes_in_main": case_codes_in_main,
    "header_window_buttons": case_header_window_buttons,
    "print_in_main": lambda binary, box: case_print_in_main(binary, box, editor_with_test_hooks),
    "export_files": case_export_files,
    "panels_in_main": case_panels_in_main,
}


def main(cases=CASES, sandbox=AppSandbox):
    """Runs one case of `cases` (by default this file's own) on a fresh sandbox of that kind."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    box = sandbox()
    ok = False
    try:
        # Cases share one X display: the program of an earlier case may still be on its way out,
        # and every case counts the program's windows by title.
        wait_until(lambda: not windows_named(MAIN_TITLE, visible_only=False)
                   and not windows_named(SPLASH_TITLE, visible_only=False),
                   "the windows of an earlier run to go", wait=30)
        cases[args.case](os.path.abspath(args.program), box)
        ok = True
    except (Failure, WebDriverError) as e:
        print(f"FAIL {args.case}: {e}")
    except TimeoutError:
        # A request to the driver that got no answer: the window, or the program, stopped answering.
        print(f"FAIL {args.case}: a request to the driver timed out")
        traceback.print_exc()
    finally:
        box.cleanup(keep=not ok)
    if ok:
        print(f"ok {args.case}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
