"""End-to-end cases of the framework's windows on the real display (run under Xvfb): the setup hook
and both windows, window operations from a worker thread, the drag region and a frameless edge, the
hints each window gives the window manager, events to and from the page, and closing, asked by the
page or natively, on the test host and in the program's own context.

    test_windows.py --host PATH CASE
    test_windows.py --host PATH --program-context CASE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal, wait_until  # noqa: E402
from e2e_support.page import listen  # noqa: E402
from e2e_support.program import HOST_MAIN, HOST_SPLASH, MAIN_PAGE_TITLE, SPLASH_TITLE, program_pid, wait_ended  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screen_rgb  # noqa: E402
from e2e_support.webdriver import WebDriverError  # noqa: E402
from e2e_support.xinput import drag  # noqa: E402
from e2e_support.xwindows import windows_named, xprop  # noqa: E402

GREEN = (0, 255, 0)


def case_windows(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    pid = program_pid(d)
    info = d.call("setup_info")["ok"]
    equal([info["runs"], info["on_ui_thread"], info["saw_both"]], [1, True, True],
          "setup hook once, on the UI thread, with both windows and the managed value")

    # The splash page fills its window: its green is on screen where the window is.
    d.switch_to_title(HOST_SPLASH)
    rect = d.shown_rect()
    equal([rect["width"], rect["height"]], [320, 200], "splash size")
    d.switch_to_title(HOST_MAIN)
    main_rect = d.shown_rect()
    check(main_rect["width"] >= 640 and main_rect["height"] >= 480, f"main size {main_rect}")
    # Without a window manager the window mapped last lies on top, and a window maps once its page has
    # loaded, so main may cover the splash: bring the splash up before reading its pixels.
    equal(d.call("window_op", {"window": "splashscreen", "op": "focus"}), {"ok": None}, "focus")
    # The page's first frame reaches the screen a moment after the page has loaded.
    deadline = time.monotonic() + 10
    while (seen := screen_rgb(rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2, 1, 1)[0][0]) != GREEN:
        check(time.monotonic() < deadline, f"the splash page is on screen: expected {GREEN}, got {seen}")
        time.sleep(0.1)

    # Window operations sent from a worker thread.
    equal(d.call("window_op", {"window": "main", "op": "set_title", "title": "Label Designer"}), {"ok": None}, "title")
    deadline = time.monotonic() + 5
    while not windows_named("Label Designer", pid=pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(windows_named("Label Designer", pid=pid), "the title reached the window")
    equal(d.call("window_op", {"window": "main", "op": "is_maximized"}), {"ok": False}, "maximised reply")
    equal(d.call("window_op", {"window": "splashscreen", "op": "hide"}), {"ok": None}, "hide")
    d.wait_for("return true")
    deadline = time.monotonic() + 5
    while windows_named(HOST_SPLASH, pid=pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(not windows_named(HOST_SPLASH, pid=pid), "the splash is hidden")
    equal(d.call("window_op", {"window": "splashscreen", "op": "show"}), {"ok": None}, "show")
    equal(d.call("window_op", {"window": "other", "op": "show"}), {"ok": "no window"}, "unknown label")
    d.call("window_op", {"window": "splashscreen", "op": "hide"})  # out of the pointer's way

    # The page's drag region moves the window, its no-drag control does not; a frameless edge resizes.
    d.switch_to_title(HOST_MAIN)
    button = d.script("const r = document.getElementById('button').getBoundingClientRect();"
                      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]")
    start = d.cmd("GET", "/window/rect")
    at = (start["x"] + button[0], start["y"] + button[1])
    drag(at, (at[0] + 60, at[1] + 30))
    equal(d.cmd("GET", "/window/rect"), start, "a press on a no-drag control keeps the window")
    drag((start["x"] + 200, start["y"] + 20), (start["x"] + 300, start["y"] + 70))
    moved = d.cmd("GET", "/window/rect")
    equal([moved["x"] - start["x"], moved["y"] - start["y"]], [100, 50], "dragged by the drag region")

    d.call("window_op", {"window": "main", "op": "set_decorations", "flag": False})
    time.sleep(0.3)
    corner = (moved["x"] + moved["width"] - 2, moved["y"] + moved["height"] - 2)
    drag(corner, (corner[0] + 100, corner[1] + 60))
    grown = d.cmd("GET", "/window/rect")
    equal([grown["width"] - moved["width"], grown["height"] - moved["height"]], [100, 60], "resized by the edge")


def window_properties(pid, title):
    # A window maps once its page has drawn its first frame, which may come after the driver sees the page.
    ids = wait_until(lambda: windows_named(title, pid=pid), f"the window {title} on the screen", wait=20)
    return xprop("-id", ids[0], "_NET_WM_STATE", "WM_HINTS", "_MOTIF_WM_HINTS")


def case_window_hints(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    pid = program_pid(d)
    main = window_properties(pid, HOST_MAIN)
    splash = window_properties(pid, HOST_SPLASH)
    check("_NET_WM_STATE_BELOW" in main and "_NET_WM_STATE_BELOW" not in splash, f"always on bottom: {main}")
    check("_NET_WM_STATE_STICKY" in splash and "_NET_WM_STATE_STICKY" not in main, f"on all workspaces: {splash}")
    check("accepts input or input focus: True" in main, f"main takes the focus: {main}")
    check("accepts input or input focus: False" in splash, f"the splash never takes it: {splash}")
    # The frame functions: all (1) but minimise (8) and maximise (16).
    motif = [l for l in splash.splitlines() if l.startswith("_MOTIF_WM_HINTS")]
    check(motif and [int(v, 16) for v in motif[0].split("=")[1].split(",")][1] == 1 | 8 | 16,
          f"the splash offers neither minimise nor maximise: {motif}")


def case_events(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    about = listen(d, "show-about", 5)
    equal(d.call("emit", {"event": "show-about", "payload": None}), {"ok": None}, "emit from a worker")
    events = d.wait_for("return window.events.length && window.events")
    equal(events, [{"event": "show-about", "id": about, "handler": 5, "payload": None}], "event delivered")
    d.call("emit", {"event": "show-preferences", "payload": 1})
    equal(d.call("setup_info")["ok"]["native_heard"], [None], "the native listener hears its event only")

    equal(d.call("plugin:event|listen", {"event": "bad name!", "handler": 1})["type"], "string", "bad event name")
    equal(d.call("plugin:event|unlisten", {"event": "show-about", "eventId": about}), {"ok": None}, "unlisten")
    d.call("emit", {"event": "show-about", "payload": None})
    time.sleep(0.3)
    equal(len(d.script("return window.events")), 1, "nothing after unlisten")

    # Resized: the page hears its own window's new size.
    resized = listen(d, "tiklon://resized", 6, "main")
    d.script("window.events = []; return true;")
    d.cmd("POST", "/window/rect", {"width": 700, "height": 520})
    got = d.wait_for("return window.events.find(e => e.event === 'tiklon://resized' "
                     "&& e.payload.width === 700 && e.payload.height === 520)")
    equal([got["id"], got["handler"]], [resized, 6], "resized event")


def case_close(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    pid = program_pid(d)
    listen(d, "tiklon://close-requested", 9, "main")
    # Asked by the page, and by the native side from another thread: the page hears it, the window stays.
    equal(d.call("plugin:window|close"), {"ok": None}, "close asked by the page")
    equal(d.call("window_op", {"window": "main", "op": "close"}), {"ok": None}, "close asked natively")
    events = d.wait_for("return window.events.filter(e => e.event === 'tiklon://close-requested').length >= 2 "
                        "&& window.events")
    equal([e["payload"] for e in events], [None, None], "two close requests")
    equal(len(windows_named(HOST_MAIN, pid=pid)), 1, "main stays open until the page lets it close")

    # The splash has no listener: a close request closes it at once.
    equal(d.call("window_op", {"window": "splashscreen", "op": "close"}), {"ok": None}, "close the splash")
    deadline = time.monotonic() + 5
    while len(d.handles()) != 1 and time.monotonic() < deadline:
        time.sleep(0.05)
    equal(len(d.handles()), 1, "splash closed")
    equal(d.call("window_op", {"window": "splashscreen", "op": "show"}), {"ok": "no window"}, "a closed window is gone")

    # The page's second step: destroy. The last window gone, the program ends.
    d.script("setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|destroy', payload: {}}), 50);"
             "return true;")
    wait_ended(d, pid)


def case_manifest_close(run):
    """The designer's own close handling over the bridge module: asked, settings stored, then closed."""
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    d.wait_for("return document.getElementById('root').children.length > 0")
    # The page's first listen installs the event sink in the same task that posts every listen of its
    # first render, the close subscription among them; the channel keeps order, so a close posted
    # after this finds the subscription in place.
    d.wait_for("return !!window.__TIKLON_BRIDGE__.onEvent")
    d.script("localStorage.removeItem('tiklon.labelSettings');"
             "setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|close', payload: {label: 'main'}}), 50);"
             "return true;")
    wait_until(lambda: len(d.handles()) == 1, "main to close", wait=10, interval=0.1)
    d.switch_to_title(SPLASH_TITLE)
    # The splash's web process hears of main's write asynchronously, after main may already be gone.
    try:
        d.wait_for("return localStorage.getItem('tiklon.labelSettings')", 5)
    except WebDriverError:
        check(False, "label settings stored on the way out")


CASES = {
    "windows": case_windows,
    "window_hints": case_window_hints,
    "events": case_events,
    "close": case_close,
    "manifest_close": case_manifest_close,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
