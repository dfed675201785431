"""End-to-end cases of the editor's panels in the real main window (run under Xvfb): the properties
panel and the quick toolbar for each kind of shape and for mixed selections, edited with the keyboard
and the pointer; numbers typed past the step buttons' ranges held as typed, and one the design cannot
hold refused with its bound; the shape gallery adding a shape, and the layers list showing ordinary names whole,
hiding a shape and restacking one by a row drag, which the keyboard's undo takes back, a quick
stroke down a long list landing on the row it ends on, a drag in a row's name field selecting its
text, and a list of hundreds of rows built only where it is shown, every row there to scroll to and
restack, a name field keeping the focus while it scrolls away. Driven by real pointer input where the
case says so.

    test_panels.py --program PATH CASE
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import Failure, check, equal  # noqa: E402
from e2e_support.editor import TEXT_LOOK, load_design, start_editor  # noqa: E402
from e2e_support.page import press_button, type_into, wait_alerts_gone  # noqa: E402
from e2e_support.program import main_window  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screenshot  # noqa: E402
from e2e_support.webdriver import WebDriverError  # noqa: E402
from e2e_support.xinput import click_on_screen, drag, on_screen, press_chord  # noqa: E402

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


def case_panels_in_main(run):
    """Main's web view shows the properties panel and the quick toolbar for each kind and for a mixed
    selection (saved as screenshots); the panel scrolls with a scrollbar that stays; a width typed into
    the panel changes both selected shapes, a crop handle dragged with the pointer moves its edge, and the
    barcode check goes once the toolbar's value field holds a valid value."""
    d = start_editor(run)
    bitmap = d.script(CHECKER_BITMAP)
    load_design(d, [{**s, "src": bitmap} if s["type"] == "image" else s for s in PANEL_DESIGN])

    for name, ids in (("text", ["text"]), ("path-text", ["path"]), ("barcode", ["barcode"]), ("qrcode", ["qr"]),
                      ("image", ["image"]), ("text-and-path-text", ["text", "path"]),
                      ("two-rectangles", ["r1", "r2"])):
        d.script(SELECT, ids)
        d.wait_for("return !!document.querySelector('[role=\"toolbar\"]')", 10)
        screenshot(run.box, f"panel-{name}", d)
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
    window = main_window()
    p = d.wait_for("const r = document.querySelector('[data-testid=\"crop-preview\"]')?.getBoundingClientRect();"
                   "return r && r.height > 60 && {x: r.x, y: r.y, width: r.width, height: r.height}", 10)
    before = d.script(STORED, "image")
    start_x = window["x"] + round(p["x"] + p["width"] * 20 / 200)
    y = window["y"] + round(p["y"] + p["height"] / 2)
    drag((start_x, y), (start_x + round(p["width"] * 0.3), y))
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


# A line, a rectangle and a text, for numbers typed past what the step buttons and lists offer.
TYPED_DESIGN = [
    {"type": "line", "id": "line", "x": 60, "y": 20, "width": 80, "height": 1, "strokeWidth": 1},
    {"type": "rectangle", "id": "box", "x": 60, "y": 70, "width": 60, "height": 30, "strokeWidth": 1},
    {"type": "text", "id": "words", "x": 170, "y": 60, "width": 60, "height": 16, "text": "Tiklon", **TEXT_LOOK},
]
ALERT = ("const t = document.querySelector('.swal2-title'); const c = document.querySelector('.swal2-html-container');"
         "return t && [t.textContent, c ? c.textContent : ''];")
FIELD_TEXT = "return document.querySelector(arguments[0])?.value ?? null"


def case_typed_past_steps(run):
    """Numbers typed in main past the step buttons' ranges and the lists are stored as typed: a stroke width
    of 25 on a line and a rectangle, font sizes 600 and 1200 on a text, a width of 1,100 mm in the panel. A
    stroke width the design cannot hold (below 0) is refused with the alert that names its bound, and the
    field shows what the design holds."""
    d = start_editor(run)
    load_design(d, TYPED_DESIGN)
    width = "input[title='Stroke Width']"
    d.script(SELECT, ["line", "box"])
    d.wait_for(f"return !!document.querySelector(\"{width}\")", 10)
    type_into(d, width, "25")
    equal([d.script(STORED, i)["strokeWidth"] for i in ("line", "box")], [25, 25], "the stroke width typed")

    type_into(d, width, "-3")
    equal(d.wait_for(ALERT, 10), ["Design Limit Reached",
                                  "Stroke Width: -3 px is below the smallest a design can hold, 0 px."], "the refusal")
    screenshot(run.box, "typed-stroke-width-refused", d)
    press_button(d, ".swal2-confirm")
    wait_alerts_gone(d)
    equal([d.script(STORED, "box")["strokeWidth"], d.script(FIELD_TEXT, width)], [25, "25"],
          "the design and the field after the refusal")

    d.script(SELECT, ["words"])
    size = "input[title='Font Size']"
    d.wait_for(f"return !!document.querySelector(\"{size}\")", 10)
    for typed in ("600", "1200"):
        type_into(d, size, typed)
        equal([d.script(STORED, "words")["fontSize"], d.script(FIELD_TEXT, size)], [int(typed), typed],
              f"the font size {typed} typed")
    screenshot(run.box, "typed-font-size-1200", d)

    d.script(SELECT, ["box"])
    width_id = d.wait_for(PANEL_FIELD, 10, "Width (mm)")
    type_into(d, f"[id='{width_id}']", "1100")
    r = d.script(STORED, "box")
    check(abs(r["width"] - 1100 * 3.779528) < 1e-6, f"the width typed in the panel: {r['width']}")


SHAPES = ("return window.__tiklonStores.design.getState().shapes"
          ".map((s) => ({id: s.id, type: s.type, width: s.width, height: s.height, visible: s.visible}));")
ROW_IDS = "return [...document.querySelectorAll('li[data-layer-id]')].map((li) => li.dataset.layerId);"
GALLERY = "[role=dialog][aria-labelledby]"
# Whether the canvas shows the shape of id arguments[0] (a hidden shape has no node at all).
SHOWN = "(Konva.stages[0].findOne('#' + arguments[0])?.isVisible() ?? false)"
# Each row's name with the width it needs and the width its field gives it.
NAME_FITS = ("return [...document.querySelectorAll('li[data-layer-id] input')]"
             ".map((f) => [f.value, f.scrollWidth, f.clientWidth]);")


def drag_row(d, origin, row_id, over_ids, place):
    """Drags the row of `row_id` by its grip over the rows of `over_ids` in turn with the X pointer and
    waits until its shape is at `place` of the stack (an index of the shapes, -1 the top-most)."""
    grip = on_screen(d, f"li[data-layer-id='{row_id}'] svg", origin)
    drag(grip, *(on_screen(d, f"li[data-layer-id='{i}']", origin) for i in over_ids), held=0, at_point=0.2, released=0)
    try:
        d.wait_for("return window.__tiklonStores.design.getState().shapes.at(arguments[1]).id === arguments[0]", 10,
                   row_id, place)
    except WebDriverError:
        raise Failure(f"the drag of {row_id}'s row left the order {[s['id'] for s in d.script(SHAPES)]}") from None


def add_from_gallery(d, origin, tile):
    click_on_screen(d, "button[aria-label='Add Shape']", origin)
    click_on_screen(d, f"{GALLERY} button[aria-label='{tile}']", origin)
    d.wait_for(f"return !document.querySelector(\"{GALLERY}\")", 10)


def case_gallery_and_layers(run):
    d = start_editor(run)
    origin = main_window()

    # The gallery, opened from the sidebar, shows its 44 tiles; the heart adds a 50 × 50 px outline on
    # the 60 × 30 mm label (its bounds are 34.24 × 34.52 units) and closes the dialog.
    click_on_screen(d, "button[aria-label='Add Shape']", origin)
    equal(d.wait_for(f"const n = document.querySelectorAll(\"{GALLERY} section button\").length; return n || null", 10),
          44, "tiles in the gallery")
    screenshot(run.box, "shape-gallery-main", d)
    click_on_screen(d, f"{GALLERY} button[aria-label='Heart']", origin)
    d.wait_for(f"return !document.querySelector(\"{GALLERY}\")", 10)
    [heart] = d.wait_for(SHAPES.replace("return ", "const s = ") + " return s.length === 1 && s;", 10)
    equal([heart["type"], heart["width"], heart["height"]], ["geometry", 50, 50], "the heart added")
    check(d.script("return !!Konva.stages[0].findOne('#' + arguments[0])", heart["id"]), "the heart is drawn")

    add_from_gallery(d, origin, "Circle")
    click_on_screen(d, "button[aria-label='Add Text']", origin)
    shapes = d.wait_for(SHAPES.replace("return ", "const s = ") + " return s.length === 3 && s;", 10)
    heart_id, circle_id, text_id = (s["id"] for s in shapes)

    # The layers list, top-most first.
    click_on_screen(d, "button[aria-label='Layers']", origin)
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
    click_on_screen(d, f"li[data-layer-id='{circle_id}'] button[aria-label='Hide']", origin)
    d.wait_for(f"return !({SHOWN})", 10, circle_id)
    equal([s["visible"] for s in d.script(SHAPES)], [True, False, True], "only the circle hidden")

    # The heart's row (last) dragged by its grip over the circle's and the text's rows: it goes on top.
    drag_row(d, origin, heart_id, [circle_id, text_id], -1)
    equal(d.script(ROW_IDS), [heart_id, text_id, circle_id], "rows after the drag")
    screenshot(run.box, "layers-main", d)

    # Ctrl+Z takes the move back, then the hiding.
    press_chord("ctrl+z")
    d.wait_for("const r = [...document.querySelectorAll('li[data-layer-id]')].map((li) => li.dataset.layerId);"
               "return r[0] === arguments[0]", 10, text_id)
    press_chord("ctrl+z")
    d.wait_for(f"return {SHOWN}", 10, circle_id)


# Twelve shapes: a quick stroke from the first row to the last crosses most rows with one or two moves.
MANY_ROWS = [{"type": "rectangle", "id": f"r{i:02}", "x": 10 + 15 * i, "y": 20, "width": 10, "height": 10}
             for i in range(12)]
# Notes the rows the page is told the drag passes over, and the drag's end.
WATCH_DRAG = """
window.__rowDrag = {passed: [], ended: false};
const row = (e) => e.target.closest?.('li[data-layer-id]')?.dataset.layerId ?? '-';
for (const type of ['dragenter', 'dragover'])
  document.addEventListener(type, (e) => window.__rowDrag.passed.push(type.slice(4) + ' ' + row(e)), true);
document.addEventListener('dragend', () => { window.__rowDrag.ended = true; }, true);
return true;
"""


def case_layers_quick_drag(run):
    """The top row dragged to the bottom one in a quick stroke, as a hand does it (about 0.2 s, a move
    every few milliseconds): it lands where the pointer lets go, not a row short."""
    d = start_editor(run)
    load_design(d, MANY_ROWS)
    origin = main_window()
    click_on_screen(d, "button[aria-label='Layers']", origin)
    rows = [s["id"] for s in reversed(MANY_ROWS)]
    equal(d.wait_for(ROW_IDS.replace("return ", "const r = ") + " return r.length === 12 && r;", 10), rows,
          "rows top-most first")
    d.script(WATCH_DRAG)
    grip = on_screen(d, "li[data-layer-id='r11'] svg", origin)
    last = on_screen(d, "li[data-layer-id='r00'] svg", origin)
    drag(grip, last, steps=20, step_seconds=0.005, held=0, released=0)
    watched = d.wait_for("return window.__rowDrag.ended && window.__rowDrag", 10)
    order = [s["id"] for s in d.script(SHAPES)]
    equal(order, ["r11"] + [s["id"] for s in MANY_ROWS[:11]],
          f"the order after the stroke (the page saw {', '.join(watched['passed'])})")
    equal(d.script(ROW_IDS), rows[1:] + ["r11"], "rows after the stroke")
    screenshot(run.box, "layers-quick-drag", d)


# The page points, on the middle line of the name field of the row arguments[0], just inside the start of
# its text and just past the text's first word.
NAME_POINTS = """
const f = document.querySelector(`li[data-layer-id='${arguments[0]}'] input`);
const style = getComputedStyle(f);
const c = document.createElement('canvas').getContext('2d');
c.font = style.font;
const box = f.getBoundingClientRect();
const left = box.left + f.clientLeft + parseFloat(style.paddingLeft);
const y = box.top + box.height / 2;
return [[left + 1, y], [left + c.measureText(f.value.split(' ')[0]).width + 1, y]];
"""
NAME_SELECTION = ("const f = document.querySelector(`li[data-layer-id='${arguments[0]}'] input`);"
                  "return [f.selectionStart, f.selectionEnd, document.activeElement === f];")


def case_layers_name_drag(run):
    """A press in a row's name field and a drag across its first word select that word, as in any
    field, and move no row; a drag from the row's grip still restacks it."""
    d = start_editor(run)
    load_design(d, [{"type": "rectangle", "id": "box", "name": "Rectangle 1", "x": 40, "y": 40, "width": 30, "height": 20},
                    {"type": "text", "id": "txt", "name": "Text 1", "x": 120, "y": 40, "width": 60, "height": 16,
                     "text": "Hi", **TEXT_LOOK}])
    origin = main_window()
    click_on_screen(d, "button[aria-label='Layers']", origin)
    equal(d.wait_for(ROW_IDS.replace("return ", "const r = ") + " return r.length === 2 && r;", 10), ["txt", "box"],
          "rows top-most first")
    d.script(WATCH_DRAG)
    start, end = ((origin["x"] + round(x), origin["y"] + round(y)) for x, y in d.script(NAME_POINTS, "txt"))
    drag(start, end, steps=10, released=0.3)
    equal(d.script(NAME_SELECTION, "txt"), [0, 4, True],
          f"the name field's selection after the drag (the page saw {d.script('return window.__rowDrag')})")
    equal([s["id"] for s in d.script(SHAPES)], ["box", "txt"], "the order after the drag in the field")
    check(not d.script("return window.__rowDrag.ended"), "a row drag began in the name field")
    screenshot(run.box, "layers-name-drag", d)

    drag_row(d, origin, "txt", ["box"], 0)


# Enough rows that the list builds only a few of them.
LONG_LIST = [{"type": "rectangle", "id": f"s{i}", "x": 10 + (i % 40) * 5, "y": 10 + (i // 40) * 10, "width": 4,
              "height": 4} for i in range(600)]
LAYERS_AREA = "document.querySelector('aside[aria-label=\"Properties panel\"] .always-show-scrollbar')"


def case_layers_long_list(run):
    """600 rows: the list builds those in view, is as tall as all of them, and its last rows, scrolled to,
    restack by a drag of the grip; the top row's name field keeps the focus while the list scrolls to its
    end, and takes the keyboard's keys there."""
    d = start_editor(run)
    load_design(d, LONG_LIST)
    origin = main_window()
    click_on_screen(d, "button[aria-label='Layers']", origin)
    built = d.wait_for(ROW_IDS.replace("return ", "const r = ") + " return r.length && r;", 30)
    check(len(built) < 60 and built[0] == "s599", f"rows built of 600: {len(built)}, from {built[0]}")
    height, pitch = d.script("const [a, b] = document.querySelectorAll('li[data-layer-id]');"
                             "return [document.querySelector('ul[aria-label=Layers]').getBoundingClientRect().height,"
                             "        b.getBoundingClientRect().top - a.getBoundingClientRect().top];")
    equal(height, 600 * pitch - 4, "the list's height")

    click_on_screen(d, "li[data-layer-id='s599'] input", origin)
    press_chord("End")
    d.script(f"{LAYERS_AREA}.scrollTop = {LAYERS_AREA}.scrollHeight; return true;")
    d.wait_for("return !!document.querySelector(\"li[data-layer-id='s0']\")", 10)
    press_chord("x")
    d.wait_for(STORED.replace("return ", "const s = ") + "; return s.name === 's599x';", 10, "s599")
    check(d.script("return document.activeElement === document.querySelector(\"li[data-layer-id='s599'] input\")"),
          "the top row's name field lost the focus")

    # The list's end, scrolled to again (the key brought the field into view): the last row over the one
    # two above it takes that row's place.
    d.script(f"{LAYERS_AREA}.scrollTop = {LAYERS_AREA}.scrollHeight; return true;")
    d.wait_for("return !!document.querySelector(\"li[data-layer-id='s0']\")", 10)
    drag_row(d, origin, "s0", ["s2"], 2)
    screenshot(run.box, "layers-long-list", d)


# The quick toolbar's stroke width field as main's web view lays it out: its frame, the width its text
# needs and the room inside its padding, and whether the text is cut; once it shows arguments[0].
STROKE_WIDTH_ROOM = """
const f = document.querySelector('[role=toolbar] input[title="Stroke Width"]');
if (!f || f.value !== arguments[0]) return null;
const style = getComputedStyle(f);
const c = document.createElement('canvas').getContext('2d');
c.font = style.font;
const frame = f.parentElement.getBoundingClientRect();
const bar = f.closest('[role=toolbar]').getBoundingClientRect();
return {needed: Math.ceil(c.measureText(f.value).width), room: f.clientWidth - parseFloat(style.paddingLeft)
        - parseFloat(style.paddingRight), cut: f.scrollWidth > f.clientWidth, frame: [frame.width, frame.height],
        bar: {x: Math.floor(bar.x), y: Math.floor(bar.y), width: Math.ceil(bar.width), height: Math.ceil(bar.height)}};
"""


def case_stroke_width_whole(run):
    """The quick toolbar's 64 x 32 px stroke width field shows a line's and a rectangle's width whole in
    main's web view, up to 19.5."""
    d = start_editor(run)
    load_design(d, [{"type": "line", "id": "line", "x": 60, "y": 20, "width": 60, "height": 1, "strokeWidth": 3},
                    {"type": "rectangle", "id": "box", "x": 150, "y": 60, "width": 40, "height": 20,
                     "strokeWidth": 19.5}])
    window = main_window()
    for shape_id, text in (("line", "3"), ("box", "19.5")):
        d.script(SELECT, [shape_id])
        room = d.wait_for(STROKE_WIDTH_ROOM, 10, text)
        bar = room["bar"]
        shot = screenshot(run.box, f"stroke-width-{shape_id}", d,
                          area={**bar, "x": window["x"] + bar["x"], "y": window["y"] + bar["y"]})
        equal(room["frame"], [64, 32], f"{shape_id}: the field's frame")
        check(room["needed"] < room["room"] and not room["cut"], f"{shape_id}: {text} is cut ({room}, {shot})")


CASES = {"panels_in_main": case_panels_in_main, "typed_past_steps": case_typed_past_steps,
         "gallery_and_layers": case_gallery_and_layers, "layers_quick_drag": case_layers_quick_drag,
         "layers_name_drag": case_layers_name_drag, "layers_long_list": case_layers_long_list,
         "stroke_width_whole": case_stroke_width_whole}

if __name__ == "__main__":
    sys.exit(main(CASES))
