"""End-to-end check of the start-up as the screen shows it (run under Xvfb): the screen is painted one
colour and read as fast as it can be from the moment the program starts; every look at a window of
the program shows either what was under it (X leaves that until the window is painted) or its page,
never the window undrawn (dark, as an unpainted window is, or painted only in part). Main's first
look shows its drawn page; the splash shows its page, then its card, and goes. Once without a window
manager and once under openbox.

    test_first_frames.py --program PATH CASE

Runs on test_app.py's sandbox and case runner.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_app import MAIN_TITLE, SPLASH_TITLE, WindowManager, main  # noqa: E402
from test_framework import check  # noqa: E402
from xscreen import BACKGROUND_RGB, XScreen, look  # noqa: E402

SHOT = "/tmp/tiklon-first-frames.pgm"


def watch_start(binary, box):
    screen = XScreen(os.environ["DISPLAY"])
    screen.fill_root(BACKGROUND_RGB)
    try:
        proc = box.start(binary)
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
                    if shot:
                        shot.save_pgm(SHOT)
                    check(False, f"{title} is on the screen undrawn ({share:.0%} of it its own, mean grey "
                                 f"{mean:.2f}), after {shown}; the screen: {SHOT}")
            splash_gone = bool(shown[SPLASH_TITLE]) and SPLASH_TITLE not in seen
        check(shown[MAIN_TITLE][0] == "drawn", f"main first showed its page's {shown[MAIN_TITLE][0]}, not the drawn page")
        # The splash fades its card in over its page, and keeps it up a second before it goes.
        check(shown[SPLASH_TITLE] in (["background", "drawn"], ["drawn"]),
              f"the splash showed {shown[SPLASH_TITLE]}, not its page and then its card")
        print(f"the windows showed {shown}")
    finally:
        screen.fill_root(0)
        screen.close()


def case_first_frames(binary, box):
    """Without a window manager: windows are stacked as they map, main over the splash."""
    watch_start(binary, box)


def case_first_frames_under_wm(binary, box):
    """Under openbox, which maps the windows itself and keeps the splash above."""
    wm = WindowManager(box)
    try:
        watch_start(binary, box)
    finally:
        wm.stop()


CASES = {"first_frames": case_first_frames, "first_frames_under_wm": case_first_frames_under_wm}

if __name__ == "__main__":
    sys.exit(main(CASES))
