"""End-to-end tests of the design library in the real main window with the real label store (under Xvfb).

    test_designs.py --program PATH CASE

The page is driven like a user drives it: the sidebar, the header's Save, the library dialog, keys. Every
case starts from an empty data folder. With TIKLON_SHOTS=<folder> set, the screenshots are kept there.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.page import (CONTROL, DELETE, ENTER, ESCAPE, click, find, press_button, press_keys,  # noqa: E402
                              settle, type_into, wait_alert, wait_alerts_gone)
from e2e_support.editor import CHOOSE_FILE, export_through_dialog, import_design_file, start_editor  # noqa: E402
from e2e_support.pictures import png_data_url, white_png  # noqa: E402
from e2e_support.processes import web_memory_mb  # noqa: E402
from e2e_support.program import close_main, main_window, start_main  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screenshot  # noqa: E402
from e2e_support.xinput import click_at, click_on_screen  # noqa: E402


# The shapes as the canvas draws them: every layer child that carries a shape's id, in z-order.
SHAPE_NODES = ("const layer = Konva.stages[0].getLayers()[0];"
               "const round = (n) => Math.round(n * 1000) / 1000;"
               "return layer.getChildren().filter((n) => /^[0-9a-f-]{36}$/.test(n.id()))"
               ".map((n) => [n.id(), n.getClassName(), round(n.x()), round(n.y()), round(n.width()), round(n.height())]);")


def library_tiles(d):
    return d.script("return [...document.querySelectorAll('[data-design-tile]')].map((t) => t.dataset.designTile);")


def shot(run, d, name):
    """Main's window as a screenshot <name>.png among the run's."""
    screenshot(run.box, name, d, area=main_window())


def open_library(d):
    click(d, 'button[title="Open"]')
    find(d, "#library-title")
    d.wait_for("return !document.body.textContent.includes('Loading...')", 10)


def case_design_survives_restart(run):
    """A design saved in one run is found by search in the next, opens with the same shapes, and is deleted."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    for entry in ("Add Text", "Add Barcode", "Add QR Code"):
        click(d, f'button[title="{entry}"]')
    shapes = d.wait_for(f"const s = (() => {{ {SHAPE_NODES} }})(); return s.length === 3 && s;", 10)

    # The first save asks for the name, offering the one the design was given in the header.
    click(d, 'button[title="Click to rename"]')
    type_into(d, "#nameInput", "Pantry shelf 42")
    press_keys(d, ENTER)
    d.wait_for("return !document.querySelector('#nameInput') && window.labelName === 'Pantry shelf 42'", 10)
    click(d, 'button[title="Save"]')
    equal(d.wait_for("return document.querySelector('#nameInput')?.value", 10), "Pantry shelf 42",
          "the save prompt offers the new name")
    shot(run, d, "real-save-prompt")
    press_keys(d, ENTER)
    wait_alert(d, 'Design "Pantry shelf 42" saved successfully!')
    saved = d.script("return [window.designId, window.designKey, window.isNewDesign]")
    check(saved[0] >= 1 and len(saved[1]) == 10 and saved[2] is False, f"the design has its row: {saved}")
    # Ctrl+S from now on updates the row without asking.
    press_keys(d, "s", modifier=CONTROL)
    wait_alert(d, 'Design "Pantry shelf 42" updated successfully!')
    close_main(d)

    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    equal(d.script(SHAPE_NODES), [], "a new run starts with an empty design")
    open_library(d)
    type_into(d, 'input[placeholder="Search by name or description"]', "pantry")
    press_keys(d, ENTER)
    d.wait_for("return document.querySelectorAll('[data-design-tile]').length === 1", 10)
    equal(library_tiles(d), [saved[1]], "the search finds the design by its key's tile")
    thumbnail = d.script("const i = document.querySelector('[data-design-tile] img');"
                         "return i && [i.complete, i.naturalWidth, i.alt];")
    equal(thumbnail, [True, 200, "Pantry shelf 42"], "its thumbnail")
    click(d, f'[data-design-tile="{saved[1]}"] > button')
    wait_alert(d, 'Successfully loaded "Pantry shelf 42"')
    d.wait_for("return !document.getElementById('library-title')", 10)
    opened = d.wait_for(f"const s = (() => {{ {SHAPE_NODES} }})(); return s.length && s;", 10)
    equal(opened, shapes, "the design opens with the same shapes")
    equal(d.script("return [window.designId, window.labelName, window.isNewDesign]"),
          [saved[0], "Pantry shelf 42", False], "the opened design's globals")

    open_library(d)
    click(d, f'[data-design-tile="{saved[1]}"] button[title="Delete"]')
    press_button(d, '[role=alertdialog] button', "Delete")
    wait_alert(d, "Label deleted successfully")
    d.wait_for("return document.querySelectorAll('[data-design-tile]').length === 0", 10)
    # The design stays in the editor, unsaved: its next save inserts it again.
    equal(d.script("return [window.designId === undefined, window.designKey, window.isNewDesign]"),
          [True, "", True], "the deleted design is unsaved")
    listed = d.call("list_labels", {"args": {"keyword": None, "offset": 0, "limit": 10}})
    equal(listed, {"ok": [[], 0]}, "the store is empty")


def case_library_screenshots(run):
    """A dozen designs in the library, the save prompt and the unsaved-changes dialog, on screen."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    entries = ["Add Text", "Add Barcode", "Add QR Code"]
    for i in range(12):
        if i:
            # A new design of its own for each: the last one's shapes go.
            press_keys(d, "a", modifier=CONTROL)
            press_keys(d, DELETE)
        for entry in entries[: 1 + i % 3]:
            click(d, f'button[title="{entry}"]')
        d.script("window.isNewDesign = true; window.designId = 0; window.designKey = '';")
        click(d, 'button[title="Save"]')
        type_into(d, "#nameInput", f"Shelf label {i + 1}")
        press_keys(d, ENTER)
        wait_alert(d, f'Design "Shelf label {i + 1}" saved successfully!')
    listed = d.call("list_labels", {"args": {"keyword": None, "offset": 0, "limit": 32}})
    equal(listed["ok"][1], 12, "twelve designs stored")
    wait_alerts_gone(d)
    open_library(d)
    d.wait_for("return [...document.querySelectorAll('[data-design-tile] img')]"
               ".filter((i) => i.complete && i.naturalWidth === 200).length === 12", 10)
    check(d.script("return !!document.getElementById('library-title')"), "the library is shown")
    shot(run, d, "real-library-dozen")
    click(d, 'button[aria-label="Close"]')

    d.script("window.isNewDesign = true;")
    click(d, 'button[title="Save"]')
    find(d, "#nameInput")
    shot(run, d, "real-save-prompt")
    press_keys(d, ESCAPE)
    d.script("window.saveDialogRef.showSavePrompt('#elsewhere')")
    d.wait_for("return [...document.querySelectorAll('h3')].some((h) => h.textContent === 'Unsaved Changes')", 10)
    shot(run, d, "real-unsaved-changes")


# Hands a design file made in the page to the library's own file input, as the file chooser would,
# and counts the files the page reads (Blob.text) from then on.
CHOOSE_DESIGN_FILE = """
const [kind] = arguments;
const reads = {count: 0};
const read = Blob.prototype.text;
Blob.prototype.text = function () { reads.count += 1; return read.call(this); };
window.__designFileReads = reads;
const stage = (children, label) => JSON.stringify({className: 'Stage', attrs: {width: 226.77168, height: 113.38584},
  children: [{className: 'Layer', attrs: {}, children}], labelProperties: label});
const rect = (i) => ({className: 'Rect', attrs: {id: `s${i}`, type: 'rectangle', name: `s${i}`, x: 20, y: 20, width: 10, height: 10}});
const parts = {
  // 40 MB, past the 16 MB a design file may have.
  oversized: () => [stage([rect(0)]), ' '.repeat(40 * 1024 * 1024)],
  crowded: () => [stage(Array.from({length: 2001}, (_, i) => rect(i)))],
  huge_label: () => [stage([rect(0)], {designKey: '', name: 'Huge', templateId: 0, labelWidth: 1000000,
                                      labelHeight: 1000000, labelType: 'rectangle'})],
  // A field no kind knows holding a list 29,000 deep (58 KB), and an object a million deep.
  deep_note: () => [stage([{className: 'Rect', attrs: {...rect(0).attrs, note: 'DEEP'}}])
    .replace('"DEEP"', '['.repeat(29000) + ']'.repeat(29000))],
  deep_object: () => [stage([rect(0)]).replace(/}$/, `,"note":${'{"a":'.repeat(1000000)}0${'}'.repeat(1000000)}}`)],
}[kind]();
const input = document.querySelector('input[type=file][accept=".json"]');
const files = new DataTransfer();
files.items.add(new File(parts, `${kind}.json`, {type: 'application/json'}));
input.files = files.files;
input.dispatchEvent(new Event('change', {bubbles: true}));
return true;
"""

NESTING_REFUSAL = "The design holds a value nested more than 16 levels deep. A value can be nested at most 16 levels deep."
REFUSALS = [
    ("oversized", "The design file is too large: 40.0 MB. A design file can be at most 16 MB.", 0),
    ("crowded", "The design has too many shapes: 2001. A design can hold at most 2000 shapes.", 1),
    ("huge_label", "Label width cannot be greater than 200mm (200mm)", 1),
    ("deep_note", NESTING_REFUSAL, 1),
    ("deep_object", NESTING_REFUSAL, 1),
]

DOCUMENT_GLOBALS = "return [window.designId, window.designKey, window.labelName, window.labelWidth, window.labelHeight]"


def case_import_refusals(run):
    """Design files the editor cannot hold, imported through the library's own file input in main: each is
    refused with its reason, the oversized one without being read at all, and the open design stays."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    click(d, 'button[title="Add Text"]')
    d.wait_for(f"return (() => {{ {SHAPE_NODES} }})().length === 1", 10)
    # A text is fitted to its text a moment after it becomes the only selection: with the selection
    # cleared no fit is pending, so the design stands still from here on.
    press_keys(d, ESCAPE)
    d.wait_for("return Konva.stages[0].find('Transformer').every((t) => t.nodes().length === 0)", 10)
    shapes = d.script(SHAPE_NODES)
    kept = d.script(DOCUMENT_GLOBALS)
    for kind, message, reads in REFUSALS:
        open_library(d)
        d.script(CHOOSE_DESIGN_FILE, kind)
        wait_alert(d, "Open Failed")
        equal(d.script("return document.querySelector('.swal2-html-container').textContent"), message, f"{kind}: the reason")
        equal(d.script("return window.__designFileReads.count"), reads, f"{kind}: files read")
        check(d.script("return !!document.getElementById('library-title')"), f"{kind}: the library stays open")
        equal(d.script(SHAPE_NODES), shapes, f"{kind}: the canvas keeps the open design")
        equal(d.script(DOCUMENT_GLOBALS), kept, f"{kind}: the open design's globals")
        shot(run, d, f"real-import-refused-{kind}")
        close_refusal(d)


def close_refusal(d):
    """Closes a refusal's alert, then the library it was shown over."""
    click(d, ".swal2-confirm")
    wait_alerts_gone(d)
    click(d, 'button[aria-label="Close"]')
    d.wait_for("return !document.getElementById('library-title')", 10)


def design_file(*attrs, version=None):
    """A design file's text holding shapes of these fields (each a rectangle, at the label's middle, unless
    it says otherwise); with a version, as a versioned list of records beside an empty stage."""
    shapes = [{"className": "Rect", "attrs": {"id": f"s{i}", "name": f"s{i}", "type": "rectangle", "x": 100,
                                              "y": 50, "width": 40, "height": 40, **a}} for i, a in enumerate(attrs)]
    content = {"className": "Stage", "attrs": {"width": 226.77168, "height": 113.38584},
               "children": [{"className": "Layer", "attrs": {}, "children": shapes}]}
    if version is not None:
        content.update(version=version, designContent=[shape["attrs"] for shape in shapes])
        content["children"][0]["children"] = []
    return json.dumps(content)


BOUNDED_FIELDS = ("return window.__tiklonStores.design.getState().shapes.map((s) => "
                  "[s.type, s.sides, s.width, s.lineHeight, s.fontSize, s.strokeWidth]);")

# Files with one outsized number, as they were found: each opens with the number within its range,
# which holds what costs no more to draw when large (a line height of 1e9).
OUTSIZED = [
    ("sides", design_file({"type": "polygon", "sides": 1_000_000_000}), [["polygon", 1000, 40, None, None, 1]]),
    ("line_height", design_file({"type": "text", "id": "t", "lineHeight": 1e9, "fontSize": 1e9, "text": "tall"}),
     [["text", None, 40, 1e9, 1e9, 0]]),
    # A versioned file skips normalising; it is bounded all the same.
    ("versioned", design_file({"type": "polygon", "sides": 1e9, "strokeWidth": 1e6}, version=1),
     [["polygon", 1000, 40, None, None, 1e6]]),
]

# Files whose outlines, their numbers within their ranges, hold too many corners in all.
TOO_MANY_CORNERS = [
    ("wave", design_file({"type": "path-text", "pathStyle": "wave", "width": 100_000_000, "text": "wave"}), 400_000_000),
    ("many_sides", design_file(*[{"type": "polygon", "sides": 10_000, "x": 5 + i % 200} for i in range(2000)]),
     2_000_000),
    ("corners", design_file(*[{"type": "path-text", "pathStyle": "wave", "width": 1e6} for _ in range(16)]), 64_000_000),
]


def case_outsized_numbers(run):
    """Design files with one outsized number that sets drawing work, imported through the library in main:
    each opens with the number within the editor's range and the canvas drawn; a file whose outlines hold
    too many corners in all is refused with the reason, and the open design stays."""
    d = start_editor(run)
    for name, text, expected in OUTSIZED:
        shown = import_design_file(d, f"{name}.json", text)
        equal(shown[0], f"Successfully loaded design from {name}.json", f"{name}: the import ({shown[1]})")
        equal(d.script(BOUNDED_FIELDS), expected, f"{name}: the numbers within their ranges")
        settle(d)
        shot(run, d, f"real-import-outsized-{name}")
        wait_alerts_gone(d, 20)
    kept = d.script(BOUNDED_FIELDS)
    for name, text, corners in TOO_MANY_CORNERS:
        shown = import_design_file(d, f"{name}.json", text)
        equal(shown, ["Open Failed", f"The outlines of the design have {corners} corners in all. A design can hold "
                      "at most 250000."], f"{name}: too many corners in all")
        equal(d.script(BOUNDED_FIELDS), kept, f"{name}: the open design stays")
        shot(run, d, f"real-import-refused-{name}")
        press_button(d, ".swal2-confirm")
        wait_alerts_gone(d, 20)


def picture_file(*sides, stroke="#ff0000"):
    """A design file of white pictures of these sides, each in a 40 px box, tinted red unless said."""
    return design_file(*[{"type": "image", "x": 30 + 45 * (i % 4), "src": png_data_url(white_png(side)),
                          "originalWidth": side, "originalHeight": side, "cropRight": side, "cropBottom": side,
                          "stroke": stroke, "fill": "transparent", "strokeWidth": 0} for i, side in enumerate(sides)])


# Pictures that declare far more pixels than their bytes hold (decoded, 400 MB and more each): files of
# 25 to 230 KB.
PICTURE_REFUSALS = [
    ("tinted_10000", picture_file(10_000),
     "The design holds a picture of 10000 × 10000 pixels. A picture can have at most 36000000 pixels, and 10000 a side."),
    ("untinted_16000", picture_file(16_000, stroke="#000000"),
     "The design holds a picture of 16000 × 16000 pixels. A picture can have at most 36000000 pixels, and 10000 a side."),
    ("twenty_4724", picture_file(*[4724] * 20),
     "The pictures of the design have more than 72000000 pixels in all. A design can hold at most 72000000."),
]

# The open design's shapes as the store holds them and as the canvas draws them.
PICTURES_SHOWN = ("const s = __tiklonStores.design.getState().shapes.map((r) => [r.id, r.src.length]);"
                  "const drawn = Konva.stages[0].find('Image').map((n) => n.image())"
                  ".filter((i) => i && i.complete && i.naturalWidth > 0).map((i) => [i.naturalWidth, i.naturalHeight]);"
                  "return [s, drawn];")


def case_picture_refusals(run):
    """Design files holding pictures that declare far more pixels than their bytes hold, imported through
    the library's own file input in main: each is refused with its reason before any picture is decoded,
    so the web process's memory does not grow, and the open design, a picture within the bounds, stays."""
    d = start_editor(run)
    shown = import_design_file(d, "logo.json", picture_file(566))
    equal(shown[0], "Successfully loaded design from logo.json", f"a picture within the bounds ({shown[1]})")
    d.wait_for(f"return (() => {{ {PICTURES_SHOWN} }})()[1].length === 1", 20)
    wait_alerts_gone(d, 20)
    kept = d.script(PICTURES_SHOWN)
    equal(kept[1], [[566, 566]], "the picture drawn")
    settle(d)
    shot(run, d, "real-import-picture-within")
    program = d.program_pids()[0]
    _, peak = web_memory_mb(program)
    for name, text, message in PICTURE_REFUSALS:
        shown = import_design_file(d, f"{name}.json", text)
        equal(shown, ["Open Failed", message], f"{name} ({len(text) // 1024} KB): the refusal")
        equal(d.script(PICTURES_SHOWN), kept, f"{name}: the open design stays")
        shot(run, d, f"real-import-refused-{name}")
        close_refusal(d)
    settle(d)
    # One such picture decoded takes 400 MB; the library dialog and three files, a few.
    grown = web_memory_mb(program)[1] - peak
    check(grown < 100, f"the web process's peak memory grew by {grown} MB")


FOOTER_ROWS = """
const footer = document.querySelector('[role=dialog][aria-labelledby=library-title] > div:last-child');
const box = (e) => e.getBoundingClientRect();
const items = [...footer.children].flatMap((group) => [...group.children]).filter((e) => box(e).width > 0);
return {groups: [...new Set([...footer.children].map((g) => Math.round(box(g).top)))].length,
        lines: [...new Set(items.map((e) => Math.round(box(e).top + box(e).height / 2)))].length,
        window: [window.innerWidth, window.innerHeight], text: footer.innerText.replace(/\\s+/g, ' ')};
"""


def case_library_footer(run):
    """201 designs in the real label store: at main's least size (1200 x 800) the library's footer holds its
    left group (import, search) and its right one (total, page size, pager) on one line."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    document = ('{"className":"Stage","attrs":{"width":226.77168,"height":113.38584},'
                '"children":[{"className":"Layer","attrs":{},"children":[]}]}')
    for i in range(201):
        saved = d.call("save_label", {"args": {
            "name": f"Shelf label {i + 1}", "description": "", "key": f"Footer{i:04d}", "width": 60, "height": 30,
            "shape_type": "rectangle", "margin": 0, "json": document, "thumbnail_base64": ""}})
        check("ok" in saved, f"design {i + 1} stored: {saved}")
    open_library(d)
    rows = d.script(FOOTER_ROWS)
    equal(rows["window"], [1200, 800], "main at its least size")
    check("Total: 201" in rows["text"] and "Page 1 / 13" in rows["text"], f"the footer's text: {rows['text']}")
    equal([rows["groups"], rows["lines"]], [1, 1], f"both groups on one line ({rows['text']})")
    shot(run, d, "real-library-footer-201")


# The page point at the middle of a shape's node, once the canvas draws it.
SHAPE_CENTRE = """
const [id] = arguments;
const stage = Konva.stages[0];
const node = stage && stage.getLayers()[0].getChildren().find((n) => n.id() === id);
if (!node) return null;
const box = stage.container().getBoundingClientRect();
const r = node.getClientRect();
return [Math.round(box.left + r.x + r.width / 2), Math.round(box.top + r.y + r.height / 2)];
"""

# A list nested as deep as a shape's field may hold one (the file holds the shape at its sixth level, and
# a value at most at the sixteenth): no text, so the field keeps its default. Deeper, the file is refused.
DEEP_LIST = "[" * 10 + "]" * 10

BOX = {"x": 110, "y": 56, "width": 80, "height": 40}
WRONG_TYPED = [
    ("fill.json", {"type": "rectangle", "id": "box", "name": "Box", **BOX, "fill": True}, {}),
    ("stroke.json", {"type": "rectangle", "id": "box", "name": "Box", **BOX, "stroke": 12345}, {}),
    ("name.json", {"type": "text", "id": "words", "name": {"toString": 1}, **BOX, "text": "Shelf"}, {}),
    ("deep-code.json", {"type": "barcode", "id": "code", "name": "Code", **BOX, "text": "DEEP"}, {}),
    ("deep-font.json", {"type": "barcode", "id": "code", "name": "Code", **BOX, "fontFamily": "DEEP"}, {}),
    ("deep-name.json", {"type": "qrcode", "id": "qr", "name": "DEEP", **BOX}, {}),
    # A file that says its shapes need no normalising (its records stand bare among its children) is read
    # with the same types.
    ("version1.json", {"type": "text", "id": "words", "name": "Words", **BOX, "text": "Shelf", "rotation": "tilted",
                       "strokeWidth": {}, "fontSize": "big"}, {"version": 1}),
]


def design_document(record, top=None):
    if top:
        document = {"className": "Stage", **top, "children": [record]}
    else:
        document = {"className": "Stage", "attrs": {"width": 226.77168, "height": 113.38584},
                    "children": [{"className": "Layer", "attrs": {}, "children": [{"className": "Rect", "attrs": record}]}]}
    return json.dumps(document).replace('"DEEP"', DEEP_LIST)


def click_shape_and_show_layers(run, d, origin, shape_id, name):
    """A click of the pointer on the shape, then the layers panel: the window stays drawn all along."""
    at = d.wait_for(SHAPE_CENTRE, 10, shape_id)
    click_at(origin["x"] + at[0], origin["y"] + at[1])
    d.wait_for("return Konva.stages[0].find('Transformer').some((t) => t.nodes().length === 1)", 10)
    shot(run, d, f"real-wrong-typed-{name}-selected")
    click_on_screen(d, 'button[title="Layers"]', origin)
    field = d.wait_for("return document.querySelector('input[aria-label=\"Layer name\"]')?.value", 10)
    shot(run, d, f"real-wrong-typed-{name}-layers")
    equal(d.script("return [!!document.querySelector('.app-main-window'), Konva.stages.length,"
                   " document.querySelectorAll('.swal2-icon-error').length]"), [True, 1, 0],
          f"{name}: the window is drawn and no view failed")
    return field


def case_wrong_typed_files(run):
    """Design files whose one shape has a field of the wrong type (a fill of true, a stroke of 12345, a
    name, font family or code value that cannot be turned into text, a rotation that is no number in a file
    marked as normalised), imported through the library's file input and opened from a
    stored row: each loads, a click on the shape selects it and the layers panel lists it, the window
    drawn all along."""
    d = start_main(run)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    origin = main_window()
    for name, record, top in WRONG_TYPED:
        open_library(d)
        d.script(CHOOSE_FILE, name, design_document(record, top))
        wait_alert(d, f"Successfully loaded design from {name}")
        wait_alerts_gone(d)
        field = click_shape_and_show_layers(run, d, origin, record["id"], name)
        named = isinstance(record["name"], str) and record["name"] != "DEEP"
        equal(field, record["name"] if named else record["id"], f"{name}: the layer's name")
        click_on_screen(d, 'button[title="Layers"]', origin)

    # The same design stored in the library: opened from its row, it stays usable.
    name, record, _ = WRONG_TYPED[0]
    saved = d.call("save_label", {"args": {
        "name": "Wrong fill", "description": "", "key": "WrongFill1", "width": 60, "height": 30,
        "shape_type": "rectangle", "margin": 0, "json": design_document(record), "thumbnail_base64": ""}})
    check("ok" in saved, f"the row is stored: {saved}")
    open_library(d)
    click(d, '[data-design-tile="WrongFill1"] > button')
    wait_alert(d, 'Successfully loaded "Wrong fill"')
    wait_alerts_gone(d)
    click_shape_and_show_layers(run, d, origin, record["id"], "row")


LONE = "\ud800"  # a lone surrogate: json.dumps writes it as the escape \ud800, which JSON allows
RECT = {"type": "rectangle", "x": 20, "y": 20, "width": 80, "height": 40, "fill": "#ff0000"}
# Files as they were found: each loaded and showed, then failed to save or export, or lost its shape; the
# formats it is exported in, and the texts of its shapes once loaded.
LOADED_FILES = [
    # Texts, a code's value and the label's name holding a lone surrogate: the save failed with the native
    # parser's message, every export with "Failed to export design! Please try again.".
    ("lone.json", {"className": "Stage", "attrs": {"width": 226.77168, "height": 113.38584}, "children": [
        {"className": "Layer", "attrs": {}, "children": [
            {"className": "Rect", "attrs": {"id": "t", "type": "text", "x": 60, "y": 30, "width": 100, "height": 20,
                                            "text": f"a{LONE}b", "name": f"Words{LONE}"}},
            {"className": "Image", "attrs": {"id": "q", "type": "qrcode", "x": 170, "y": 60, "width": 60,
                                             "height": 60, "text": f"q{LONE}"}}]}],
     "labelProperties": {"designKey": "", "name": f"Box{LONE}", "templateId": 0, "labelWidth": 60,
                         "labelHeight": 30, "labelType": "rectangle"}},
     ["PNG Image", "PDF Document", "JSON Data"], ["a\ufffdb", "q\ufffd"]),
    # Shapes of the ids the save leaves out: "saved successfully", and the design opened again empty.
    ("grid.json", {"className": "Stage", "attrs": {}, "children": [{"className": "Layer", "attrs": {}, "children": [
        {"className": "Rect", "attrs": {"id": "grid-layer", **RECT}}]}]}, ["JSON Data"], [None]),
    ("background-v1.json", {"className": "Stage", "attrs": {}, "version": 1, "children": [],
                            "designContent": [{"id": "canvas-background", "name": "Back", **RECT}]}, ["JSON Data"], [None]),
    ("background-list.json", {"className": "Stage", "children": [{"id": "canvas-background", **RECT}]}, ["JSON Data"],
     [None]),
]

# Each shape of the design, and whether it is drawn under an id the save keeps.
DESIGN_SHAPES = ("return window.__tiklonStores.design.getState().shapes.map((s) => "
                 "[s.type, s.name, s.text ?? null, s.x, s.y, !['canvas-background', 'grid-layer', 'canvas-border']"
                 ".includes(s.id) && Konva.stages[0].getLayers()[0].getChildren().some((n) => n.id() === s.id)]);")


def case_loaded_files_save_whole(run):
    """The files that loaded and then could not be saved or exported, or lost their shape at the save,
    imported through the library's own file input in main: each exports as PNG, PDF and JSON through the
    real save dialog, saves ("saved successfully"), and opens again from its row and from its exported
    file with the shapes it loaded with, each drawn; a lone surrogate is U+FFFD throughout."""
    folder = run.box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)  # the save dialog is given only a name, so it opens in the program's working folder
    d = start_editor(run)
    drawn = f"const s = (() => {{ {DESIGN_SHAPES} }})(); return s.length && s.every((x) => x[5]) && s;"
    for name, content, formats, texts in LOADED_FILES:
        shown = import_design_file(d, name, json.dumps(content))
        equal(shown[0], f"Successfully loaded design from {name}", f"{name}: the import ({shown[1]})")
        wait_alerts_gone(d, 20)
        loaded = d.wait_for(drawn, 10)
        equal([shape[2] for shape in loaded], texts, f"{name}: the shapes loaded")
        shot(run, d, f"real-loaded-{name}")
        # Under the file's name for the label ("Box\ufffd" for lone.json, else none: "design").
        exported = []
        for format_title in formats:
            toast = "Design successfully exported as " + {"PNG Image": "PNG (203 DPI)!", "PDF Document": "PDF (203 DPI)!",
                                                          "JSON Data": "JSON!"}[format_title]
            exported.append(export_through_dialog(d, folder, format_title, 203, toast))
        label = content.get("labelProperties", {}).get("name", "design").replace(LONE, "\ufffd")
        equal({os.path.basename(path).split("-203dpi-")[0] for path in exported}, {label}, f"{name}: the files' names")
        stem = name.removesuffix(".json")
        click(d, 'button[title="Save"]')
        type_into(d, "#nameInput", stem)
        press_keys(d, ENTER)
        wait_alert(d, f'Design "{stem}" saved successfully!')
        key = d.script("return window.designKey")
        wait_alerts_gone(d, 20)

        d.script("window.__tiklonStores.design.getState().loadDesign([]); return true;")
        open_library(d)
        click(d, f'[data-design-tile="{key}"] > button')
        wait_alert(d, f'Successfully loaded "{stem}"')
        equal(d.wait_for(drawn, 10), loaded, f"{name}: opened again from its row")
        wait_alerts_gone(d, 20)
        shown = import_design_file(d, "again.json", open(exported[-1], encoding="utf-8").read())
        equal(shown[0], "Successfully loaded design from again.json", f"{name}: its exported file ({shown[1]})")
        equal(d.wait_for(drawn, 10), loaded, f"{name}: opened again from its exported file")
        wait_alerts_gone(d, 20)
        for path in exported:
            os.remove(path)


CASES = {
    "loaded_files_save_whole": case_loaded_files_save_whole,
    "wrong_typed_files": case_wrong_typed_files,
    "design_survives_restart": case_design_survives_restart,
    "library_screenshots": case_library_screenshots,
    "import_refusals": case_import_refusals,
    "picture_refusals": case_picture_refusals,
    "outsized_numbers": case_outsized_numbers,
    "library_footer": case_library_footer,
}


if __name__ == "__main__":
    sys.exit(main(CASES))
