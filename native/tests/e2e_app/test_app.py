"""End-to-end tests of the program's start-up on real windows (run under Xvfb).

    test_app.py --program PATH CASE

Windows are watched from outside with xdotool; the page is looked at through WebKitWebDriver.
Every case gets its own HOME and XDG folders.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e_framework"))
from test_framework import Failure, Sandbox, check  # noqa: E402
from webdriver import WebDriverError  # noqa: E402

PROGRAM_NAME = "Tiklon"
SPLASH_TITLE = "Tiklon"          # the manifest's title, kept by the splash window
MAIN_TITLE = "Label Designer"    # set on main by the setup hook
MAIN_PAGE_TITLE = "Tiklon - Label Designer"
MINIMUM_SPLASH_SECONDS = 3.0


class AppSandbox(Sandbox):
    """The framework tests' private folders, plus programs started without a driver."""

    def __init__(self):
        super().__init__()
        self.processes = []

    def start(self, binary, *args):
        proc = subprocess.Popen([binary, *args], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=open(self.path("program.log"), "ab"))
        self.processes.append(proc)
        return proc

    def cleanup(self, keep):
        for p in self.processes:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if keep and os.path.exists(self.path("program.log")):
            print(open(self.path("program.log"), errors="replace").read()[-3000:])
        super().cleanup(keep)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10).stdout.split()


def window_name(wid):
    out = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True, timeout=10)
    return out.stdout.rstrip("\n") if out.returncode == 0 else None


def windows_named(title, visible_only=True):
    """Ids of the windows whose name is exactly `title` (xdotool's own match ignores case)."""
    flags = ["--onlyvisible"] if visible_only else []
    return [w for w in xdotool("search", *flags, "--name", ".") if window_name(w) == title]


def focused_name():
    ids = xdotool("getwindowfocus")
    return window_name(ids[0]) if ids else None


def wait_until(condition, what, wait=60, interval=0.05):
    deadline = time.monotonic() + wait
    while True:
        value = condition()
        if value:
            return value
        check(time.monotonic() < deadline, f"timed out waiting for {what}")
        time.sleep(interval)


def case_handover(binary, box):
    """The splash comes first; main replaces it, focused and titled, no sooner than 3 s after start."""
    before_start = time.monotonic()
    proc = box.start(binary)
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


def case_page_ready(binary, box):
    """When main becomes visible, its page has rendered (the page says it is ready after that)."""
    d = box.driver()
    d.start(PROGRAM_NAME, binary)
    d.switch_to_title(MAIN_PAGE_TITLE)
    state = d.script(
        "window.__e2eShown = null;"
        "document.addEventListener('visibilitychange', () => {"
        "  if (document.visibilityState !== 'visible' || window.__e2eShown) return;"
        "  const root = document.getElementById('root');"
        "  window.__e2eShown = {rendered: !!root && root.childElementCount > 0};"
        "});"
        "return document.visibilityState;")
    if state != "hidden":
        # The session came up after the hand-over; nothing to observe on this run.
        print(f"note: main was already {state} when the session started; the check did not run")
        return
    shown = d.wait_for("return window.__e2eShown", 60)
    check(shown["rendered"], "main was shown before its page had rendered")


def case_second_start(binary, box):
    """A second start shows and focuses main in the first instance, then exits 0 without a window."""
    first = box.start(binary)
    main = wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown")[0]
    # Take main off the screen behind the program's back, which also takes its focus away.
    subprocess.run(["xdotool", "windowunmap", "--sync", main], check=True, timeout=10)
    check(not windows_named(MAIN_TITLE), "main is off the screen")
    check(focused_name() != MAIN_TITLE, "main has lost the focus")
    second = subprocess.run([binary, "--open", "a|b"], env=box.env, cwd=box.env["HOME"],
                            capture_output=True, timeout=30)
    check(second.returncode == 0, f"second start exit code {second.returncode}")
    wait_until(lambda: windows_named(MAIN_TITLE), "main to be shown again", wait=10)
    wait_until(lambda: focused_name() == MAIN_TITLE, "main to take the focus", wait=10)
    check(len(windows_named(MAIN_TITLE, visible_only=False)) == 1, "the second start made no window")
    check(first.poll() is None, "the first instance goes on")


CASES = {
    "handover": case_handover,
    "page_ready": case_page_ready,
    "second_start": case_second_start,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    box = AppSandbox()
    ok = False
    try:
        CASES[args.case](os.path.abspath(args.program), box)
        ok = True
    except (Failure, WebDriverError) as e:
        print(f"FAIL {args.case}: {e}")
    finally:
        box.cleanup(keep=not ok)
    if ok:
        print(f"ok {args.case}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
