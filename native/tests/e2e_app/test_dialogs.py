"""End-to-end cases of the editor's dialogs in the real main window (run under Xvfb).

    test_dialogs.py --program PATH CASE

A picture goes through the image processing dialog into an image shape on main's canvas, a phone's photo
and an SVG logo too, and an SVG of 10^8 copies is refused undrawn; About's link
reaches the default browser, a stand-in registered for web addresses in the case's own desktop folders;
the tooltips of the buttons that open and close dialogs go with a press.
"""

import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal, wait_until  # noqa: E402
from e2e_support.editor import (CANVAS_HEIGHT_OFFSET, CANVAS_LEFT, CANVAS_TOP, CHOOSE_FILE, CROP_SET,  # noqa: E402
                                import_design_file, load_design, start_editor)
from e2e_support.page import press_button, settle  # noqa: E402
from e2e_support.pictures import jpeg_photo, use_copies_svg, white_png  # noqa: E402
from e2e_support.processes import web_memory_mb  # noqa: E402
from e2e_support.program import MAIN_TITLE, main_window, start_main  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screen_rgb, screenshot  # noqa: E402
from e2e_support.xinput import click_on_screen, drag, on_screen, point_at, press_chord, press_with_drift  # noqa: E402
from e2e_support.xscreen import XScreen  # noqa: E402
from e2e_support.xwindows import windows_named  # noqa: E402

PRODUCT_URL = "https://tiklon.app"
# What a dialog's controls are pressed by: its buttons, and the labels that stand for file inputs.
CONTROLS = "button, label"

# A 1000 x 500 picture drawn in the page (white, a black 100 px square in the middle), handed to the
# sidebar's file input as the file chooser would, with the change event the chooser's answer fires.
CHOOSE_PICTURE = """
const done = arguments[arguments.length - 1];
const canvas = document.createElement('canvas');
canvas.width = 1000;
canvas.height = 500;
const c = canvas.getContext('2d');
c.fillStyle = '#ffffff';
c.fillRect(0, 0, 1000, 500);
c.fillStyle = '#000000';
c.fillRect(450, 200, 100, 100);
canvas.toBlob((blob) => {
  const input = document.querySelector('.app-sidebar input[type=file]');
  const files = new DataTransfer();
  files.items.add(new File([blob], 'picture.png', {type: 'image/png'}));
  input.files = files.files;
  input.dispatchEvent(new Event('change', {bubbles: true}));
  done(true);
}, 'image/png');
"""

PROCESSED_SIZE = """
const img = document.querySelector('[role=dialog] img[alt=Processed]');
return img && img.complete && img.naturalWidth > 0 && [img.naturalWidth, img.naturalHeight];
"""


def wait_for_screen(dimmed):
    """Waits until main's screen shows a dialog (its backdrop dims the sidebar's light ground) or shows
    none. The screen follows the page by a frame, and by seconds on a busy machine."""
    window = main_window()

    def shown():
        px = screen_rgb(window["x"] + 30, window["y"] + window["height"] - 160, 3, 3)
        return all((60 < sum(p) / 3 < 170) if dimmed else sum(p) / 3 > 230 for row in px for p in row)
    wait_until(shown, "a dialog on main's screen" if dimmed else "main's screen without a dialog", wait=30,
               interval=0.1)


def shot_when_dimmed(run, name):
    wait_for_screen(dimmed=True)
    time.sleep(0.3)
    screenshot(run.box, name)


def case_image_into_main(run):
    """A picture chosen from the sidebar goes through the dialog into an image shape on main's canvas."""
    d = start_editor(run)
    equal(d.script_async(CHOOSE_PICTURE), True, "the picture chosen")
    d.wait_for(CROP_SET, 20)
    # Untrimmed, the centred crop's bitmap is 5 x the 30 mm side wide.
    press_button(d, CONTROLS, "Remove Whitespace", dialog="Image Processing")
    d.wait_for(PROCESSED_SIZE.replace("return img &&", "return img && img.naturalWidth === 566 &&"), 20)
    equal(d.script(PROCESSED_SIZE), [566, 283], "the processed bitmap")
    shot_when_dimmed(run, "image-processing")

    press_button(d, CONTROLS, "Confirm", dialog="Image Processing")
    added = d.wait_for(
        "const s = __tiklonStores.design.getState();"
        "const [shape] = s.shapes;"
        "const node = shape && Konva.stages[0].findOne('#' + shape.id);"
        "const image = node && node.findOne('Image')?.image();"
        "return shape && image && image.complete && image.naturalWidth > 0 && !document.querySelector('[role=dialog]')"
        " && [shape.type, shape.width, shape.height, shape.originalWidth, shape.originalHeight, shape.fill,"
        "     s.selectedShapes[0] === shape.id]", 20)
    equal(added, ["image", 100, 50, 566, 283, "transparent", True], "the added image shape")

    # The square in the picture's middle is at the label's centre, black on main's screen.
    window = main_window()
    cx = window["x"] + CANVAS_LEFT + (window["width"] - CANVAS_LEFT) // 2
    cy = window["y"] + CANVAS_TOP + (window["height"] - CANVAS_HEIGHT_OFFSET) // 2

    def centre_dark():
        px = screen_rgb(cx - 2, cy - 2, 5, 5)
        return all(sum(p) < 60 for row in px for p in row)
    wait_until(centre_dark, "the image's black square at the label centre on screen", wait=20, interval=0.2)
    screenshot(run.box, "image-added")

    # Tinted red, the square shows red, and the picture's transparent white lets the white label through
    # (70 screen px left of the centre, inside the shape and clear of the grid).
    d.script("const s = __tiklonStores.design.getState();"
             "s.updateShapes([{id: s.shapes[0].id, props: {stroke: '#ff0000'}}]); s.clearSelection();")

    def tinted():
        ink = screen_rgb(cx - 2, cy - 2, 5, 5)
        clear = screen_rgb(cx - 72, cy - 2, 5, 5)
        return (all(p[0] > 200 and p[1] < 60 and p[2] < 60 for row in ink for p in row)
                and all(min(p) > 240 for row in clear for p in row))
    wait_until(tinted, "the tinted square red on the white label", wait=20, interval=0.2)


# The design's shapes, once they are `count` and each image's picture has loaded on the canvas, with its
# bitmap's size.
ADDED_IMAGES = """
const [count] = arguments;
const shapes = __tiklonStores.design.getState().shapes;
const loaded = (shape) => {
  const image = Konva.stages[0].findOne('#' + shape.id)?.findOne('Image')?.image();
  return image && image.complete && image.naturalWidth > 0;
};
return !document.querySelector('[role=dialog]') && shapes.length === count && shapes.every(loaded)
  && shapes.map((s) => [s.type, s.originalWidth, s.originalHeight]);
"""

# An SVG logo of 200 x 100 px by its view box alone, as drawing programs write one: a black bar 20 px high
# across its middle, under a circle of another colour that the threshold takes for white.
SVG_LOGO = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"><rect y="40" width="200" height="20"/>'
            '<circle cx="100" cy="50" r="8" fill="#ffe080"/></svg>')


def choose_picture(d, name, data, kind):
    d.script(CHOOSE_FILE, name, base64.b64encode(data).decode(), ".app-sidebar input[type=file]", kind, True)


def near(size, width, height):
    """Whether a bitmap's [width, height] is width x height to 2 px: the crop view hands on its own measure
    of the centred crop a frame after the dialog's rounded one, and the bitmap of either may be confirmed."""
    return abs(size[0] - width) <= 2 and abs(size[1] - height) <= 2


def case_photo_and_logo_into_main(run):
    """A phone camera's photo of 8000 x 6000 pixels (48 MP) and an SVG logo, each chosen from the sidebar
    in main, go through the image processing dialog into image shapes of the label's size."""
    d = start_editor(run)
    photo = jpeg_photo(run.box.path("photo.jpg"), 8000, 6000)
    with open(photo, "rb") as f:
        choose_picture(d, "photo.jpg", f.read(), "image/jpeg")
    equal(d.wait_for(SHOWN_PICTURE, 60), "the picture, decoded", "what the dialog shows of the photo")
    d.wait_for(CROP_SET, 20)
    # The centred crop holds the photo's black square, 2400 of its 6400 x 4800 px: 212 of 566 px (of the
    # whole photo, before the crop is set, 170).
    size = d.wait_for(PROCESSED_SIZE.replace("return img &&", "return img && img.naturalWidth > 190 && img.naturalWidth < 300 &&"), 30)
    check(near(size, 212, 212), f"the processed bitmap {size}, the photo's square")
    shot_when_dimmed(run, "image-processing-photo")
    press_button(d, CONTROLS, "Confirm", dialog="Image Processing")
    [added] = d.wait_for(ADDED_IMAGES, 20, 1)
    check(added[0] == "image" and near(added[1:], 212, 212), f"the photo's image shape {added}")

    choose_picture(d, "logo.svg", SVG_LOGO.encode(), "image/svg+xml")
    d.wait_for(CROP_SET, 20)
    # The crop's 160 x 80 of the logo at 566 x 283 px: the bar across it, 20 of its 80 high (of the whole
    # logo, 57).
    size = d.wait_for(PROCESSED_SIZE.replace("return img &&", "return img && img.naturalHeight > 62 && img.naturalHeight < 100 &&"), 30)
    check(near(size, 566, 71), f"the processed bitmap {size}, the logo's bar")
    shot_when_dimmed(run, "image-processing-logo")
    press_button(d, CONTROLS, "Confirm", dialog="Image Processing")
    added = d.wait_for(ADDED_IMAGES, 20, 2)[1]
    check(added[0] == "image" and near(added[1:], 566, 71), f"the logo's image shape {added}")
    screenshot(run.box, "photo-and-logo-added", d)


# What the dialog shows of its picture once it has read the file: the picture, or why not.
SHOWN_PICTURE = """
const d = document.querySelector('[role=dialog]');
if (!d) return null;
if (d.querySelector('img[alt=Original]')) return 'the picture, decoded';
const text = d.querySelector('p')?.textContent;
return text !== 'No picture chosen.' && text;
"""


def case_large_picture_refused(run):
    """A picture file of 25 KB declaring 10000 x 10000 pixels, chosen from the sidebar in main: the image
    processing dialog says so in place of the picture, with nothing to confirm, and never decodes it, so
    the web process's memory does not grow."""
    d = start_editor(run)
    program = d.program_pids()[0]
    _, peak = web_memory_mb(program)
    png = white_png(10_000)
    choose_picture(d, "white.png", png, "image/png")
    equal(d.wait_for(SHOWN_PICTURE, 20), "This picture has 10000 × 10000 pixels. A picture can have at most 64000000 pixels.",
          f"the dialog's refusal of a {len(png) // 1024} KB file")
    check(d.script("return [...document.querySelectorAll('[role=dialog] button')]"
                   ".find((b) => b.textContent === 'Confirm').disabled"), "Confirm disabled")
    shot_when_dimmed(run, "image-processing-refused")
    grown = web_memory_mb(program)[1] - peak
    check(grown < 100, f"the web process's peak memory grew by {grown} MB (the picture decoded takes 400 MB)")


def case_svg_copies_refused(run):
    """An SVG of 10^8 <use> copies in 2 KB chosen from the sidebar in main (today's build froze the page and
    took the web process past 3 GB): the image processing dialog refuses it before
    the web view draws it, the page answers, the web process's memory stays where it was, and the open
    design is as it was."""
    d = start_editor(run)
    load_design(d, [{"id": "s1", "type": "rectangle", "x": 20, "y": 20, "width": 40, "height": 30}])
    program = d.program_pids()[0]
    _, peak = web_memory_mb(program)
    choose_picture(d, "copies.svg", use_copies_svg().encode(), "image/svg+xml")
    equal(d.wait_for(SHOWN_PICTURE, 20),
          "This SVG file draws more than 10000 shapes, each copy it repeats counted. The editor takes SVG drawings of at most that.",
          "the dialog's refusal of the copies")
    check(d.script("return [...document.querySelectorAll('[role=dialog] button')]"
                   ".find((b) => b.textContent === 'Confirm').disabled"), "Confirm disabled")
    # The page answers a script at once, for seconds after the choice.
    for _ in range(5):
        began = time.monotonic()
        d.script("return true")
        check(time.monotonic() - began < 2, f"the page answered in {time.monotonic() - began:.1f} s")
        time.sleep(1)
    shot_when_dimmed(run, "image-processing-copies-refused")
    grown = web_memory_mb(program)[1] - peak
    check(grown < 100, f"the web process's peak memory grew by {grown} MB")
    press_button(d, CONTROLS, "Cancel", dialog="Image Processing")
    equal(d.script("return window.__tiklonStores.design.getState().shapes.map((s) => [s.id, s.x, s.y])"), [["s1", 20, 20]],
          "the open design's shapes")


def case_about_opens_browser(run):
    """About's link reaches the default browser through open_url_in_browser; the guide opens beside it."""
    report = run.box.install_browser()
    d = start_main(run)
    equal(d.script("const b = document.querySelector('.app-sidebar button[aria-label=\"User Guide\"]');"
                   "b.click(); return !!b;"), True, "the sidebar's User Guide entry")
    d.wait_for("return [...document.querySelectorAll('[role=dialog] h3')].some((h) => h.textContent === 'User Guide')", 10)
    shot_when_dimmed(run, "user-guide")
    press_button(d, CONTROLS, "Close", dialog="User Guide")
    wait_for_screen(dimmed=False)

    equal(d.script("const b = document.querySelector('.app-sidebar button[aria-label=About]');"
                   "b.click(); return !!b;"), True, "the sidebar's About entry")
    d.wait_for("return !!document.querySelector('[role=dialog] img[alt=Logo]')?.complete", 10)
    shot_when_dimmed(run, "about")
    check(not os.path.exists(report), "no browser started before the link is pressed")
    press_button(d, CONTROLS, "tiklon.app", dialog="Tiklon")
    wait_until(lambda: os.path.exists(report), "the stand-in browser to be started", wait=20, interval=0.1)
    equal(open(report).read(), PRODUCT_URL + "\n", "the address the browser got")
    # Nothing else happens: the dialog stays open.
    equal(d.script("return !!document.querySelector('[role=dialog] img[alt=Logo]')"), True, "About still open")


# The page's selected text, as a copy would take it, and the selected shapes.
SELECTED = "return [document.getSelection().toString(), window.__tiklonStores.design.getState().selectedShapes]"


def case_select_all_under_alert(run):
    """Ctrl+A on the X keyboard while the alert of a failed import is up selects no text of the window and
    no shape (the alert keeps the key from the editor); once it is gone Ctrl+A selects the shapes, and a
    drag of the X pointer across the panel's text selects none of it."""
    d = start_editor(run)
    load_design(d, [{"type": "rectangle", "id": "a", "x": 60, "y": 40, "width": 30, "height": 30},
                    {"type": "rectangle", "id": "b", "x": 150, "y": 60, "width": 30, "height": 30}])
    origin = main_window()
    main = windows_named(MAIN_TITLE)[0]
    equal(import_design_file(d, "notes.json", "this is not json"),
          ["Open Failed", "Invalid JSON file format. Please select a valid design file."], "the alert")
    press_chord("ctrl+a", main)
    settle(d)
    shot = screenshot(run.box, "select-all-under-alert", d, area=origin)
    equal(d.script(SELECTED), ["", []], f"text and shapes selected under the alert ({shot})")

    click_on_screen(d, ".swal2-confirm", origin)
    d.wait_for("return !document.querySelector('.swal2-container')", 10)
    press_chord("ctrl+a", main)
    d.wait_for("return window.__tiklonStores.design.getState().selectedShapes.length === 2", 10)
    shot = screenshot(run.box, "select-all-after-alert", d, area=origin)
    equal(d.script(SELECTED), ["", ["a", "b"]], f"text and shapes selected after the alert ({shot})")

    click_on_screen(d, "[aria-labelledby=library-title] button[aria-label=Close]", origin)
    d.wait_for("return !document.getElementById('library-title')", 10)
    # From the sidebar across the panel's Y field to the canvas: the field takes neither the focus nor a
    # selection on the way.
    sidebar_x, _ = on_screen(d, ".app-sidebar", origin)
    drag((sidebar_x, origin["y"] + 60), on_screen(d, "input[id]:not([type=range])", origin),
         (origin["x"] + 700, origin["y"] + 400))
    settle(d)
    shot = screenshot(run.box, "select-by-drag", d, area=origin)
    equal(d.script("return [document.getSelection().toString(), document.activeElement.tagName]"), ["", "BODY"],
          f"text selected and the focus after a drag across the sidebar and the panel ({shot})")


EMPTY_DESIGN = json.dumps({"className": "Stage", "attrs": {"width": 226.77168, "height": 113.38584},
                           "children": [{"className": "Layer", "attrs": {}, "children": []}]})
# GTK shows a tooltip within its hover delay (500 ms) of the pointer coming to rest; one left standing
# stays on at once. Absence is seen by looking again after twice the delay.
TOOLTIP_DELAY = 0.5


def tooltips(screen):
    """The tooltip windows on the screen (GTK's utility window of 1 x 1 px off its edge left out)."""
    return [p for p in screen.popups() if p[1] + p[3] > 0 and p[2] + p[4] > 0]


def case_tooltips_go(run):
    """A button's tooltip goes when its press takes the button away or opens a dialog over it, and stays
    away though the pointer drifts a pixel in the press as a hand's does: the library's Duplicate (the
    library closes), its Delete (Confirm Delete opens over it), its Import a Design (the file read, the
    library closes) and the sidebar's Open (the library opens over it). The next button the pointer
    rests on shows its own tooltip."""
    screen = XScreen(os.environ["DISPLAY"])
    d = start_main(run)
    for key in ("Shelf00001", "Shelf00002"):
        saved = d.call("save_label", {"args": {"name": key, "description": "", "key": key, "width": 60, "height": 30,
                                               "shape_type": "rectangle", "margin": 0, "json": EMPTY_DESIGN,
                                               "thumbnail_base64": ""}})
        check("ok" in saved, f"{key} stored: {saved}")
    origin = main_window()

    def rest_on(selector, name):
        point_at(*on_screen(d, selector, origin))
        wait_until(lambda: tooltips(screen), f"the tooltip of {name}", wait=10, interval=0.05)
        screenshot(run.box, f"tooltip-{name}", area=origin)

    def gone_once(name, pressed):
        """After the press on `name`: once the page shows what it did, no tooltip comes back."""
        d.wait_for(pressed, 20)
        settle(d)
        time.sleep(2 * TOOLTIP_DELAY)
        shot = screenshot(run.box, f"tooltip-{name}-pressed", area=origin)
        equal(tooltips(screen), [], f"tooltips on the screen once {name} was pressed ({shot})")

    library_open = "return !!document.getElementById('library-title') && !document.body.textContent.includes('Loading...')"
    library_closed = "return !document.getElementById('library-title')"
    press_button(d, ".app-sidebar button", "Open")
    d.wait_for(library_open, 20)
    rest_on('[data-design-tile="Shelf00002"] button[title="Duplicate"]', "Duplicate")
    press_with_drift()
    gone_once("Duplicate", library_closed + " && window.labelName === 'Shelf00002 (Copy)'")

    rest_on('.app-sidebar button[title="Open"]', "Open")
    press_with_drift()
    gone_once("Open", library_open)

    rest_on('[data-design-tile="Shelf00002"] button[title="Delete"]', "Delete")
    press_with_drift()
    gone_once("Delete", "return !!document.getElementById('library-delete-title')")
    press_button(d, "[role=alertdialog] button", "Cancel")

    rest_on('button[title="Open JSON file"]', "Import")
    # The press opens the file chooser, which the driver's session answers with no file; the file comes
    # as the chooser would hand it over.
    press_with_drift()
    d.script(CHOOSE_FILE, "shelf.json", EMPTY_DESIGN)
    gone_once("Import", library_closed)


CASES = {
    "image_into_main": case_image_into_main,
    "photo_and_logo_into_main": case_photo_and_logo_into_main,
    "large_picture_refused": case_large_picture_refused,
    "svg_copies_refused": case_svg_copies_refused,
    "about_opens_browser": case_about_opens_browser,
    "tooltips_go": case_tooltips_go,
    "select_all_under_alert": case_select_all_under_alert,
}


if __name__ == "__main__":
    sys.exit(main(CASES))
