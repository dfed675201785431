"""What a user does right after an import, timed in main's page: the same probe as the import's (a
10 ms timer whose gaps tell how long the page did not answer) runs from just before the step until the
page has been quiet for a second and a half. The steps go through the X pointer and keyboard, as a
user's hands give them, on the window's place on the screen. Used by import_stall.py's --then.

Steps:
  click       the pointer clicks the middle of the first shape of the design (of the part the canvas shows)
  type        the pointer double-clicks there, and in the text field that opens the keyboard takes the
              text's last character away (Ctrl+End, BackSpace) and ends the editing (Escape)
  selectall   Ctrl+A
  drag        the pointer drags the selection by its first shape 60 px right and 40 down
  rotate      the selection's rotate handle is turned a quarter round its centre
  resize      the selection's bottom-right handle is dragged 60 px out
  undo        Ctrl+Z
  layers      the pointer clicks the sidebar's Layers entry: the layers list opens, a row for every shape
  arrows      50 presses of the right arrow 20 ms apart, as a held key repeats
  undos       100 presses of Ctrl+Z 20 ms apart, redos the same of Ctrl+Y: more than the history holds
  save        Ctrl+S, the name prompt answered, until the "saved" toast
  export      the export dialog writes a PNG at 600 dpi through the real save dialog
  print       the print dialog opens at 600 dpi and makes its label image
"""

import math
import os
import time

from e2e_support.checks import Failure
from e2e_support.editor import open_save_dialog
from e2e_support.page import ELEMENT, find, press_button
from e2e_support.processes import web_memory_mb
from e2e_support.program import MAIN_TITLE, main_window
from e2e_support.xinput import click_at, drag, press_chord
from e2e_support.webdriver import WebDriverError
from e2e_support.xwindows import windows_named

STEPS = ("click", "type", "selectall", "drag", "rotate", "resize", "undo", "layers", "arrows", "undos", "redos",
         "save", "export", "print")

# Keys a step presses again and again, 20 ms apart: the chord and how often.
REPEATED_KEYS = {"arrows": ("Right", 50), "undos": ("ctrl+z", 100), "redos": ("ctrl+y", 100)}

START_PROBE = """
const probe = window.__benchProbe = {last: performance.now(), longest: 0, over50: 0, quietSince: 0, lastGapEnd: 0,
                                     inputSeen: false, lastMove: 0};
// The design's first shape, whose node shows when the shapes last moved.
const first = Konva.stages[0].findOne((n) => /^s[0-9]+$/.test(n.id()));
const placeOf = () => first ? `${first.x()},${first.y()},${first.width()},${first.height()},${first.rotation()}` : '';
probe.place = placeOf();
probe.start = probe.last;
probe.quietSince = probe.last;
// The step's input has reached the page once a key or button comes up: quiet before that is not the step's.
probe.seen = () => { probe.inputSeen = true; };
for (const type of ['keyup', 'mouseup', 'pointerup']) window.addEventListener(type, probe.seen, true);
probe.tick = () => {
  const now = performance.now();
  const gap = now - probe.last;
  probe.last = now;
  if (gap > probe.longest) probe.longest = gap;
  if (gap > 50) { probe.over50 += gap; probe.quietSince = now; probe.lastGapEnd = now - probe.start; }
  const place = placeOf();
  if (place !== probe.place) { probe.place = place; probe.lastMove = now - probe.start; }
  return now;
};
probe.timer = setInterval(probe.tick, 10);
return true;
"""

# Answers once the step's input has reached the page and the page has been quiet (no gap over 50 ms) for
# 1.5 s, or at the limit. Each look is a tick of its own: after a long hold the look may run before the
# timer, which would leave that hold uncounted; and an input the window hands on late (a key to a window
# still busy) would be timed as no stall at all.
FINISH_PROBE = """
const [limitMs] = arguments;
const done = arguments[arguments.length - 1];
const probe = window.__benchProbe;
const check = () => {
  const now = probe.tick();
  if ((probe.inputSeen && now - probe.quietSince > 1500) || now - probe.start > limitMs) {
    clearInterval(probe.timer);
    for (const type of ['keyup', 'mouseup', 'pointerup']) window.removeEventListener(type, probe.seen, true);
    done({longest: probe.longest, over50: probe.over50, lastGapEnd: probe.lastGapEnd, lastMove: probe.lastMove,
          settled: now - probe.start <= limitMs});
  } else setTimeout(check, 50);
};
check();
"""

# Page points of the middle of the first shape (of the part of it on the canvas) and of the
# transformer's handles.
PLACES = """
const stage = Konva.stages[0];
const page = stage.container().getBoundingClientRect();
const shape = stage.findOne((n) => /^s[0-9]+$/.test(n.id()));
const tr = stage.findOne('Transformer');
const at = (node) => { const p = node.getAbsolutePosition(); return [page.left + p.x, page.top + p.y]; };
const box = shape ? shape.getClientRect() : null;
const frame = tr && tr.nodes().length ? tr.getClientRect() : null;
const across = (from, size, room) => (Math.max(from, 0) + Math.min(from + size, room)) / 2;
return {
  shape: box && [page.left + across(box.x, box.width, stage.width()), page.top + across(box.y, box.height, stage.height())],
  rotater: frame && at(tr.findOne('.rotater')),
  corner: frame && at(tr.findOne('.bottom-right')),
  centre: frame && [page.left + frame.x + frame.width / 2, page.top + frame.y + frame.height / 2],
};
"""


# Where the design's shapes stand, as their nodes show them: the sums of their places, sizes and turns,
# which two builds after the same steps give alike.
PLACED = """
const nodes = Konva.stages[0].find((n) => /^s[0-9]+$/.test(n.id()));
const sum = (f) => nodes.reduce((total, n) => total + f(n), 0).toFixed(1);
return `sums x ${sum((n) => n.x())} y ${sum((n) => n.y())} w ${sum((n) => n.width() * n.scaleX())} ` +
       `h ${sum((n) => n.height() * n.scaleY())} r ${sum((n) => n.rotation())}`;
"""


def _screen(window, point):
    return window["x"] + round(point[0]), window["y"] + round(point[1])


def _places(d):
    places = d.script(PLACES)
    if places["shape"] is None:
        raise Failure("no shape of the design on the canvas")
    return places


def _rotate(d, window):
    p = _places(d)
    if p["rotater"] is None:
        raise Failure("nothing selected to turn")
    cx, cy = p["centre"]
    hx, hy = p["rotater"]
    radius, start = math.hypot(hx - cx, hy - cy), math.atan2(hy - cy, hx - cx)
    arc = [_screen(window, (cx + radius * math.cos(a), cy + radius * math.sin(a)))
           for a in (start + math.radians(90 * i / 12) for i in range(1, 13))]
    drag(_screen(window, (hx, hy)), *arc, steps=3, released=0)


def _resize(d, window):
    p = _places(d)
    if p["corner"] is None:
        raise Failure("nothing selected to resize")
    x, y = _screen(window, p["corner"])
    drag((x, y), (x + 60, y + 60), released=0)


def _drag(d, window):
    x, y = _screen(window, _places(d)["shape"])
    drag((x, y), (x + 60, y + 40), released=0)


def _type(d, window):
    x, y = _screen(window, _places(d)["shape"])
    click_at(x, y, repeat=2)
    d.wait_for("return !!document.querySelector('body > textarea')", 600)
    for chord in ("ctrl+End", "BackSpace", "Escape"):
        press_chord(chord, window=_main_id())


def _save(d, window):
    press_chord("ctrl+s", window=_main_id())
    field = find(d, "[role=dialog] input[placeholder='Enter design name']", wait=20)
    d.script("arguments[0].focus(); arguments[0].select();", {ELEMENT: field})
    d.cmd("POST", f"/element/{field}/value", {"text": "bench\ue007"})
    return d.wait_for(ALERT_TITLE, 600)


ALERT_TITLE = "const t = document.querySelector('.swal2-title'); return t && t.textContent"


def _export(d, window):
    folder = os.getcwd()
    before = set(os.listdir(folder))
    press_chord("Return", window=open_save_dialog(d, "PNG", 600, wait=600))
    title = d.wait_for(ALERT_TITLE, 600)
    for name in set(os.listdir(folder)) - before:
        title += f" ({os.path.getsize(os.path.join(folder, name))} bytes)"
        os.remove(os.path.join(folder, name))
    return title


def _print(d, window):
    press_button(d, "header button[title=Print]")
    d.wait_for("return !!document.querySelector('[role=dialog] img[alt=preview]')", 600)


def _layers(d, window):
    box = d.script("const r = document.querySelector(\"button[aria-label='Layers']\").getBoundingClientRect();"
                   "return [r.left + r.width / 2, r.top + r.height / 2];")
    click_at(*_screen(window, box))


def _main_id():
    ids = windows_named(MAIN_TITLE)
    return ids[0] if ids else None


def _run_step(d, step, window):
    """Gives the step's input; answers what it showed, if anything (an alert's title)."""
    if step == "click":
        click_at(*_screen(window, _places(d)["shape"]))
    elif step == "type":
        _type(d, window)
    elif step == "selectall":
        press_chord("ctrl+a", window=_main_id())
    elif step == "undo":
        press_chord("ctrl+z", window=_main_id())
    elif step in REPEATED_KEYS:
        chord, count = REPEATED_KEYS[step]
        press_chord(chord, window=_main_id(), repeat=count, apart_ms=20)
    elif step == "drag":
        _drag(d, window)
    elif step == "layers":
        _layers(d, window)
    elif step == "rotate":
        _rotate(d, window)
    elif step == "resize":
        _resize(d, window)
    elif step == "save":
        return _save(d, window)
    elif step == "export":
        return _export(d, window)
    elif step == "print":
        _print(d, window)
    else:
        raise Failure(f"no step {step!r}: {', '.join(STEPS)}")


class Patient:
    """The driver, its scripts waited for up to `timeout` seconds: a step may hold the page for minutes,
    and a script sent meanwhile waits for it."""

    def __init__(self, d, timeout):
        self._d, self._timeout = d, timeout

    def __getattr__(self, name):
        return getattr(self._d, name)

    def script(self, source, *args):
        return self._d.cmd("POST", "/execute/sync", {"script": source, "args": list(args)}, self._timeout)

    def wait_for(self, source, wait=10, *args):
        deadline = time.monotonic() + wait
        while not (value := self.script(source, *args)):
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for: {source}")
            time.sleep(0.05)
        return value


def patient(d, seconds):
    """The driver given `seconds` for a script, as Patient, and waiting half a minute longer for its
    answer: the driver's own error for a script past its limit comes first."""
    d.cmd("POST", "/timeouts", {"script": seconds * 1000})
    return Patient(d, seconds + 30)


def time_steps(d, program_pid, steps, limit):
    """Runs each step with the probe; answers per step {step, longest, over50, after (ms from the end of
    the step's input until the page's last long gap), settled, rss, peak, shown}."""
    d = Patient(d, 2 * limit + 60)
    window = main_window()
    results = []
    # The import's own toast goes first: a press must land on the canvas, not on it. An alert that waits
    # for its OK (a refused import, a warning) is closed by it, and the steps run on the design left.
    d.script("document.querySelector('.swal2-confirm')?.click();")
    d.wait_for("return !document.querySelector('.swal2-container')", 30)
    for step in steps:
        d.script(START_PROBE)
        began = time.monotonic()
        try:
            shown = _run_step(d, step, window)
            input_ms = (time.monotonic() - began) * 1000
            # A step through the page's own buttons and the save dialog has reached the page once it has
            # shown what it waits for; no key or button of the page comes up for it.
            if step in ("save", "export", "print"):
                d.script("window.__benchProbe.inputSeen = true; return true;")
            r = d.script_async(FINISH_PROBE, limit * 1000, timeout=2 * limit + 60)
        except (Failure, WebDriverError, OSError) as e:
            # A page held past every limit answers nothing more: the steps after it would tell nothing.
            results.append({"step": step, "error": f"{type(e).__name__}: {str(e)[:100]}"})
            break
        rss, peak = web_memory_mb(program_pid)
        if step in REPEATED_KEYS:
            shown = f"shapes moved until {max(0.0, r['lastMove'] - input_ms):.0f} ms after the keys, {d.script(PLACED)}"
        elif step in ("drag", "rotate", "resize", "undo"):
            shown = d.script(PLACED)
        results.append({"step": step, "longest": r["longest"], "over50": r["over50"],
                        "after": max(0.0, r["lastGapEnd"] - input_ms), "settled": r["settled"],
                        "rss": rss, "peak": peak, "shown": shown or ""})
        # What a step leaves up (a dialog, a toast) goes before the next.
        if step in ("save", "export", "print"):
            d.script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));"
                     "document.querySelector('.swal2-confirm')?.click(); return true;")
            d.wait_for("return !document.querySelector('.swal2-container')", 30)
            if step == "print":
                press_chord("Escape", window=_main_id())
                d.wait_for("return !document.querySelector('[role=dialog]')", 30)
    return results

