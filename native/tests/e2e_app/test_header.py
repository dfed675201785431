"""End-to-end case of main's header bar acting on the real window under a window manager (run under
Xvfb): its free space drags the window, its buttons minimise, maximise, restore and close it, and a
right click on the canvas opens the page's context menu.

    test_header.py --program PATH CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import Failure, check, equal, wait_until  # noqa: E402
from e2e_support.page import centre, settle  # noqa: E402
from e2e_support.program import CLOSE_BUTTON_FROM_TOP_RIGHT, MAIN_TITLE, program_pid, start_main, wait_ended  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screenshot  # noqa: E402
from e2e_support.xinput import click_at, drag  # noqa: E402
from e2e_support.xwindows import WindowManager, screen_size, window_geometry, windows_named, xdotool, xprop  # noqa: E402

# Counts the page's answered start_dragging calls: a drag may start only once the page has seen the press
# and the window has been asked to follow (right after the hand-over the page can take a moment).
WATCH_DRAG_REQUESTS = (
    "window.__dragRequests = 0; const b = window.__TIKLON_BRIDGE__; const post = b.post.bind(b);"
    "b.post = (m) => { const p = post(m);"
    "  if (m.cmd === 'plugin:window|start_dragging') p.then(() => window.__dragRequests++, () => {});"
    "  return p; };"
    "return true;")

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


def header_drag(d, x, y, dx, dy):
    """Presses at (x, y) and, once the page has asked the window to follow, moves by (dx, dy) and releases."""
    asked = d.script("return window.__dragRequests")
    drag((x, y), (x + dx, y + dy), held=lambda: d.wait_for("return window.__dragRequests > arguments[0]", 10, asked),
         released=0)


def case_header_window_buttons(run):
    """The header's buttons minimise, maximise, restore and close the real main window; its free space drags it."""
    with WindowManager(run.box.env, run.box.path("openbox.log")):
        d = start_main(run)
        pid = program_pid(d)
        wid = windows_named(MAIN_TITLE)[0]
        places = d.wait_for(HEADER_PLACES, 20)
        equal(places["maximizeTitle"], "Maximize", "the maximise button at start")
        # Where the release build's start case, which has no driver, presses close.
        width = window_geometry(wid)["width"]
        equal((width - places["close"][0], places["close"][1]), CLOSE_BUTTON_FROM_TOP_RIGHT,
              "the close button's centre from main's top-right corner (CLOSE_BUTTON_FROM_TOP_RIGHT)")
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
        click_at(*at("maximize", moved))
        screen = screen_size()
        wait_until(lambda: (g := window_geometry(wid))["width"] == screen[0] and g["height"] == screen[1],
                   "the window to fill the screen", wait=10)
        d.wait_for("return document.querySelector(\"[aria-label='Maximize window']\").title === 'Restore'", 10)
        check(d.call("plugin:window|is_maximized") == {"ok": True}, "maximised")
        # A double click on the bar (the framework's own toggle) restores: the button follows again.
        full = window_geometry(wid)
        settle(d)
        places = d.script(HEADER_PLACES)
        click_at(*at("free", full), repeat=2)
        wait_until(lambda: window_geometry(wid)["width"] == moved["width"], "the window to be restored", wait=10)
        d.wait_for("return document.querySelector(\"[aria-label='Maximize window']\").title === 'Maximize'", 10)
        restored = window_geometry(wid)
        equal([restored["width"], restored["height"]], [moved["width"], moved["height"]], "the size restored")
        places = d.script(HEADER_PLACES)

        # A right click on the canvas opens the context menu in the real window; seen in a screenshot.
        add_text = centre(d, "[aria-label='Add Text']")
        click_at(restored["x"] + add_text[0], restored["y"] + add_text[1])
        shape = d.wait_for("const s = Konva.stages[0]; const r = s.container().getBoundingClientRect();"
                           "const sh = s.getLayers()[0].getChildren().find((n) => n.id() && n.id().length === 36);"
                           "return sh && [Math.round(r.x + s.x() + sh.x() * s.scaleX()),"
                           "  Math.round(r.y + s.y() + sh.y() * s.scaleY())]", 10)
        click_at(restored["x"] + shape[0], restored["y"] + shape[1], button=3)
        heading = d.wait_for("const m = document.querySelector('[role=menu]');"
                             "return m && m.firstElementChild.textContent", 10)
        equal(heading, "Text", "the context menu's heading")
        time.sleep(0.3)
        screenshot(run.box, "context-menu-main")
        # A press outside (on the sidebar's free space) closes it.
        click_at(restored["x"] + 5, restored["y"] + restored["height"] - 80)
        d.wait_for("return !document.querySelector('[role=menu]')", 10)

        # Minimise hides the window; the window manager brings it back.
        click_at(*at("minimize", restored))
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in xprop("-id", wid, "_NET_WM_STATE") and not windows_named(MAIN_TITLE),
                   "the window to be minimised", wait=10)
        xdotool("windowactivate", "--sync", wid, strict=False)
        wait_until(lambda: windows_named(MAIN_TITLE), "the window to come back", wait=10)

        # Close ends the program without asking, although the design has an unsaved text.
        back = window_geometry(wid)
        click_at(*at("close", back))
        wait_ended(d, pid, 30)


CASES = {"header_window_buttons": case_header_window_buttons}

if __name__ == "__main__":
    sys.exit(main(CASES))
