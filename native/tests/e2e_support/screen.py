"""The screen as ImageMagick's `import` reads it: the colours of a rectangle, its darkest grey, and
screenshots for looking at, saved among the run's own (sandbox.shot_path). Watching frames as they
come wants xscreen, which reads the screen in milliseconds."""

import subprocess
import time

from .checks import check
from .page import settle


def screen_rgb(x, y, width, height):
    """The screen's rectangle as rows of (r, g, b), 0 to 255."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True, timeout=30).stdout
    check(len(out) == width * height * 3, f"a screenshot of {len(out)} bytes for {width}x{height} at {x},{y}")
    return [[tuple(out[(row * width + col) * 3:(row * width + col) * 3 + 3]) for col in range(width)]
            for row in range(height)]


def darkest(x, y, width, height):
    """The darkest grey (0 to 1, the Rec. 709 weights) inside a rectangle of the screen."""
    return min(0.2126 * r + 0.7152 * g + 0.0722 * b for row in screen_rgb(x, y, width, height)
               for r, g, b in row) / 255


def screenshot(box, name, d=None, area=None):
    """Saves the screen, or its `area` ({x, y, width, height}), as <name>.png among the run's screenshots,
    and answers the path. With a driver `d`, the page draws a few frames first, and the last reaches the
    screen (a moment after the page has drawn it)."""
    if d:
        settle(d, 5)
        time.sleep(0.5)
    path = box.shot_path(f"{name}.png")
    crop = ["-crop", f"{area['width']}x{area['height']}+{area['x']}+{area['y']}", "+repage"] if area else []
    subprocess.run(["import", "-window", "root", *crop, path], check=True, timeout=30)
    print(f"screenshot: {path}")
    return path
