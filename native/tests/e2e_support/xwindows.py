"""X windows as the window system has them, through xdotool and xprop: found by exact title (and
process), their geometry and state, the focus; and a window manager for the cases that need one."""

import os
import subprocess

from .checks import Failure, wait_until
from .processes import end_process


def xdotool(*args, strict=True):
    """Runs xdotool; answers the words it printed. A failure is the case's, unless `strict` is off (a
    search that finds nothing fails, so do requests about a window that has gone)."""
    out = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=15)
    if strict and out.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)}: {out.stderr.strip() or out.returncode}")
    return out.stdout.split()


def xprop(*args):
    """What xprop prints for these arguments ("-root", PROPERTY) or ("-id", WINDOW, PROPERTY ...)."""
    return subprocess.run(["xprop", *args], capture_output=True, text=True, timeout=10).stdout


def root_property(env, name):
    """What xprop prints for the root window's property `name` on the display of `env`, or None when
    the display takes no client."""
    out = subprocess.run(["xprop", "-root", name], env=env, capture_output=True, text=True, timeout=10)
    return out.stdout if out.returncode == 0 else None


def window_name(wid):
    out = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True, timeout=10)
    return out.stdout.rstrip("\n") if out.returncode == 0 else None


def window_names(visible_only=True, pid=None):
    """(id, title) of every window that has a title (visible ones, of process `pid`, when asked)."""
    flags = (["--onlyvisible"] if visible_only else []) + (["--all", "--pid", str(pid)] if pid else [])
    ids = xdotool("search", *flags, "--name", ".", strict=False)
    return [(w, name) for w in ids if (name := window_name(w)) is not None]


def windows_named(title, visible_only=True, pid=None):
    """Ids of the windows whose title is exactly `title` (xdotool's own match ignores case)."""
    return [w for w, name in window_names(visible_only, pid) if name == title]


def focused_name():
    ids = xdotool("getwindowfocus", strict=False)
    return window_name(ids[0]) if ids else None


def window_geometry(wid):
    """{x, y, width, height} of a window on the screen."""
    g = dict(word.split("=", 1) for word in xdotool("getwindowgeometry", "--shell", wid))
    return {"x": int(g["X"]), "y": int(g["Y"]), "width": int(g["WIDTH"]), "height": int(g["HEIGHT"])}


def screen_size():
    width, height = xdotool("getdisplaygeometry")
    return int(width), int(height)


class WindowManager:
    """openbox on the display of `env`: maximising, iconifying and keeping the splash above are its
    work. Stop it, or use it in a `with` block."""

    def __init__(self, env, log_path=None):
        # openbox gives up at once on a display that takes no client: one that resets when its last
        # client goes must have one held meanwhile (the runner holds one through a case).
        log = open(log_path, "ab") if log_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=log)
        if log_path:
            log.close()
        wait_until(lambda: self.proc.poll() is not None or "window id" in (
            root_property(env, "_NET_SUPPORTING_WM_CHECK") or ""), "the window manager to start", wait=15)
        if self.proc.poll() is not None:
            own_log = os.path.join(env.get("XDG_CACHE_HOME", ""), "openbox", "openbox.log")
            said = open(own_log, errors="replace").read().strip() if os.path.exists(own_log) else ""
            answers = root_property(env, "_NET_SUPPORTING_WM_CHECK") is not None
            raise Failure(f"openbox did not start (exit {self.proc.returncode}; {said or 'it said nothing'}; "
                          f"the display {'answers' if answers else 'takes no client'} now)")

    def stop(self):
        end_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
