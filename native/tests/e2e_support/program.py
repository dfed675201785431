"""The programs under test as the driver and the screen know them, and the verbs of their start and end.

    run = Run(binary)            # the program, in a fresh sandbox (run.box)
    d = start_main(run)          # started under a driver, the hand-over done, main's page shown
    close_main(d)                # closed as the header's close button does: the program ends
    main_window()                # main's place on the screen

The framework's test host goes by HOST_NAME and HOST_ID, its pages titled HOST_MAIN and HOST_SPLASH.
"""

from .checks import check, equal, wait_gone, wait_until
from .sandbox import Sandbox
from .xwindows import window_geometry, window_names, windows_named

PROGRAM_NAME = "Tiklon"          # the driver's browser name for the program, and its splash's title
PROGRAM_ID = "com.vemra.tiklon"
SPLASH_TITLE = "Tiklon"          # the manifest's title, kept by the splash window
MAIN_TITLE = "Label Designer"    # set on main by the setup hook
MAIN_PAGE_TITLE = "Tiklon - Label Designer"
# Places on main that a case without a driver finds by the window's geometry; the header case checks
# them against the page, so that a change of the layout fails there by name.
CLOSE_BUTTON_FROM_TOP_RIGHT = (36, 24)  # the header's close button: its centre, left of the right edge and down
HOST_NAME = "TiklonE2E"
HOST_ID = "com.example.tiklon-e2e"
HOST_MAIN, HOST_SPLASH = "E2E Main", "E2E Splash"


class Run:
    """One run of a case: the binary under test, the name and id it goes by, the arguments it starts
    with, and the sandbox it runs in."""

    def __init__(self, binary, name=PROGRAM_NAME, ident=PROGRAM_ID, args=(), box=None):
        self.binary, self.name, self.ident, self.args = binary, name, ident, list(args)
        self.box = box or Sandbox()

    def start(self):
        """The program started in the session of a new driver on the sandbox."""
        d = self.box.driver()
        d.start(self.name, self.binary, self.args)
        return d

    def spawn(self, *args, **popen):
        """The program started on the sandbox without a driver (Sandbox.spawn)."""
        return self.box.spawn(self.binary, *self.args, *args, **popen)


def program_pid(d):
    """The program running under the driver."""
    pids = d.program_pids()
    check(pids, "the program is not running under the driver")
    return pids[0]


def wait_ended(d, pid, wait=15):
    """Waits until the program `pid` under `d` has ended by itself; its session went with it."""
    wait_gone(pid, wait)
    d.session = None


def no_windows_left():
    """Waits until no window of an earlier run is left: cases share one X display, the program of an
    earlier case may still be on its way out, and cases count the program's windows by title."""
    titles = {MAIN_TITLE, SPLASH_TITLE, HOST_MAIN, HOST_SPLASH}
    wait_until(lambda: not any(name in titles for _, name in window_names(visible_only=False)),
               "the windows of an earlier run to go", wait=30)


def main_shown(d):
    """Waits for the hand-over (the splash gone), then switches to main's page, visible and rendered.
    The splash's page is left alone while it closes: the driver may never answer for a view that goes."""
    wait_until(lambda: windows_named(MAIN_TITLE) and not windows_named(SPLASH_TITLE, visible_only=False),
               "the hand-over to main", wait=60)
    d.switch_to_title(MAIN_PAGE_TITLE, wait=30)
    d.wait_for("return document.visibilityState === 'visible' && "
               "document.getElementById('root').childElementCount > 0", 60)


def start_main(run):
    """The program started under a driver and past its hand-over, the driver on main's page."""
    d = run.start()
    main_shown(d)
    return d


def main_window():
    """{x, y, width, height} of the one main window on the screen."""
    ids = windows_named(MAIN_TITLE)
    equal(len(ids), 1, "main windows on the screen")
    return window_geometry(ids[0])


def close_main(d, wait=30):
    """Closes main as the page's close button does (the page holds the request, stores, then closes);
    with the splash gone, the program ends with its last window."""
    pid = program_pid(d)
    d.script("setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|close', payload: {label: 'main'}}), 50);"
             "return true;")
    wait_ended(d, pid, wait)


def destroy_windows(d, main_title):
    """Quits the way a user does: every window destroyed, after which the program flushes and ends."""
    pid = program_pid(d)
    d.switch_to_title(main_title)
    # Later than the script's own answer, which needs the page.
    d.script("setTimeout(() => { for (const label of ['splashscreen', 'main']) "
             "window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|destroy', payload: {label}}); }, 50);"
             "return true;")
    wait_ended(d, pid)
