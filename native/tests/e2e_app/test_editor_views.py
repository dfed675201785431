"""End-to-end checks of the editor's views in the real main window (run under Xvfb), driven by real
pointer input: the shape gallery adds a shape; the layers list shows ordinary names whole, hides a shape
and restacks one by a row drag, which the keyboard's undo takes back.

    test_editor_views.py --program PATH CASE

Runs on test_app.py's sandbox and case runner.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_app import MAIN_TITLE, click, editor_with_test_hooks, main, settle, window_geometry, windows_named  # noqa: E402
from test_framework import Failure, check, equal  # noqa: E402
from webdriver import WebDriverError  # noqa: E402

GALLERY_SCREENSHOT = "/tmp/tiklon-shape-gallery-main.png"
LAYERS_SCREENSHOT = "/tmp/tiklon-layers-main.png"

# Page position of the centre of the first element matching a selector, scrolled into view (a tile low
# in the gallery), or null while there is none.
CENTRE_OF = ("const el = document.querySelector(arguments[0]); if (!el) return null;"
             "el.scrollIntoView({block: 'nearest'}); const r = el.getBoundingClientRect();"
             "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];")
SHAPES = ("return window.__tiklonStores.design.getState().shapes"
          ".map((s) => ({id: s.id, type: s.type, width: s.width, height: s.height, visible: s.visible}));")
ROW_IDS = "return [...document.querySelectorAll('li[data-layer-id]')].map((li) => li.dataset.layerId);"
GALLERY = "[role=dialog][aria-labelledby]"
# Whether the canvas shows the shape of id arguments[0] (a hidden shape has no node at all).
SHOWN = "(Konva.stages[0].findOne('#' + arguments[0])?.isVisible() ?? false)"
# Each row's name with the width it needs and the width its field gives it.
NAME_FITS = ("return [...document.querySelectorAll('li[data-layer-id] input')]"
             ".map((f) => [f.value, f.scrollWidth, f.clientWidth]);")


def place(d, selector, wait=10):
    return d.wait_for(CENTRE_OF, wait, selector)


def press(d, origin, selector):
    """A real click on the element's centre."""
    x, y = place(d, selector)
    click(origin["x"] + x, origin["y"] + y)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


def row_drag(start, targets):
    """Presses at `start`, passes over each target point in small steps, and releases on the last."""
    xdo("mousemove", *map(str, start))
    time.sleep(0.1)
    xdo("mousedown", "1")
    x, y = start
    for tx, ty in targets:
        for i in range(1, 11):
            xdo("mousemove", str(x + (tx - x) * i // 10), str(y + (ty - y) * i // 10))
            time.sleep(0.03)
        x, y = tx, ty
        time.sleep(0.2)
    xdo("mouseup", "1")


def add_from_gallery(d, origin, tile):
    press(d, origin, "button[aria-label='Add Shape']")
    place(d, f"{GALLERY} button[aria-label='{tile}']")
    press(d, origin, f"{GALLERY} button[aria-label='{tile}']")
    d.wait_for(f"return !document.querySelector(\"{GALLERY}\")", 10)


def case_gallery_and_layers(binary, box):
    d = editor_with_test_hooks(binary, box)
    origin = window_geometry(windows_named(MAIN_TITLE)[0])

    # The gallery, opened from the sidebar, shows its 44 tiles; the heart adds a 50 × 50 px outline on
    # the 60 × 30 mm label (its bounds are 34.24 × 34.52 units) and closes the dialog.
    press(d, origin, "button[aria-label='Add Shape']")
    equal(d.wait_for(f"const n = document.querySelectorAll(\"{GALLERY} section button\").length; return n || null", 10),
          44, "tiles in the gallery")
    settle(d)
    time.sleep(0.3)  # the frame reaches the screen a little after the page has drawn it
    subprocess.run(["import", "-window", "root", GALLERY_SCREENSHOT], check=True, timeout=30)
    print(f"the shape gallery in main: {GALLERY_SCREENSHOT}")
    press(d, origin, f"{GALLERY} button[aria-label='Heart']")
    d.wait_for(f"return !document.querySelector(\"{GALLERY}\")", 10)
    [heart] = d.wait_for(SHAPES.replace("return ", "const s = ") + " return s.length === 1 && s;", 10)
    equal([heart["type"], heart["width"], heart["height"]], ["geometry", 50, 50], "the heart added")
    check(d.script("return !!Konva.stages[0].findOne('#' + arguments[0])", heart["id"]), "the heart is drawn")

    add_from_gallery(d, origin, "Circle")
    press(d, origin, "button[aria-label='Add Text']")
    shapes = d.wait_for(SHAPES.replace("return ", "const s = ") + " return s.length === 3 && s;", 10)
    heart_id, circle_id, text_id = (s["id"] for s in shapes)

    # The layers list, top-most first.
    press(d, origin, "button[aria-label='Layers']")
    equal(d.wait_for(ROW_IDS.replace("return ", "const r = ") + " return r.length === 3 && r;", 10),
          [text_id, circle_id, heart_id], "rows top-most first")

    # Names as a design soon has them fit their fields whole, so that rows of one kind tell apart.
    d.script("window.__tiklonStores.design.getState().updateShapes(arguments[0])",
             [{"id": heart_id, "props": {"name": "Geometry 10"}}, {"id": circle_id, "props": {"name": "Rectangle 12"}}])
    fits = d.wait_for(NAME_FITS.replace("return ", "const f = ") + " return f[2]?.[0] === 'Geometry 10' && f;", 10)
    print(f"layer names (name, needed px, field px): {fits}")
    cut = [name for name, needed, given in fits if needed > given]
    check(not cut, f"names cut in the layers list: {cut}")

    # The eye hides the circle on the canvas; its row stays.
    press(d, origin, f"li[data-layer-id='{circle_id}'] button[aria-label='Hide']")
    d.wait_for(f"return !({SHOWN})", 10, circle_id)
    equal([s["visible"] for s in d.script(SHAPES)], [True, False, True], "only the circle hidden")

    # The heart's row (last) dragged by its grip over the circle's and the text's rows: it goes on top.
    grip = place(d, f"li[data-layer-id='{heart_id}'] svg")
    over = [place(d, f"li[data-layer-id='{i}']") for i in (circle_id, text_id)]
    row_drag((origin["x"] + grip[0], origin["y"] + grip[1]), [(origin["x"] + x, origin["y"] + y) for x, y in over])
    try:
        d.wait_for("const s = window.__tiklonStores.design.getState().shapes;"
                   "return s[s.length - 1].id === arguments[0]", 10, heart_id)
    except WebDriverError:
        raise Failure(f"the row drag left the order {[s['id'] for s in d.script(SHAPES)]}") from None
    equal(d.script(ROW_IDS), [heart_id, text_id, circle_id], "rows after the drag")
    settle(d)
    time.sleep(0.3)
    subprocess.run(["import", "-window", "root", LAYERS_SCREENSHOT], check=True, timeout=30)
    print(f"the layers list in main: {LAYERS_SCREENSHOT}")

    # Ctrl+Z takes the move back, then the hiding.
    xdo("key", "ctrl+z")
    d.wait_for("const r = [...document.querySelectorAll('li[data-layer-id]')].map((li) => li.dataset.layerId);"
               "return r[0] === arguments[0]", 10, text_id)
    xdo("key", "ctrl+z")
    d.wait_for(f"return {SHOWN}", 10, circle_id)


CASES = {"gallery_and_layers": case_gallery_and_layers}

if __name__ == "__main__":
    sys.exit(main(CASES))
