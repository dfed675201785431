"""End-to-end cases of the shapes as main draws them (run under Xvfb): an outline at least as wide as its
shape's smaller side covers the shape, typed in the properties panel and read off the screen, on the
canvas and in the 203 dpi label image of every closed kind; a narrower one draws as stroked about the
drawn box, pixel for pixel.

    test_shapes.py --program PATH CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.editor import start_editor  # noqa: E402
from e2e_support.page import settle  # noqa: E402
from e2e_support.program import main_window  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screen_rgb, screenshot  # noqa: E402
from e2e_support.xinput import click_at, click_on_screen, press_chord  # noqa: E402

# The page script of the outline cases, shared with the browser test in chromium.
OUTLINE_COVERAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "frontend", "tests",
                                "browser", "outlineCoverage.js")
OUTLINE_COLOUR = (255, 0, 0)
SHOW = "window.__outlines.show(arguments[0]).then(arguments[arguments.length - 1]);"
CHECK = "window.__outlines.check(arguments[0]).then(arguments[arguments.length - 1]);"
STROKE_WIDTHS = "window.__tiklonStores.design.getState().shapes.map((s) => s.strokeWidth).join()"


def screen_shows(d, window, region, fault, what, wait=10):
    """Waits until `fault` of the screen's region of the page (rows of (r, g, b)) answers None: the page
    has drawn it, and the frame reaches the screen a moment later. Fails with its last answer."""
    settle(d, 3)
    deadline = time.monotonic() + wait
    while True:
        px = screen_rgb(window["x"] + region["left"], window["y"] + region["top"], region["width"], region["height"])
        why = fault(px)
        if why is None:
            return
        check(time.monotonic() < deadline, f"{what}: {why}")
        time.sleep(0.2)


def covered(shown):
    """The fault of a screen region whose pixels inside the shape are not all the outline's colour."""
    left, top = shown["region"]["left"], shown["region"]["top"]
    def fault(px):
        off = sum(1 for x, y in shown["inside"] if px[y - top][x - left] != OUTLINE_COLOUR)
        return f"{off} of {len(shown['inside'])} pixels inside the shape are not its outline's colour" if off else None
    return fault


def case_outlines_cover(run):
    """The Stroke Width step buttons' top value, 20, typed on a 20 x 20 rectangle outlined 19 px wide covers
    it on the screen. Each closed kind at 20 x 20 and 60 x 40, outlined half its smaller side, the side
    less 1, the side, twice it and 1e9 px wide: from the side on every pixel inside the shape is the
    outline's colour on the screen, the canvas and the 203 dpi label image; below it they are the pixels
    of the outline stroked about the drawn box, the screen showing the canvas as it is."""
    d = start_editor(run)
    window = main_window()
    with open(OUTLINE_COVERAGE, encoding="utf-8") as f:
        cases = d.script(f"window.__outlines = {f.read().strip()}; return window.__outlines.cases;")
    equal(len(cases), 40, "the outline cases")

    typed = next(i for i, c in enumerate(cases) if (c["type"], c["width"], c["strokeWidth"]) == ("rectangle", 20, 19))
    shown = d.script_async(SHOW, typed)
    equal(shown["zoom"], 1, "the canvas zoom")
    region = shown["region"]
    middle = (window["x"] + region["left"] + region["width"] // 2, window["y"] + region["top"] + region["height"] // 2)
    click_at(*middle)
    field = "input[title='Stroke Width']"
    d.wait_for(f"return !!document.querySelector(\"{field}\")", 10)
    click_on_screen(d, field, window)
    for key in ("ctrl+a", "2", "0", "Return"):
        press_chord(key)
    d.wait_for(f"return {STROKE_WIDTHS} === '20'", 10)
    # A press on the label below the shape (the context button stands at its right) lets the selection
    # go, and its frame with it.
    click_at(middle[0], middle[1] + 45)
    d.wait_for("return window.__tiklonStores.design.getState().selectedShapes.length === 0", 10)
    screen_shows(d, window, region, covered(shown), "the rectangle outlined 20 px wide typed")
    screenshot(run.box, "typed-outline-20", d, area=window)

    for i, c in enumerate(cases):
        # One case a script: all of them in one would outlast the driver's 30 s on a slow machine.
        equal(d.script_async(CHECK, i), [], "the canvas and the label image of the window's WebKit")
        what = f"{c['type']} {c['width']} x {c['height']} outlined {c['strokeWidth']} px wide on the screen"
        shown = d.script_async(SHOW, i)
        if c["covers"]:
            screen_shows(d, window, shown["region"], covered(shown), what)
            continue
        rgba = d.script("return window.__outlines.canvasRegion(arguments[0])", shown["region"])
        width = shown["region"]["width"]
        canvas = [[tuple(rgba[(y * width + x) * 4:(y * width + x) * 4 + 3]) for x in range(width)]
                  for y in range(shown["region"]["height"])]
        screen_shows(d, window, shown["region"], lambda px: None if px == canvas else "not the canvas's pixels", what)


CASES = {"outlines_cover": case_outlines_cover}

if __name__ == "__main__":
    sys.exit(main(CASES))
