#!/usr/bin/env python3
"""Start-up as a user sees it: the program is started under its own Xvfb several times and screenshots
are taken as fast as they come; prints, per run and as medians, the seconds from start until the
splash window maps, its card is drawn (its dark title on screen), main maps, main's page is drawn
(the editor's light page, not the black of an empty window) and the splash is gone, with the gap
between each window mapping and its drawn page.
Run: native/bench/startup_frames.py native/build-test/tiklon [runs]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SPLASH, MAIN = "Tiklon", "Label Designer"


def visible(name, pid, env):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(pid), "--name", f"^{name}$"],
                         capture_output=True, text=True, env=env).stdout.split()
    return out[0] if out else None


def geometry(window, env):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         env=env).stdout
    g = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return f"{g['WIDTH']}x{g['HEIGHT']}+{g['X']}+{g['Y']}" if "WIDTH" in g else None  # None: it has gone


def grey_of(geom, env, shot):
    """(darkest, mean) grey from 0 to 1 of a screen rectangle, or None when the shot failed."""
    if not geom:
        return None
    if os.path.exists(shot):
        os.remove(shot)
    subprocess.run(["import", "-window", "root", "-crop", geom, "-colorspace", "Gray", "-depth", "8", f"gray:{shot}"],
                   capture_output=True, env=env, timeout=20)
    if not os.path.exists(shot):
        return None
    with open(shot, "rb") as f:
        pixels = f.read()
    return (min(pixels) / 255, sum(pixels) / len(pixels) / 255) if pixels else None


def one_run(binary, display, root):
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=f"{root}/data", XDG_CONFIG_HOME=f"{root}/config",
               XDG_CACHE_HOME=f"{root}/cache", HOME=root)
    shot = f"{root}/shot.gray"
    start = time.monotonic()
    program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = {}
    mark = lambda what: seen.setdefault(what, time.monotonic() - start)
    try:
        while time.monotonic() - start < 40 and "main drawn" not in seen:
            splash, main = visible(SPLASH, program.pid, env), visible(MAIN, program.pid, env)
            if splash:
                mark("splash maps")
                grey = grey_of(geometry(splash, env), env, shot)
                if grey and grey[0] <= 0.3:
                    mark("splash card")
            elif "splash maps" in seen:
                mark("splash gone")
            if main:
                mark("main maps")
                grey = grey_of(geometry(main, env), env, shot)
                if grey and grey[1] >= 0.5:
                    mark("main drawn")
    finally:
        program.terminate()
        program.wait(20)
    return seen


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    display = ":%d" % (90 + os.getpid() % 400)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    order = ["splash maps", "splash card", "main maps", "main drawn", "splash gone"]
    figures = {k: [] for k in order + ["card after map", "main drawn after map"]}
    try:
        for run in range(runs):
            root = tempfile.mkdtemp(prefix="tiklon-startup-")
            seen = one_run(binary, display, root)
            shutil.rmtree(root, ignore_errors=True)
            if "splash card" in seen and "splash maps" in seen:
                seen["card after map"] = seen["splash card"] - seen["splash maps"]
            if "main drawn" in seen and "main maps" in seen:
                seen["main drawn after map"] = seen["main drawn"] - seen["main maps"]
            print(f"run {run + 1}: " + ", ".join(f"{k} {seen[k]:.2f} s" if k in seen else f"{k} never"
                                                for k in figures), flush=True)
            for k in figures:
                if k in seen:
                    figures[k].append(seen[k])
    finally:
        server.terminate()
        server.wait(10)
    load = os.getloadavg()[0]
    print(f"medians of {runs} runs (load average {load:.1f} on {os.cpu_count()} cores; a screenshot takes time, so "
          "each figure is late by up to one shot):")
    for k, values in figures.items():
        print(f"  {k:22s} " + (f"{statistics.median(values):.2f} s" if values else "never"))


if __name__ == "__main__":
    main()
