"""Main's editor page as the cases know it: reloaded with its test hooks (the stores as
window.__tiklonStores), where its canvas lies, designs loaded into it as shape records or imported as
files through the library, the image processing dialog's crop, and exports through the real save dialog."""

import os

from .checks import check, equal, wait_until
from .page import press_button, wait_alerts_gone
from .program import start_main
from .screen import screenshot
from .xinput import press_chord
from .xwindows import windows_named

# The page's frame around the canvas, in CSS px: sidebar and properties panel across, header and gap down.
CANVAS_LEFT = 64 + 280
CANVAS_TOP = 48
CANVAS_HEIGHT_OFFSET = 48 + 8

# What every shape record has unless it says otherwise, and the look of a text.
SHAPE_BASE = {"rotation": 0, "opacity": 1, "fill": "transparent", "stroke": "#000000", "strokeWidth": 0,
              "hasStrokeDash": False, "strokeDash": [5, 5], "visible": True, "locked": False}
TEXT_LOOK = {"fill": "#000000", "stroke": "#ffffff", "fontSize": 12, "fontFamily": "Arial"}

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


def start_editor(run):
    """The program started past its hand-over, main's page reloaded with its test hooks."""
    d = start_main(run)
    url = d.cmd("GET", "/url")
    d.cmd("POST", "/url", {"url": url.split("?")[0] + "?tiklon-test-hooks"})
    d.wait_for("return !!(window.__tiklonStores && window.Konva && Konva.stages.length)", 30)
    return d


def load_design(d, shapes, what="the design loaded"):
    """Opens a design of these shape records (over SHAPE_BASE, each named by its id), its codes drawn."""
    equal(d.script_async(LOAD_DESIGN, shapes, SHAPE_BASE), True, what)


# Hands a file of the given text to a file input, as the file chooser would: by default a design file
# to the library's own input; given a selector, a type and base64, the bytes it holds.
CHOOSE_FILE = """
const [name, text, selector = 'input[type=file][accept=".json"]', type = 'application/json', base64 = false] = arguments;
const input = document.querySelector(selector);
const files = new DataTransfer();
const content = base64 ? Uint8Array.from(atob(text), (c) => c.charCodeAt(0)) : text;
files.items.add(new File([content], name, {type}));
input.files = files.files;
input.dispatchEvent(new Event('change', {bubbles: true}));
return true;
"""

# True once the image processing dialog has set its crop (its Reset Crop can be pressed): the first
# processed bitmap is of the whole picture, the crop's follows.
CROP_SET = """
const reset = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent === 'Reset Crop');
return !!reset && !reset.disabled;
"""


def import_design_file(d, name, text):
    """Opens the library and imports a design file of this text through its file input; answers the
    title and text of the alert or toast that follows, once it is up."""
    d.script("document.querySelector('button[title=\"Open\"]').click(); return true;")
    d.wait_for("return !!document.querySelector('input[type=file][accept=\".json\"]')", 20)
    d.script(CHOOSE_FILE, name, text)
    return d.wait_for("const t = document.querySelector('.swal2-title');"
                      "const c = document.querySelector('.swal2-html-container');"
                      "return t && [t.textContent, c ? c.textContent : ''];", 30)


EXPORT_PANEL = "[role=dialog][aria-labelledby=export-dialog-title]"


def open_save_dialog(d, format_title, dpi, shots=None, wait=20):
    """Opens the header's export dialog, chooses the format and resolution and presses its Export;
    answers the X window of the real save dialog that then opens, waited for up to `wait` seconds. With
    `shots` (the sandbox), the export dialog is saved among its screenshots."""
    press_button(d, "header button[title=Export]")
    d.wait_for(f"return !!document.querySelector('{EXPORT_PANEL}')", 10)
    for name in (format_title, f"{dpi} DPI"):
        press_button(d, f"{EXPORT_PANEL} [role=radio]", name, starts=True)
    if shots:
        screenshot(shots, "export-dialog", d)
    press_button(d, f"{EXPORT_PANEL} button", "Export", starts=True)
    return wait_until(lambda: windows_named("Save File"), "the save dialog", wait=wait)[0]


def export_through_dialog(d, folder, format_title, dpi, toast, shots=None):
    """Exports with the dialog's choices and answers the real save dialog with its proposed name;
    answers the path of the file written (the save dialog opens in the program's working folder)."""
    before = set(os.listdir(folder))
    press_chord("Return", window=open_save_dialog(d, format_title, dpi, shots))
    shown = d.wait_for("const t = document.querySelector('.swal2-toast .swal2-title'); return t && t.textContent", 20)
    equal(shown, toast, "the success toast")
    added = wait_until(lambda: sorted(set(os.listdir(folder)) - before), "the exported file", wait=10)
    check(len(added) == 1, f"one file written: {added}")
    wait_alerts_gone(d)
    check(d.script(f"return !document.querySelector('{EXPORT_PANEL}')"), "the export dialog closed")
    return os.path.join(folder, added[0])
