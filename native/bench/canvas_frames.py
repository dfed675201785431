#!/usr/bin/env python3
"""Canvas frame rates in the application's own window beside Debian's chromium on the same page: a
shape dragged over 0, 200 and 1,000 shapes, wheel zoom over 200 and typing into a text in place over
200. The window is the real program (an automation build) on a private Xvfb, driven by X input
events (XTest) as a mouse and keyboard give them; chromium runs the same gestures on the production
build through frontend/bench/canvas-drag.mjs; both count frames with requestAnimationFrame on the
designs of frontend/bench/designs.mjs. Prints each run, the medians and the window's share of
chromium's frame rate, with the machine's load. Never fails: a figure that cannot be had is printed
as missing.

Run: native/bench/canvas_frames.py native/build-test/tiklon[=frontend/dist] [OTHER-BUILD[=DIST] ...]
         [--runs N] [--ms MS] [--gestures drag,zoom,type] [--counts 0 200 1000] [--no-chromium]
         [--env NAME=VALUE ...]
  several builds take turns, gesture by gesture, so that they meet the same load (say, before and
  after); DIST is the front-end build chromium loads for that build (default frontend/dist)
  --env   set for the program (WebKit's own switches, to diagnose)
"""
import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from e2e_support.display import start_xvfb  # noqa: E402
from e2e_support.page import settle  # noqa: E402
from e2e_support.processes import children  # noqa: E402
from e2e_support.program import MAIN_PAGE_TITLE, MAIN_TITLE, PROGRAM_NAME  # noqa: E402
from e2e_support.sandbox import private_env  # noqa: E402
from e2e_support.webdriver import Driver, WebDriverError  # noqa: E402
from e2e_support.xscreen import XScreen  # noqa: E402

DESIGNS = os.path.join(ROOT, "frontend", "bench", "designs.mjs")
CHROMIUM_BENCH = os.path.join(ROOT, "frontend", "bench", "canvas-drag.mjs")
DEFAULT_COUNTS = {"drag": [0, 200, 1000], "zoom": [200], "type": [200]}
# The same paths as designs.mjs: one turn a second, spiralling out over 300 ms; wheel steps in and
# out at most 60 a second; letters at 20 a second.
DRAG_RADIUS, ZOOM_STEPS = 90, 8

START_FRAMES = """
window.__frameTimes = [];
const tick = (t) => { if (!window.__frameTimes) return; window.__frameTimes.push(t); requestAnimationFrame(tick); };
requestAnimationFrame(tick);
"""
STOP_FRAMES = "const t = window.__frameTimes; window.__frameTimes = null; return t.slice(1).map((v, i) => v - t[i]);"
# Loads a design and waits until every picture (codes, images) has loaded and two frames have drawn.
LOAD_DESIGN = """
const done = arguments[arguments.length - 1];
window.__tiklonStores.design.getState().loadDesign(arguments[0]);
const layer = Konva.stages[0].getLayers()[0];
const ready = () => layer.find('Image').every((n) => { const i = n.image(); return i && i.complete !== false && (i.naturalWidth || i.width) > 0; });
const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
let waited = 0;
const wait = () => (ready() || waited++ > 250) ? frames() : setTimeout(wait, 20);
wait();
"""
# Page px of a design point: the stage's container and the stage's place and zoom.
TO_PAGE = """
const s = Konva.stages[0];
const box = s.container().getBoundingClientRect();
return {x: box.left + s.x() + arguments[0] * s.scaleX(), y: box.top + s.y() + arguments[1] * s.scaleY()};
"""
NODE_CENTRE = """
const s = Konva.stages[0];
const r = s.findOne('#' + arguments[0]).getClientRect();
const box = s.container().getBoundingClientRect();
return {x: box.left + r.x + r.width / 2, y: box.top + r.y + r.height / 2};
"""
REFIT = "window.dispatchEvent(new Event('labelSizeChanged')); return true;"
SET_SHAPE = "window.__tiklonStores.design.getState().updateShapes([{id: arguments[0], props: arguments[1]}], false); return true;"


def node_json(args):
    return subprocess.run(["node", *args], capture_output=True, text=True, timeout=600, cwd=os.path.join(ROOT, "frontend"))


def design(count):
    out = node_json([DESIGNS, str(count)])
    return json.loads(out.stdout)


def summary(measured):
    """Frame figures as canvas-drag.mjs gives them, with each thread's processor time a frame."""
    gaps, cpu, drawn = measured
    if not gaps:
        return None
    ordered = sorted(gaps)
    pick = lambda p: ordered[min(len(ordered) - 1, len(ordered) * p // 100)]  # noqa: E731
    return {"fps": len(gaps) / sum(gaps) * 1000, "median": pick(50), "p95": pick(95), "max": ordered[-1],
            "late": sum(1 for g in gaps if g > 25), "frames": len(gaps),
            "cpu": {k: v / len(gaps) for k, v in cpu.items()}, "drawn": drawn / len(gaps)}


def fmt(s):
    if not s:
        return "missing"
    line = (f"{s['fps']:5.1f} fps  frame ms median {s['median']:5.1f}  p95 {s['p95']:5.1f}  max {s['max']:6.1f}  "
            f"late {s['late']:3d}/{s['frames']}")
    if "cpuPerFrame" in s:
        line += f"  main thread ms/frame: cpu {s['cpuPerFrame']:5.1f}"
        if "scriptPerFrame" in s:
            line += f" script {s['scriptPerFrame']:5.1f}"
    if "cpu" in s:
        line += "  cpu ms/frame: " + " ".join(f"{k} {v:5.1f}" for k, v in s["cpu"].items())
        line += f"  window drawn/frame {s['drawn']:4.0%}"
    return line


TICK_MS = 1000 / os.sysconf("SC_CLK_TCK")


def thread_cpu_ms(pid, tid=None):
    """Processor time a thread (by default the process's main one) has used, in ms: what a busy
    machine does not inflate, unlike the frame times."""
    try:
        with open(f"/proc/{pid}/task/{tid or pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * TICK_MS
    except OSError:
        return 0.0


class Window:
    """The program under WebKitWebDriver on the display, its main page opened with the test hooks."""

    def __init__(self, binary, display, extra_env, server_pid):
        self.home = tempfile.mkdtemp(prefix="tiklon-frames-")
        env = dict(private_env(self.home), DISPLAY=display, **extra_env)
        self.driver = Driver(env, os.path.join(self.home, "webdriver.log"))
        self.driver.start(PROGRAM_NAME, binary)
        self.screen = XScreen(display)
        d = self.driver
        deadline = time.monotonic() + 60
        while not self.main_window():
            if time.monotonic() > deadline:
                raise WebDriverError("main never came on the screen")
            time.sleep(0.1)
        # A look at the splash's page as it closes fails; the next goes on.
        while True:
            try:
                d.switch_to_title(MAIN_PAGE_TITLE, wait=30)
                break
            except WebDriverError as e:
                if "title" not in str(e) or time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        url = d.cmd("GET", "/url")
        d.cmd("POST", "/url", {"url": url.split("?")[0] + "?tiklon-test-hooks"})
        d.wait_for("return !!(window.__tiklonStores && window.Konva && Konva.stages.length)", 30)
        # The threads a frame runs through: the page's (web process), the window's (our process), the X server's.
        program = d.program_pids()[0]
        web = [p for p in children(program) if open(f"/proc/{p}/comm").read().startswith("WebKitWebProc")]
        self.threads = {"page": (web[-1] if web else 0,), "window": (program,), "X": (server_pid,)}
        main = self.main_window()
        self.screen.watch_damage(main[0])
        self.window_area = main[4] * main[5]

    def cpu(self):
        return {name: thread_cpu_ms(*ids) for name, ids in self.threads.items()}

    def main_window(self):
        return next((w for w in self.screen.windows() if w[1] == MAIN_TITLE), None)

    def close(self):
        self.screen.close()
        self.driver.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def load(self, shapes):
        self.driver.cmd("POST", "/execute/async", {"script": LOAD_DESIGN, "args": [shapes]}, 120)

    def on_screen(self, page_point):
        _, _, x, y, _, _ = self.main_window()
        return x + page_point["x"], y + page_point["y"]

    def frames(self, gesture):
        """The frame gaps while `gesture` runs, and the processor time each thread used meanwhile."""
        self.driver.script(START_FRAMES)
        self.screen.drawn_pixels()
        before = self.cpu()
        gesture()
        after = self.cpu()
        drawn = self.screen.drawn_pixels() / self.window_area
        return self.driver.script(STOP_FRAMES), {k: after[k] - before[k] for k in after}, drawn

    def settle(self):
        settle(self.driver)

    def drag(self, ms):
        centre_design = {"x": 226.77168 / 2, "y": 113.38584 / 2}
        self.driver.script(SET_SHAPE, "dragged", centre_design)
        self.settle()
        cx, cy = self.on_screen(self.driver.script(TO_PAGE, centre_design["x"], centre_design["y"]))
        s = self.screen
        s.pointer_to(cx, cy)
        time.sleep(0.05)
        s.button(1, True)
        s.pointer_to(cx + 1, cy)
        self.settle()

        def gesture():
            start = time.monotonic()
            while (elapsed := (time.monotonic() - start) * 1000) < ms:
                angle = elapsed / 1000 * 2 * math.pi
                r = DRAG_RADIUS * min(1, elapsed / 300)
                s.pointer_to(cx + r * math.sin(angle), cy - r * (1 - math.cos(angle)) / 2)
                time.sleep(0.004)  # a 250 Hz mouse; the toolkit folds moves into one a frame
        measured = self.frames(gesture)
        s.button(1, False)
        self.settle()
        return measured

    def zoom(self, ms):
        self.driver.script(REFIT)
        self.settle()
        cx, cy = self.on_screen(self.driver.script(TO_PAGE, 226.77168 / 2, 113.38584 / 2))
        s = self.screen
        s.pointer_to(cx, cy)
        time.sleep(0.05)

        def gesture():
            start = time.monotonic()
            step = 0
            while time.monotonic() - start < ms / 1000:
                due = start + step / 60
                if time.monotonic() < due:
                    time.sleep(due - time.monotonic())
                button = 4 if (step // ZOOM_STEPS) % 2 == 0 else 5
                s.button(button, True)
                s.button(button, False)
                step += 1
        measured = self.frames(gesture)
        self.driver.script(REFIT)
        self.settle()
        return measured

    def type(self, ms):
        d = self.driver
        d.script(REFIT)
        d.script(SET_SHAPE, "typed", {"text": "Typed"})
        self.settle()
        x, y = self.on_screen(d.script(NODE_CENTRE, "typed"))
        s = self.screen
        s.pointer_to(x, y)
        time.sleep(0.05)
        for _ in range(2):  # a double click, as a hand gives it
            s.button(1, True)
            time.sleep(0.03)
            s.button(1, False)
            time.sleep(0.08)
        d.wait_for("return !!document.querySelector('textarea')", 10)
        s.key("End", True)
        s.key("End", False)

        def gesture():
            start = time.monotonic()
            i = 0
            while time.monotonic() - start < ms / 1000:
                due = start + i * 0.05
                if time.monotonic() < due:
                    time.sleep(due - time.monotonic())
                name = "space" if i % 12 == 11 else chr(97 + i % 26)
                s.key(name, True)
                s.key(name, False)
                i += 1
        measured = self.frames(gesture)
        s.key("Escape", True)
        s.key("Escape", False)
        self.settle()
        return measured


def window_runs(binary, display, server_pid, extra_env, gesture, count, runs, ms):
    """Per run the frame gaps of the gesture in the window and its threads' processor time; [] where the window failed."""
    window = None
    try:
        window = Window(binary, display, extra_env, server_pid)
        window.load(design(count))
        once = getattr(window, gesture)
        once(1500)  # warm-up, as in chromium
        return [once(ms) for _ in range(runs)]
    except (WebDriverError, OSError, TypeError, KeyError) as e:
        where = traceback.extract_tb(e.__traceback__)[-1]
        print(f"  window: {gesture} over {count} shapes failed in {where.name} (line {where.lineno}): {e}", flush=True)
        return []
    finally:
        if window:
            window.close()


def chromium_runs(dist, gesture, count, runs, ms):
    """Per run the summary of the same gesture in chromium; [] where it failed."""
    env = dict(os.environ, BENCH_GESTURES=gesture, BENCH_RUNS=str(runs), BENCH_DRAG_MS=str(ms), BENCH_JSON="1")
    if dist:
        env["BENCH_DIST"] = dist
    out = subprocess.run(["node", CHROMIUM_BENCH, str(count)], capture_output=True, text=True, timeout=900, env=env,
                         cwd=os.path.join(ROOT, "frontend"))
    for line in out.stdout.splitlines():
        if line.startswith("canvas-drag json: "):
            found = json.loads(line[len("canvas-drag json: "):]).get(gesture, {}).get(str(count))
            return found["runs"] if found else []
    print(f"  chromium: {gesture} over {count} shapes failed: {(out.stdout + out.stderr)[-500:]}", flush=True)
    return []


def median_fps(summaries):
    values = [s["fps"] for s in summaries if s]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+", help="PROGRAM or PROGRAM=DIST")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--ms", type=int, default=3000)
    parser.add_argument("--gestures", default="drag,zoom,type")
    parser.add_argument("--counts", type=int, nargs="*")
    parser.add_argument("--no-chromium", action="store_true")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    builds = []
    for item in args.builds:
        binary, _, dist = item.partition("=")
        builds.append((os.path.abspath(binary), os.path.abspath(dist) if dist else None))
    extra_env = dict(item.split("=", 1) for item in args.env)
    server, display = start_xvfb()
    table = []
    try:
        for gesture in args.gestures.split(","):
            for count in args.counts if args.counts else DEFAULT_COUNTS.get(gesture, []):
                for binary, dist in builds:
                    load = open("/proc/loadavg").read().split()[:3]
                    name = binary if len(builds) > 1 else "window"
                    window = [summary(g) for g in window_runs(binary, display, server.pid, extra_env, gesture, count, args.runs,
                                                               args.ms)]
                    for i, s in enumerate(window):
                        print(f"  {gesture} {count:5d} shapes, {name} run {i + 1}: {fmt(s)}", flush=True)
                    chromium = [] if args.no_chromium else chromium_runs(dist, gesture, count, args.runs, args.ms)
                    for i, s in enumerate(chromium):
                        print(f"  {gesture} {count:5d} shapes, chromium{'' if len(builds) == 1 else ' ' + (dist or 'frontend/dist')} "
                              f"run {i + 1}: {fmt(s)}", flush=True)
                    table.append((gesture, count, name, median_fps(window), median_fps(chromium), load,
                                  open("/proc/loadavg").read().split()[:3]))
    finally:
        server.terminate()
        server.wait(10)
    print(f"medians of {args.runs} runs of {args.ms} ms, on {os.cpu_count()} cores:")
    for gesture, count, name, window, chromium, before, after in table:
        ratio = f"{window / chromium:4.2f}" if window and chromium else "  - "
        w = f"{window:5.1f}" if window else "  -  "
        c = f"{chromium:5.1f}" if chromium else "  -  "
        print(f"  {gesture:4s} {count:5d} shapes  window {w} fps  chromium {c} fps  window/chromium {ratio}  "
              f"load {' '.join(before)} → {' '.join(after)}  {name}")


if __name__ == "__main__":
    main()
