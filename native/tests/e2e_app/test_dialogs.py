"""End-to-end tests of the editor's dialogs in the real main window (run under Xvfb).

    test_dialogs.py --program PATH CASE

A picture goes through the image processing dialog into an image shape on main's canvas; About's link
reaches the default browser, a stand-in registered for web addresses in the case's own desktop folders.
"""

import os
import stat
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e_framework"))
sys.path.insert(0, HERE)
from test_framework import check, equal  # noqa: E402
from test_app import (CANVAS_HEIGHT_OFFSET, CANVAS_LEFT, CANVAS_TOP, MAIN_TITLE, PROGRAM_NAME,  # noqa: E402
                      AppSandbox, editor_with_test_hooks, main, main_shown, screen_pixels, wait_until,
                      window_geometry, windows_named)

IMAGE_SCREENSHOT = "/tmp/tiklon-image-processing.png"
ADDED_SCREENSHOT = "/tmp/tiklon-image-added.png"
GUIDE_SCREENSHOT = "/tmp/tiklon-user-guide.png"
ABOUT_SCREENSHOT = "/tmp/tiklon-about.png"
PRODUCT_URL = "https://tiklon.app"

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

# Presses the button of that name inside the dialog of that name; false when either is missing.
PRESS = """
const [dialogName, buttonName] = arguments;
const dialog = [...document.querySelectorAll('[role=dialog]')].find((d) =>
  document.getElementById(d.getAttribute('aria-labelledby'))?.textContent === dialogName);
const button = dialog && [...dialog.querySelectorAll('button, label')].find((b) =>
  (b.getAttribute('aria-label') || b.textContent.trim()) === buttonName);
if (!button) return false;
button.click();
return true;
"""

PROCESSED_SIZE = """
const img = document.querySelector('[role=dialog] img[alt=Processed]');
return img && img.complete && img.naturalWidth > 0 && [img.naturalWidth, img.naturalHeight];
"""

CROP_SET = """
const reset = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent === 'Reset Crop');
return !!reset && !reset.disabled;
"""


class DialogSandbox(AppSandbox):
    def install_browser(self):
        """A stand-in default browser that writes its one argument to a report file."""
        report = self.path("browser-report")
        script = self.path("browser.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{report}.part' && mv '{report}.part' '{report}'\n")
        os.chmod(script, stat.S_IRWXU)
        apps = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "stand-in-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Stand-in Browser\n"
                    f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n"
                    "x-scheme-handler/https=stand-in-browser.desktop\n")
        return report


def press(d, dialog, button):
    equal(d.script(PRESS, dialog, button), True, f"{dialog}: {button}")


def main_geometry():
    g = window_geometry(windows_named(MAIN_TITLE)[0])
    return g["x"], g["y"], g["width"], g["height"]


def wait_for_screen(box, dimmed):
    """Waits until main's screen shows a dialog (its backdrop dims the sidebar's light ground) or shows
    none. The screen follows the page by a frame, and by seconds on a busy machine."""
    x, y, _, height = main_geometry()

    def shown():
        px = screen_pixels(x + 30, y + height - 160, 3, 3, box.path("probe.png"))
        return all((60 < sum(p) / 3 < 170) if dimmed else sum(p) / 3 > 230 for row in px for p in row)
    wait_until(shown, "a dialog on main's screen" if dimmed else "main's screen without a dialog", wait=30,
               interval=0.1)


def shot_when_dimmed(box, path):
    wait_for_screen(box, dimmed=True)
    time.sleep(0.3)
    subprocess.run(["import", "-window", "root", path], check=True, timeout=30)
    print(f"screenshot: {path}")


def case_image_into_main(binary, box):
    """A picture chosen from the sidebar goes through the dialog into an image shape on main's canvas."""
    d = editor_with_test_hooks(binary, box)
    equal(d.cmd("POST", "/execute/async", {"script": CHOOSE_PICTURE, "args": []}, 30), True, "the picture chosen")
    d.wait_for(CROP_SET, 20)
    # Untrimmed, the centred crop's bitmap is 5 x the 30 mm side wide.
    press(d, "Image Processing", "Remove Whitespace")
    d.wait_for(PROCESSED_SIZE.replace("return img &&", "return img && img.naturalWidth === 566 &&"), 20)
    equal(d.script(PROCESSED_SIZE), [566, 283], "the processed bitmap")
    shot_when_dimmed(box, IMAGE_SCREENSHOT)

    press(d, "Image Processing", "Confirm")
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
    x, y, width, height = main_geometry()
    cx = x + CANVAS_LEFT + (width - CANVAS_LEFT) // 2
    cy = y + CANVAS_TOP + (height - CANVAS_HEIGHT_OFFSET) // 2

    def centre_dark():
        px = screen_pixels(cx - 2, cy - 2, 5, 5, box.path("probe.png"))
        return all(sum(p) < 60 for row in px for p in row)
    wait_until(centre_dark, "the image's black square at the label centre on screen", wait=20, interval=0.2)
    subprocess.run(["import", "-window", "root", ADDED_SCREENSHOT], check=True, timeout=30)
    print(f"screenshot: {ADDED_SCREENSHOT}")

    # Tinted red, the square shows red, and the picture's transparent white lets the white label through
    # (70 screen px left of the centre, inside the shape and clear of the grid).
    d.script("const s = __tiklonStores.design.getState();"
             "s.updateShapes([{id: s.shapes[0].id, props: {stroke: '#ff0000'}}]); s.clearSelection();")

    def tinted():
        ink = screen_pixels(cx - 2, cy - 2, 5, 5, box.path("probe.png"))
        clear = screen_pixels(cx - 72, cy - 2, 5, 5, box.path("probe.png"))
        return (all(p[0] > 200 and p[1] < 60 and p[2] < 60 for row in ink for p in row)
                and all(min(p) > 240 for row in clear for p in row))
    wait_until(tinted, "the tinted square red on the white label", wait=20, interval=0.2)


def case_about_opens_browser(binary, box):
    """About's link reaches the default browser through open_url_in_browser; the guide opens beside it."""
    report = box.install_browser()
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    main_shown(d)
    equal(d.script("const b = document.querySelector('.app-sidebar button[aria-label=\"User Guide\"]');"
                   "b.click(); return !!b;"), True, "the sidebar's User Guide entry")
    d.wait_for("return [...document.querySelectorAll('[role=dialog] h3')].some((h) => h.textContent === 'User Guide')", 10)
    shot_when_dimmed(box, GUIDE_SCREENSHOT)
    press(d, "User Guide", "Close")
    wait_for_screen(box, dimmed=False)

    equal(d.script("const b = document.querySelector('.app-sidebar button[aria-label=About]');"
                   "b.click(); return !!b;"), True, "the sidebar's About entry")
    d.wait_for("return !!document.querySelector('[role=dialog] img[alt=Logo]')?.complete", 10)
    shot_when_dimmed(box, ABOUT_SCREENSHOT)
    check(not os.path.exists(report), "no browser started before the link is pressed")
    press(d, "Tiklon", "tiklon.app")
    wait_until(lambda: os.path.exists(report), "the stand-in browser to be started", wait=20, interval=0.1)
    equal(open(report).read(), PRODUCT_URL + "\n", "the address the browser got")
    # Nothing else happens: the dialog stays open.
    equal(d.script("return !!document.querySelector('[role=dialog] img[alt=Logo]')"), True, "About still open")


CASES = {
    "image_into_main": case_image_into_main,
    "about_opens_browser": case_about_opens_browser,
}


if __name__ == "__main__":
    sys.exit(main(CASES, DialogSandbox))
