"""End-to-end cases of the program's start-up and hand-over on real windows (run under Xvfb): the
splash first, then main, focused, no sooner than 3 s after start; main's page rendered when it comes
on the screen; the first frames of both windows as the screen shows them, without and with a window
manager; a second start handing over to the first; the label settings of one run read in the next; the
release build started as a user starts it and closed by its own button (scripts/test.sh runs that one).

    test_start.py --program PATH CASE
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import Failure, check, equal, wait_until  # noqa: E402
from e2e_support.processes import descendants, running  # noqa: E402
from e2e_support.program import (CLOSE_BUTTON_FROM_TOP_RIGHT, MAIN_PAGE_TITLE, MAIN_TITLE, SPLASH_TITLE,  # noqa: E402
                                 close_main, start_main)
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import screen_rgb, screenshot  # noqa: E402
from e2e_support.xinput import click_at  # noqa: E402
from e2e_support.xscreen import BACKGROUND_RGB, XScreen, look  # noqa: E402
from e2e_support.xwindows import WindowManager, focused_name, windows_named, xdotool  # noqa: E402

MINIMUM_SPLASH_SECONDS = 3.0
LABEL_SETTINGS_KEY = "tiklon.labelSettings"


def case_handover(run):
    """The splash comes first; main replaces it, focused and titled, no sooner than 3 s after start."""
    before_start = time.monotonic()
    proc = run.spawn()
    splash_seen = None
    main_seen = None
    deadline = before_start + 60
    while main_seen is None:
        check(proc.poll() is None, f"the program ended with {proc.returncode}")
        check(time.monotonic() < deadline, "main was never shown")
        now = time.monotonic()
        if splash_seen is None and windows_named(SPLASH_TITLE):
            splash_seen = now
        if windows_named(MAIN_TITLE):
            main_seen = time.monotonic()
        time.sleep(0.05)
    check(splash_seen is not None, "the splash window was never seen before main")
    # Seen no sooner than it happened, so this bound can only err towards passing.
    shown_after = main_seen - before_start
    check(shown_after >= MINIMUM_SPLASH_SECONDS, f"main shown {shown_after:.2f} s after start")
    wait_until(lambda: focused_name() == MAIN_TITLE, "the focus on main", wait=10)
    # Hidden at once, then closed: no window of that name is left at all.
    wait_until(lambda: not windows_named(SPLASH_TITLE, visible_only=False), "the splash window to close", wait=10)
    check(len(windows_named(MAIN_TITLE)) == 1, "one main window")
    print(f"splash seen {splash_seen - before_start:.2f} s, main {shown_after:.2f} s after start")


def case_page_ready(run):
    """When main comes on the screen, its page has rendered (it draws off the screen first, and the page
    says it is ready only after it has rendered)."""
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    if windows_named(MAIN_TITLE):
        # The session came up after the hand-over; nothing to observe on this run.
        print("note: main was already on the screen when the session started; the check did not run")
        return
    wait_until(lambda: windows_named(MAIN_TITLE), "main to come on the screen", interval=0.01)
    # Asked once main is seen, so a page that rendered only after that could still pass: the bound errs
    # towards passing, never the other way.
    state = d.script("const root = document.getElementById('root');"
                     "return {rendered: !!root && root.childElementCount > 0, visibility: document.visibilityState};")
    equal(state, {"rendered": True, "visibility": "visible"}, "main's page as main came on the screen")


def case_second_start(run):
    """A second start shows and focuses main in the first instance, then exits 0 without a window."""
    first = run.spawn()
    main = wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown")[0]
    # Take main off the screen behind the program's back, which also takes its focus away.
    xdotool("windowunmap", "--sync", main)
    check(not windows_named(MAIN_TITLE), "main is off the screen")
    check(focused_name() != MAIN_TITLE, "main has lost the focus")
    second = subprocess.run([run.binary, "--open", "a|b"], env=run.box.env, cwd=run.box.env["HOME"],
                            capture_output=True, timeout=30)
    check(second.returncode == 0, f"second start exit code {second.returncode}")
    wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown again", wait=10)
    wait_until(lambda: focused_name() == MAIN_TITLE, "main to take the focus", wait=10)
    check(len(windows_named(MAIN_TITLE, visible_only=False)) == 1, "the second start made no window")
    check(first.poll() is None, "the first instance goes on")


def case_label_settings_restart(run):
    """The label geometry of one run comes back in the next: stored when main closes, read at start."""
    d = start_main(run)
    equal(d.script("return [labelWidth, labelHeight, labelMargin, labelName]"), [60, 30, 0, "rectangle_60x30"],
          "a first run has the default label")
    # The bottom bar stores it with the ruler unit once it is up.
    first = d.wait_for("return localStorage.getItem(arguments[0])", 10, LABEL_SETTINGS_KEY)
    first = json.loads(first)
    equal([first["widthMm"], first["heightMm"], first["marginMm"], first["rulerUnit"]], [60, 30, 0, "mm"],
          "the first run's record")
    # Closed as the page's title bar does: the page holds the first request, stores, then closes.
    d.script("window.labelWidth = 80; window.labelHeight = 50; window.labelMargin = 2; return true;")
    close_main(d)

    d = start_main(run)
    stored = d.script("return JSON.parse(localStorage.getItem(arguments[0]))", LABEL_SETTINGS_KEY)
    check(stored, "no label settings stored")
    equal([stored["widthMm"], stored["heightMm"], stored["marginMm"], stored["labelType"], stored["rulerUnit"]],
          [80, 50, 2, "rectangle", "mm"], "the stored record")
    equal(d.script("return [labelWidth, labelHeight, labelMargin, labelType, labelName]"),
          [80, 50, 2, "rectangle", "rectangle_80x50"], "the label restored at start")


def watch_start(run):
    """The screen is painted one colour and read as fast as it can be from the moment the program
    starts: every look at a window of the program shows either what was under it (X leaves that until
    the window is painted) or its page, never the window undrawn (dark, as an unpainted window is, or
    painted only in part). Main's first look shows its drawn page; the splash shows its page, then its
    card, and goes."""
    screen = XScreen(os.environ["DISPLAY"])
    screen.fill_root(BACKGROUND_RGB)
    try:
        proc = run.spawn()
        shown = {SPLASH_TITLE: [], MAIN_TITLE: []}  # what each window showed, one entry per change
        splash_gone = False
        deadline = time.monotonic() + 90  # against a hang only: nothing here is timed
        while not (shown[MAIN_TITLE] and splash_gone):
            check(proc.poll() is None, f"the program ended with {proc.returncode}")
            check(time.monotonic() < deadline, f"timed out with the windows having shown {shown}")
            seen = look(screen, (SPLASH_TITLE, MAIN_TITLE))
            if seen is None:  # the windows changed meanwhile
                continue
            for title, (kind, (share, mean, _)) in seen.items():
                if kind == "under":
                    continue
                if not shown[title] or shown[title][-1] != kind:
                    shown[title].append(kind)
                if kind == "undrawn":
                    shot = screen.grab()
                    path = run.box.shot_path("first-frames.pgm")
                    if shot:
                        shot.save_pgm(path)
                    check(False, f"{title} is on the screen undrawn ({share:.0%} of it its own, mean grey "
                                 f"{mean:.2f}), after {shown}; the screen: {path}")
            splash_gone = bool(shown[SPLASH_TITLE]) and SPLASH_TITLE not in seen
        check(shown[MAIN_TITLE][0] == "drawn", f"main first showed its page's {shown[MAIN_TITLE][0]}, not the drawn page")
        # The splash fades its card in over its page, and keeps it up a second before it goes.
        check(shown[SPLASH_TITLE] in (["background", "drawn"], ["drawn"]),
              f"the splash showed {shown[SPLASH_TITLE]}, not its page and then its card")
        print(f"the windows showed {shown}")
    finally:
        screen.fill_root(0)
        screen.close()


def case_first_frames(run):
    """Without a window manager: windows are stacked as they map, main over the splash."""
    watch_start(run)


def case_first_frames_under_wm(run):
    """Under openbox, which maps the windows itself and keeps the splash above."""
    with WindowManager(run.box.env, run.box.path("openbox.log")):
        watch_start(run)


# The editor frame as main draws it at rest: the sidebar and the properties panel take 344 px on the
# left, the header 56 px at the top; the label is centred in the grey canvas area that is left.
EDITOR_LEFT, EDITOR_TOP = 344, 56
CANVAS_GREY = (229, 231, 235)
WHITE = (255, 255, 255)


def editor_drawn(g):
    """What of the editor main shows now, read off the screen: the canvas area's grey, the white label
    at its centre (a patch between the grid's lines), dark text in the header's title. Answers the
    parts that are not there."""
    missing = []
    if set(sum(screen_rgb(g["x"] + EDITOR_LEFT + 8, g["y"] + EDITOR_TOP + 8, 24, 24), [])) != {CANVAS_GREY}:
        missing.append("the canvas area's grey")
    cx = g["x"] + (EDITOR_LEFT + g["width"]) // 2
    cy = g["y"] + (EDITOR_TOP + g["height"]) // 2
    if set(sum(screen_rgb(cx + 20, cy - 10, 16, 16), [])) != {WHITE}:
        missing.append("the white label at the canvas's centre")
    title = {round(0.2126 * r + 0.7152 * gr + 0.0722 * b) for row in screen_rgb(g["x"] + 72, g["y"] + 12, 200, 32)
             for r, gr, b in row}
    if not (min(title) <= 80 and max(title) == 255):
        missing.append("the header's title, dark on white")
    return missing


def case_release_start(run):
    """The program as a user starts it (the release build, no automation, a new HOME): the splash, then
    main titled and drawn with the editor; the header's close button ends it, exit code 0, and no
    process of it is left."""
    # The windows through one connection of our own: xdotool's listing can come back empty while a
    # window of the program goes, as the splash does at the hand-over.
    screen = XScreen(os.environ["DISPLAY"])
    try:
        proc = run.spawn()
        titles = lambda: [w[1] for w in screen.windows()]  # noqa: E731
        splash_seen = False
        deadline = time.monotonic() + 60
        while titles() != [MAIN_TITLE]:
            check(proc.poll() is None, f"the program ended with {proc.returncode} before main was shown alone")
            check(time.monotonic() < deadline, f"main was never shown alone (the windows: {titles()})")
            splash_seen = splash_seen or SPLASH_TITLE in titles()
            time.sleep(0.05)
        check(splash_seen, "the splash window was never seen before main")
        _, _, x, y, width, height = screen.windows()[0]
    finally:
        screen.close()
    g = {"x": x, "y": y, "width": width, "height": height}
    # Shown drawn (the first frames cases watch that); the editor's parts may take a moment after.
    missing = editor_drawn(g)
    deadline = time.monotonic() + 20
    while missing and time.monotonic() < deadline:
        time.sleep(0.2)
        missing = editor_drawn(g)
    shot = screenshot(run.box, "release-main")
    check(not missing, f"main shows no editor: {', '.join(missing)} missing (the screen: {shot})")
    helpers = descendants(proc.pid)
    check(helpers, "the program runs no web process")
    right, down = CLOSE_BUTTON_FROM_TOP_RIGHT
    click_at(g["x"] + g["width"] - right, g["y"] + down)
    try:
        code = proc.wait(30)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its close button was pressed") from None
    equal(code, 0, "the program's exit code")
    wait_until(lambda: not any(running(p) for p in helpers), "the program's web processes to end", wait=10)
    check(not windows_named(MAIN_TITLE, visible_only=False), "main is left after the program ended")


CASES = {
    "handover": case_handover,
    "page_ready": case_page_ready,
    "second_start": case_second_start,
    "label_settings_restart": case_label_settings_restart,
    "first_frames": case_first_frames,
    "first_frames_under_wm": case_first_frames_under_wm,
    "release_start": case_release_start,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
