"""End-to-end tests of the design library in the real main window with the real label store (under Xvfb).

    test_designs.py --program PATH CASE

The page is driven like a user drives it: the sidebar, the header's Save, the library dialog, keys. Every
case starts from an empty data folder. With TIKLON_SHOTS=<folder> set, screenshots are saved there.
"""

import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e_framework"))
from test_app import MAIN_TITLE, PROGRAM_NAME, main, main_shown, windows_named  # noqa: E402
from test_framework import check, equal, wait_gone  # noqa: E402
from webdriver import WebDriverError  # noqa: E402

CONTROL = "\ue009"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def find(d, css, wait=10):
    """The first element matching `css`, waited for."""
    deadline = time.monotonic() + wait
    while True:
        try:
            return d.cmd("POST", "/element", {"using": "css selector", "value": css})[ELEMENT]
        except WebDriverError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def click(d, css):
    d.cmd("POST", f"/element/{find(d, css)}/click", {})


def type_into(d, css, text):
    element = find(d, css)
    d.cmd("POST", f"/element/{element}/clear", {})
    d.cmd("POST", f"/element/{element}/value", {"text": text})


def press_keys(d, *keys, modifier=None):
    """Key presses through the page's keyboard, as a user types them (with `modifier` held)."""
    actions = []
    if modifier:
        actions.append({"type": "keyDown", "value": modifier})
    for key in keys:
        actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    if modifier:
        actions.append({"type": "keyUp", "value": modifier})
    d.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
    d.cmd("DELETE", "/actions")


def click_text(d, css, text):
    """Clicks the element matching `css` whose text is exactly `text`."""
    found = d.wait_for("return [...document.querySelectorAll(arguments[0])]"
                       ".some((e) => e.textContent.trim() === arguments[1])", 10, css, text)
    check(found, f"no {css} reading {text!r}")
    d.script("[...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1]).click()",
             css, text)


# The shapes as the canvas draws them: every layer child that carries a shape's id, in z-order.
SHAPE_NODES = ("const layer = Konva.stages[0].getLayers()[0];"
               "const round = (n) => Math.round(n * 1000) / 1000;"
               "return layer.getChildren().filter((n) => /^[0-9a-f-]{36}$/.test(n.id()))"
               ".map((n) => [n.id(), n.getClassName(), round(n.x()), round(n.y()), round(n.width()), round(n.height())]);")


def alert_title(d):
    return d.script("const t = document.querySelector('.swal2-title'); return t && t.textContent;")


def wait_alert(d, title, wait=10):
    d.wait_for("const t = document.querySelector('.swal2-title'); return t && t.textContent === arguments[0];",
               wait, title)


def library_tiles(d):
    return d.script("return [...document.querySelectorAll('[data-design-tile]')].map((t) => t.dataset.designTile);")


def open_library(d):
    click(d, 'button[title="Open"]')
    find(d, "#library-title")
    d.wait_for("return !document.body.textContent.includes('Loading...')", 10)


def shot(d, name):
    """Saves the main window's screen area as <name>.png in TIKLON_SHOTS, when that is set."""
    folder = os.environ.get("TIKLON_SHOTS")
    if not folder:
        return
    ids = windows_named(MAIN_TITLE)
    check(len(ids) == 1, "one main window on the screen")
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", ids[0]], capture_output=True, text=True,
                         timeout=10).stdout
    g = dict(line.split("=", 1) for line in out.split())
    # A few frames drawn since the page changed, then a moment for the last to reach the screen.
    d.script("window.__shotFrames = 0; const tick = () => { if (++window.__shotFrames < 5) requestAnimationFrame(tick); };"
             "requestAnimationFrame(tick);")
    d.wait_for("return window.__shotFrames >= 5", 10)
    time.sleep(0.3)
    subprocess.run(["import", "-window", "root", "-crop", f"{g['WIDTH']}x{g['HEIGHT']}+{g['X']}+{g['Y']}",
                    "+repage", os.path.join(folder, f"{name}.png")], check=True, timeout=30)


def quit_program(d):
    """Closes main as the header's close button does; the program ends with its last window."""
    pid = d.program_pids()[0]
    d.script("setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|close', payload: {label: 'main'}}), 50);"
             "return true;")
    wait_gone(pid, 30)
    d.session = None


def case_design_survives_restart(binary, box):
    """A design saved in one run is found by search in the next, opens with the same shapes, and is deleted."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    for entry in ("Add Text", "Add Barcode", "Add QR Code"):
        click(d, f'button[title="{entry}"]')
    shapes = d.wait_for(f"const s = (() => {{ {SHAPE_NODES} }})(); return s.length === 3 && s;", 10)

    # The first save asks for the name, offering the one the design was given in the header.
    click(d, 'button[title="Click to rename"]')
    type_into(d, "#nameInput", "Pantry shelf 42")
    press_keys(d, "\ue007")  # Enter
    d.wait_for("return !document.querySelector('#nameInput') && window.labelName === 'Pantry shelf 42'", 10)
    click(d, 'button[title="Save"]')
    equal(d.wait_for("return document.querySelector('#nameInput')?.value", 10), "Pantry shelf 42",
          "the save prompt offers the new name")
    shot(d, "real-save-prompt")
    press_keys(d, "\ue007")  # Enter
    wait_alert(d, 'Design "Pantry shelf 42" saved successfully!')
    saved = d.script("return [window.designId, window.designKey, window.isNewDesign]")
    check(saved[0] >= 1 and len(saved[1]) == 10 and saved[2] is False, f"the design has its row: {saved}")
    # Ctrl+S from now on updates the row without asking.
    press_keys(d, "s", modifier=CONTROL)
    wait_alert(d, 'Design "Pantry shelf 42" updated successfully!')
    quit_program(d)

    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    equal(d.script(SHAPE_NODES), [], "a new run starts with an empty design")
    open_library(d)
    type_into(d, 'input[placeholder="Search by name or description"]', "pantry")
    press_keys(d, "\ue007")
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
    click_text(d, '[role=alertdialog] button', "Delete")
    wait_alert(d, "Label deleted successfully")
    d.wait_for("return document.querySelectorAll('[data-design-tile]').length === 0", 10)
    # The design stays in the editor, unsaved: its next save inserts it again.
    equal(d.script("return [window.designId === undefined, window.designKey, window.isNewDesign]"),
          [True, "", True], "the deleted design is unsaved")
    listed = d.call("list_labels", {"args": {"keyword": None, "offset": 0, "limit": 10}})
    equal(listed, {"ok": [[], 0]}, "the store is empty")


def case_library_screenshots(binary, box):
    """A dozen designs in the library, the save prompt and the unsaved-changes dialog, on screen."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    entries = ["Add Text", "Add Barcode", "Add QR Code"]
    for i in range(12):
        if i:
            # A new design of its own for each: the last one's shapes go.
            press_keys(d, "a", modifier=CONTROL)
            press_keys(d, "\ue017")  # Delete
        for entry in entries[: 1 + i % 3]:
            click(d, f'button[title="{entry}"]')
        d.script("window.isNewDesign = true; window.designId = 0; window.designKey = '';")
        click(d, 'button[title="Save"]')
        type_into(d, "#nameInput", f"Shelf label {i + 1}")
        press_keys(d, "\ue007")
        wait_alert(d, f'Design "Shelf label {i + 1}" saved successfully!')
    listed = d.call("list_labels", {"args": {"keyword": None, "offset": 0, "limit": 32}})
    equal(listed["ok"][1], 12, "twelve designs stored")
    d.wait_for("return !document.querySelector('.swal2-container')", 10)
    open_library(d)
    d.wait_for("return [...document.querySelectorAll('[data-design-tile] img')]"
               ".filter((i) => i.complete && i.naturalWidth === 200).length === 12", 10)
    check(d.script("return !!document.getElementById('library-title')"), "the library is shown")
    shot(d, "real-library-dozen")
    click(d, 'button[aria-label="Close"]')

    d.script("window.isNewDesign = true;")
    click(d, 'button[title="Save"]')
    find(d, "#nameInput")
    shot(d, "real-save-prompt")
    press_keys(d, "\ue00c")  # Escape
    d.script("window.saveDialogRef.showSavePrompt('#elsewhere')")
    d.wait_for("return [...document.querySelectorAll('h3')].some((h) => h.textContent === 'Unsaved Changes')", 10)
    shot(d, "real-unsaved-changes")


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
}[kind]();
const input = document.querySelector('input[type=file][accept=".json"]');
const files = new DataTransfer();
files.items.add(new File(parts, `${kind}.json`, {type: 'application/json'}));
input.files = files.files;
input.dispatchEvent(new Event('change', {bubbles: true}));
return true;
"""

REFUSALS = [
    ("oversized", "The design file is too large: 40.0 MB. A design file can be at most 16 MB.", 0),
    ("crowded", "The design has too many shapes: 2001. A design can hold at most 2000 shapes.", 1),
    ("huge_label", "Label width cannot be greater than 200mm (200mm)", 1),
]

DOCUMENT_GLOBALS = "return [window.designId, window.designKey, window.labelName, window.labelWidth, window.labelHeight]"


def case_import_refusals(binary, box):
    """Design files the editor cannot hold, imported through the library's own file input in main: each is
    refused with its reason, the oversized one without being read at all, and the open design stays."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    d.wait_for("return window.Konva && Konva.stages.length === 1", 20)
    click(d, 'button[title="Add Text"]')
    shapes = d.wait_for(f"const s = (() => {{ {SHAPE_NODES} }})(); return s.length === 1 && s;", 10)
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
        shot(d, f"real-import-refused-{kind}")
        click(d, ".swal2-confirm")
        d.wait_for("return !document.querySelector('.swal2-container')", 10)
        click(d, 'button[aria-label="Close"]')
        d.wait_for("return !document.getElementById('library-title')", 10)


FOOTER_ROWS = """
const footer = document.querySelector('[role=dialog][aria-labelledby=library-title] > div:last-child');
const box = (e) => e.getBoundingClientRect();
const items = [...footer.children].flatMap((group) => [...group.children]).filter((e) => box(e).width > 0);
return {groups: [...new Set([...footer.children].map((g) => Math.round(box(g).top)))].length,
        lines: [...new Set(items.map((e) => Math.round(box(e).top + box(e).height / 2)))].length,
        window: [window.innerWidth, window.innerHeight], text: footer.innerText.replace(/\\s+/g, ' ')};
"""


def case_library_footer(binary, box):
    """201 designs in the real label store: at main's least size (1200 x 800) the library's footer holds its
    left group (import, search) and its right one (total, page size, pager) on one line."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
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
    shot(d, "real-library-footer-201")


CASES = {
    "design_survives_restart": case_design_survives_restart,
    "library_screenshots": case_library_screenshots,
    "import_refusals": case_import_refusals,
    "library_footer": case_library_footer,
}


if __name__ == "__main__":
    sys.exit(main(CASES))
