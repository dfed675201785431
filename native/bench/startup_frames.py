#!/usr/bin/env python3
"""Start-up as a user sees it: the program is started several times on a private Xvfb (optionally
under openbox), over a screen painted one colour, and the screen is read as fast as it can be
(libX11 directly: a few milliseconds a look). Prints, per run and as medians, the seconds from
start until the splash window maps (is on the screen, perhaps still showing what was under it),
shows itself, its card is drawn (its dark title), main maps, shows itself, main's page is drawn
and the splash is gone; the gaps between each window mapping and its drawn page, and between the
splash going and main showing (the screen empty where they were; under a window manager, which
keeps the splash above main); and how many looks caught a window undrawn (showing itself dark, as
an unpainted window is black and both pages are light, or only in part).

Run: native/bench/startup_frames.py native/build-test/tiklon [OTHER-BUILD ...] [runs] [--wm] [--cold]
         [--trace] [--env NAME=VALUE ...]
  several builds take turns, run by run, so that they meet the same load (say, before and after)
  --wm     under openbox (without it, no window manager)
  --cold   every run with new, empty data and cache folders (a first start); by default the runs
           share one set, as a user's starts do, and the first run (which fills them) is left out
           of the medians
  --trace  every change on the screen, with the time, for a look at one start
  --env    set for the program: WebKit's own switches, to diagnose (the program reads none itself)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from e2e_support.display import start_xvfb  # noqa: E402
from e2e_support.program import MAIN_TITLE as MAIN, SPLASH_TITLE as SPLASH  # noqa: E402
from e2e_support.sandbox import private_env  # noqa: E402
from e2e_support.xscreen import BACKGROUND_RGB, XScreen, look  # noqa: E402
from e2e_support.xwindows import WindowManager  # noqa: E402
EVENTS = ["splash maps", "splash shows", "splash card", "main maps", "main shows", "main drawn", "splash gone"]
GAPS = {"card after splash maps": ("splash maps", "splash card"),
        "main drawn after it maps": ("main maps", "main drawn"),
        "neither after splash gone": ("splash gone", "main shows")}
COUNTS = ["undrawn looks", "looks that told nothing", "looks per second"]


def one_run(binary, display, screen, home, extra_env, trace):
    # Repeated starts find the caches the first one filled, the shader cache among them.
    env = dict(private_env(home, shader_cache=True), DISPLAY=display, **extra_env)
    start = time.monotonic()
    program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = {"undrawn looks": 0, "looks that told nothing": 0}
    mark = lambda what, at: seen.setdefault(what, at - start)  # noqa: E731
    looks, first_at, last, done_at = 0, None, None, None
    try:
        # Until main is drawn and the splash gone (or never came); a traced start a second longer.
        while time.monotonic() - start < 40 and (done_at is None or trace and time.monotonic() - done_at < 1):
            now = time.monotonic()
            shown = look(screen, (SPLASH, MAIN))
            if shown is None:
                seen["looks that told nothing"] += 1
                continue
            for title, what in ((SPLASH, "splash maps"), (MAIN, "main maps")):
                if title in shown:
                    mark(what, now)
            kinds = {title: kind for title, (kind, _) in shown.items() if kind != "under"}
            if shown:
                looks += 1
                first_at = first_at or now
            if trace and kinds != last:
                print(f"  {now - start:6.3f} s  " + (", ".join(f"{t}: {k} ({shown[t][1][1]:.2f} grey, "
                                                               f"{shown[t][1][0]:.0%} its own)"
                                                               for t, k in kinds.items()) or "nothing"))
            last = kinds
            seen["undrawn looks"] += sum(1 for kind in kinds.values() if kind == "undrawn")
            if SPLASH in kinds:
                mark("splash shows", now)
                if kinds[SPLASH] == "drawn":
                    mark("splash card", now)
            elif "splash shows" in seen:
                mark("splash gone", now)
            if MAIN in kinds:
                mark("main shows", now)
                seen.setdefault("main first look", kinds[MAIN])
                if kinds[MAIN] == "drawn":
                    mark("main drawn", now)
            if done_at is None and "main drawn" in seen and SPLASH not in kinds:
                done_at = now
    finally:
        program.terminate()
        program.wait(20)
    if first_at and "main drawn" in seen:
        seen["looks per second"] = looks / max(seen["main drawn"] - (first_at - start), 0.001)
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binaries", nargs="+", help="one or more builds, then the number of runs")
    parser.add_argument("--wm", action="store_true")
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--trace", action="store_true")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    runs = 5
    if len(args.binaries) > 1 and args.binaries[-1].isdigit():
        runs = int(args.binaries.pop())
    binaries = [os.path.abspath(b) for b in args.binaries]
    extra_env = dict(item.split("=", 1) for item in args.env)
    load_before = os.getloadavg()[0]
    server, display = start_xvfb()
    screen = XScreen(display)
    screen.fill_root(BACKGROUND_RGB)
    wm = None
    if args.wm:
        wm = WindowManager(dict(os.environ, DISPLAY=display))
    # Without a window manager main maps over the splash, which is then hidden under it: no gap to see.
    gaps = [g for g in GAPS if args.wm or g != "neither after splash gone"]
    figures = {b: {k: [] for k in EVENTS + gaps + COUNTS} for b in binaries}
    first_looks = {b: [] for b in binaries}
    homes = {b: None if args.cold else tempfile.mkdtemp(prefix="tiklon-startup-") for b in binaries}
    try:
        # The builds take turns, so that they meet the same load.
        for run in range(runs):
            for binary in binaries:
                home = homes[binary] or tempfile.mkdtemp(prefix="tiklon-startup-")
                seen = one_run(binary, display, screen, home, extra_env, args.trace)
                if not homes[binary]:
                    shutil.rmtree(home, ignore_errors=True)
                for name, (a, b) in GAPS.items():
                    if a in seen and b in seen:
                        seen[name] = max(seen[b] - seen[a], 0.0)
                counted = args.cold or runs == 1 or run > 0
                print(f"{binary if len(binaries) > 1 else ''} run {run + 1}"
                      f"{'' if counted else ' (fills the caches; not counted)'}: "
                      + ", ".join(f"{k} {seen[k]:.2f}" if k in seen else f"{k} never" for k in figures[binary])
                      + f"; main's first look: {seen.get('main first look', 'never')}", flush=True)
                if counted:
                    for k, values in figures[binary].items():
                        if k in seen:
                            values.append(seen[k])
                    first_looks[binary].append(seen.get("main first look"))
    finally:
        screen.close()
        if wm:
            wm.stop()
        server.terminate()
        server.wait(10)
        for home in homes.values():
            if home:
                shutil.rmtree(home, ignore_errors=True)
    for binary in binaries:
        looks = first_looks[binary]
        print(f"{binary}: medians of {len(looks)} runs, seconds from start "
              f"({'openbox' if wm else 'no window manager'}, {'first starts' if args.cold else 'repeated starts'}; "
              f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after, on {os.cpu_count()} cores):")
        for k, values in figures[binary].items():
            print(f"  {k:26s} " + (f"{statistics.median(values):.2f}" if values else "never")
                  + (f"   (from {min(values):.2f} to {max(values):.2f})" if len(values) > 1 else ""))
        print(f"  main's first look showed its drawn page in {looks.count('drawn')} of {len(looks)} runs")


if __name__ == "__main__":
    main()
