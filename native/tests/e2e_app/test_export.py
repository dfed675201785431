"""End-to-end case of exports from main (run under Xvfb): the bottom bar's label setup sets the label,
and a PNG, a PDF and a JSON design file go through the real save dialog; each is read back.

    test_export.py --program PATH CASE
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal, wait_until  # noqa: E402
from e2e_support.codes import read_codes  # noqa: E402
from e2e_support.editor import (EXPORT_PANEL, TEXT_LOOK, export_through_dialog, import_design_file,  # noqa: E402
                                load_design, open_save_dialog, start_editor)
from e2e_support.page import ELEMENT, find, press_button, wait_alerts_gone  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import darkest, screenshot  # noqa: E402
from e2e_support.xinput import press_chord  # noqa: E402
from e2e_support.xwindows import window_geometry, windows_named, xdotool  # noqa: E402

def run_tool(*args):
    out = subprocess.run(list(args), capture_output=True, text=True, timeout=30)
    check(out.returncode == 0, f"{args[0]} failed: {out.stderr.strip()}")
    return out.stdout


# Placed by their centres, on the 80 x 40 mm label (302 x 151 design px) the case sets up.
EXPORTED_SHAPES = [
    {"type": "qrcode", "id": "q", "x": 60, "y": 60, "width": 80, "height": 80, "text": "https://tiklon.app"},
    # Characters the file keeps as they are, and the ones it must escape.
    {"type": "text", "id": "t", "x": 200, "y": 40, "width": 150, "height": 16, "text": 'Café ✓ "x" \\ a\tb',
     **TEXT_LOOK},
]


def case_export_files(run):
    """In main: the bottom bar's label setup sets an 80 x 40 mm label; a PNG, a PDF and a JSON design
    file exported through the real save dialog are that label at the chosen resolution, and the file."""
    box = run.box
    folder = box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)  # the save dialog is given only a name, so it opens in the program's working folder
    d = start_editor(run)
    load_design(d, EXPORTED_SHAPES)
    # A name holding a character that file names may not: the proposed name has "_" in its place.
    d.script("window.labelName = 'Café/Box'; return true;")

    size_text = "return document.querySelector('button[title=\"Configure Label Size\"]').textContent"
    equal(d.script(size_text), "60 × 30 mm", "the bottom bar's label size")
    screenshot(box, "bottom-bar", d)
    press_button(d, "button[title='Configure Label Size']")
    d.wait_for("return !!document.querySelector('[role=dialog] [aria-label=\"Width Presets\"]')", 10)
    press_button(d, "[aria-label='Width Presets'] button", "80", starts=True)
    press_button(d, "[aria-label='Height Presets'] button", "40", starts=True)
    screenshot(box, "label-setup", d)
    press_button(d, "button", "Apply Changes", starts=True)
    d.wait_for("return labelWidth === 80 && labelHeight === 40", 10)
    equal(d.script(size_text), "80 × 40 mm", "the label size after the setup")
    equal(d.script("return window.__tiklonStores.design.getState().canvasSizePixels.width / pixelsPerMm"), 80,
          "the canvas took the label")
    today = time.strftime("%Y-%m-%d", time.gmtime())

    png = export_through_dialog(d, folder, "PNG Image", 300, "Design successfully exported as PNG (300 DPI)!", box)
    equal(os.path.basename(png), f"Café_Box-300dpi-{today}.png", "the proposed PNG name")
    # 80 x 40 mm is 302.36 x 151.18 design px; at 300 dpi, times 3.125, fractions dropped.
    equal(run_tool("identify", "-format", "%m %w %h", png), "PNG 944 472", "the PNG")
    # Without the background the label is transparent; laid on white, its QR code reads back.
    flat = box.path("flat.png")
    run_tool("convert", png, "-background", "white", "-flatten", flat)
    equal(read_codes(flat), ["QR-Code:https://tiklon.app"], "the QR code read back")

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


DESIGN_SHAPES = ("return window.__tiklonStores.design.getState().shapes.map((s) => "
                 "[s.type, s.points ? s.points.length : 0, typeof s.text === 'string' ? s.text.length : 0]);")
LIMIT_ALERT = ("const c = document.querySelector('.swal2-html-container');"
               "return document.querySelector('.swal2-title')?.textContent === 'Design Limit Reached' && c.textContent;")


def dismiss_alert(d):
    d.script("document.querySelector('.swal2-confirm')?.click(); return true;")
    wait_alerts_gone(d)


def round_trip(run, d, folder, name):
    """Exports the open design as a JSON design file through the real save dialog, imports the file
    again through the library, and checks that the editor holds the same shapes."""
    before = d.script(DESIGN_SHAPES)
    path = export_through_dialog(d, folder, "JSON Data", 203, "Design successfully exported as JSON!")
    text = open(path, encoding="utf-8").read()
    d.script("window.__tiklonStores.design.getState().loadDesign([]); return true;")
    shown = import_design_file(d, f"{name}.json", text)
    equal(shown[0], f"Successfully loaded design from {name}.json", f"{name}: the import's toast ({shown[1]})")
    d.wait_for("return !document.getElementById('library-title')", 10)
    equal(d.script(DESIGN_SHAPES), before, f"{name}: the shapes came back whole")
    screenshot(run.box, f"round-trip-{name}", d)
    wait_alerts_gone(d, 20)
    os.remove(path)


def case_editor_designs_round_trip(run):
    """Designs the editor makes at its bounds export and import again whole, and the edit past each
    bound is refused as it is made: the gallery's wavy circle 42 times, 2,000 shapes (the sidebar's
    2,001st refused), a text typed to 10,000 characters (the next key refused)."""
    folder = run.box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)
    d = start_editor(run)

    for _ in range(42):
        press_button(d, "button[title='Add Shape']")
        press_button(d, "button[aria-label='Wavy circle, 5 lobes']", wait=10)
        d.wait_for("return !document.querySelector('button[aria-label=\"Wavy circle, 5 lobes\"]')", 10)
    equal(d.script(DESIGN_SHAPES), [["geometry", 720, 0]] * 42, "42 wavy circles from the gallery")
    round_trip(run, d, folder, "wavy-circles")

    load_design(d, [{"type": "rectangle", "id": f"r{i}", "x": 5 + i % 200, "y": 5 + i % 100, "width": 8,
                     "height": 8} for i in range(2000)])
    press_button(d, "button[title='Add Text']")
    message = d.wait_for(LIMIT_ALERT, 10)
    equal(message, "The design has too many shapes: 2001. A design can hold at most 2000 shapes.", "shape 2,001")
    screenshot(run.box, "refused-shape-2001", d)
    dismiss_alert(d)
    equal(len(d.script(DESIGN_SHAPES)), 2000, "the design keeps its 2,000 shapes")
    round_trip(run, d, folder, "shapes-2000")

    load_design(d, [{"type": "text", "id": "t", "x": 100, "y": 50, "width": 120, "height": 20, "text": "x",
                     **TEXT_LOOK}])
    d.script("Konva.stages[0].findOne('#t').fire('dblclick'); return true;")
    field = find(d, "textarea")
    d.script("arguments[0].value = 'x'.repeat(9999); arguments[0].setSelectionRange(9999, 9999);"
             "arguments[0].dispatchEvent(new Event('input')); return true;", {ELEMENT: field})
    d.cmd("POST", f"/element/{field}/value", {"text": "yz"})
    message = d.wait_for(LIMIT_ALERT, 10)
    equal(message, "The design holds a text of 10001 characters. A text can have at most 10000 characters.",
          "the 10,001st character")
    screenshot(run.box, "refused-character-10001", d)
    dismiss_alert(d)
    d.script("document.querySelector('textarea')?.blur(); return true;")
    equal(d.script(DESIGN_SHAPES), [["text", 0, 10_000]], "the text keeps its 10,000 characters")
    # Its box grew with it from its left edge (a box bounded in width would have thrown the text away).
    equal(d.script("const [s] = window.__tiklonStores.design.getState().shapes; return Math.round(s.x - s.width / 2);"),
          40, "the text's left edge")
    round_trip(run, d, folder, "text-10000")


def case_export_names(run):
    """In main, the names exports propose to the real save dialog: a name of 10,000 characters is cut so
    that the file's name fits 255 bytes, "../../x" makes no hidden file, and a right-to-left override no
    name read backwards. A name typed into the save dialog too long is refused there with its message,
    and nothing is written."""
    folder = run.box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)
    d = start_editor(run)
    load_design(d, EXPORTED_SHAPES[1:])
    today = time.strftime("%Y-%m-%d", time.gmtime())
    for name, kept in [("x" * 10_000, "x" * 232), ("../../x", "_._.._x"), ("Box \u202egnp.exe", "Box _gnp.exe")]:
        d.script("window.labelName = arguments[0]; return true;", name)
        path = export_through_dialog(d, folder, "JSON Data", 203, "Design successfully exported as JSON!")
        equal(os.path.basename(path), f"{kept}-203dpi-{today}.json", f"the file of {name[:10]!r}")
        check(len(os.path.basename(path).encode()) <= 255, "the name fits 255 bytes")
        equal(json.load(open(path, encoding="utf-8"))["labelProperties"]["name"], name, "the file keeps the whole name")

    # A name the user types too long: the save dialog says so and stays; cancelled, nothing is written.
    before = set(os.listdir(folder))
    dialog = open_save_dialog(d, "PNG Image", 203)
    # Its message stands in the middle of the dialog, over the list of the folder's files (none: white).
    g = window_geometry(dialog)
    middle = (g["x"] + g["width"] // 2 - 200, g["y"] + g["height"] // 2 - 60, 400, 120)
    check(darkest(*middle) > 0.8, "the empty folder's list in the middle of the save dialog")
    press_chord("ctrl+a", window=dialog)
    xdotool("type", "--delay", "2", "y" * 300)
    press_chord("Return", window=dialog)
    wait_until(lambda: darkest(*middle) < 0.3, "the save dialog's message", wait=10)
    screenshot(run.box, "save-dialog-name-too-long", d)
    equal(d.script("return document.querySelectorAll('.swal2-container').length"), 0, "the page says nothing")
    press_chord("Return")
    press_chord("Escape", window=dialog)
    wait_until(lambda: not windows_named("Save File"), "the save dialog closed", wait=10)
    d.wait_for(f"return !!document.querySelector('{EXPORT_PANEL} button:not([disabled])')", 10)
    equal(sorted(set(os.listdir(folder)) - before), [], "nothing written")


# A square far larger than the label, its outline dashed at the dash slider's lowest, 1 px.
DASHED_SQUARE = {"type": "rectangle", "x": 100, "y": 100, "width": 4000, "height": 4000, "strokeWidth": 1,
                 "hasStrokeDash": True, "strokeDash": [1, 1]}
SELECT_ONLY = "const d = window.__tiklonStores.design.getState(); d.clearSelection(); d.selectShape(arguments[0]); return true;"
PANEL_CHECKBOX = ("const l = [...document.querySelectorAll('aside[aria-label=\"Properties panel\"] label')]"
                  ".find((l) => l.textContent === arguments[0]); return l ? '#' + CSS.escape(l.htmlFor) : null;")


def case_dashed_outlines_round_trip(run):
    """The dashes of outlines weigh in the outlines' bound: 125 squares dashed at 1 px (7,998 dashes
    each, a quarter corner a dash) and one more undashed export and import again whole, and ticking
    the last one's Dash box in the properties panel is refused as it is made."""
    folder = run.box.path("exports")
    os.makedirs(folder)
    os.chdir(folder)
    d = start_editor(run)
    load_design(d, [{**DASHED_SQUARE, "id": f"d{i}"} for i in range(125)]
                + [{**DASHED_SQUARE, "id": "plain", "hasStrokeDash": False}])
    d.script(SELECT_ONLY, "plain")
    dash = d.wait_for(PANEL_CHECKBOX, 10, "Dash")
    press_button(d, dash)
    message = d.wait_for(LIMIT_ALERT, 10)
    equal(message, "The outlines of the design have 251937 corners in all, each dash counted as a part of one. "
          "A design can hold at most 250000.", "dashing the 126th square")
    screenshot(run.box, "refused-dash", d)
    dismiss_alert(d)
    equal(d.script("return window.__tiklonStores.design.getState().shapes.filter((s) => s.hasStrokeDash).length"),
          125, "the square stays undashed")
    round_trip(run, d, folder, "dashed-squares")



CASES = {"export_files": case_export_files, "editor_designs_round_trip": case_editor_designs_round_trip,
         "export_names": case_export_names, "dashed_outlines_round_trip": case_dashed_outlines_round_trip}

if __name__ == "__main__":
    sys.exit(main(CASES))
