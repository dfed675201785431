"""Input as a user's hands give it, through the X server (xdotool): pointer clicks and drags at
points of the screen, and key chords to a window. The page's own keyboard, through the driver, is
page.press_keys."""

import time

from .page import centre
from .xwindows import xdotool


def click_at(x, y, repeat=1, button=1):
    """Moves the pointer to (x, y) of the screen and clicks (`repeat` times: 2 is a double click)."""
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    xdotool("click", "--repeat", str(repeat), "--delay", "80", str(button))


def on_screen(d, selector, origin):
    """The point of the screen at the centre of the page's element `selector` (scrolled into view), the
    page's window lying at `origin` ({x, y}) on the screen."""
    x, y = centre(d, selector)
    return origin["x"] + x, origin["y"] + y


def point_at(x, y):
    """Moves the pointer to (x, y) of the screen and leaves it there, as a hand rests it on a control."""
    xdotool("mousemove", str(x), str(y))


def press_with_drift(drift=1):
    """A click where the pointer is, as a hand gives one: the pointer drifts `drift` px to the right
    while the button is down."""
    xdotool("mousedown", "1")
    xdotool("mousemove_relative", "--", str(drift), "0")
    xdotool("mouseup", "1")


def click_on_screen(d, selector, origin):
    """A click of the pointer on the centre of the page's element `selector` (scrolled into view),
    the page's window lying at `origin` ({x, y}) on the screen."""
    click_at(*on_screen(d, selector, origin))


def drag(start, *points, steps=10, step_seconds=0.03, before=0.1, held=0.3, at_point=0.0, released=0.3):
    """Presses the left button at `start`, moves through each of `points` in `steps` even steps and
    releases at the last. A function among the points is called where the pointer then is, the button
    still down. Pauses, in seconds: `before` the press, once `held` (or a function to call then: the
    page may have to answer the press first), `at_point` at each point, once `released`."""
    x, y = start
    xdotool("mousemove", str(x), str(y))
    time.sleep(before)
    xdotool("mousedown", "1")
    held() if callable(held) else time.sleep(held)
    for point in points:
        if callable(point):
            point()
            continue
        tx, ty = point
        for i in range(1, steps + 1):
            xdotool("mousemove", str(x + (tx - x) * i // steps), str(y + (ty - y) * i // steps))
            time.sleep(step_seconds)
        x, y = tx, ty
        time.sleep(at_point)
    xdotool("mouseup", "1")
    time.sleep(released)


def press_chord(chord, window=None, button_held=False, repeat=1, apart_ms=12):
    """Presses a key chord ("ctrl+z", "Return") on the X keyboard, to `window` (focused first) or to
    the window that has the focus; `repeat` times, a press every `apart_ms` (a held key repeats at 20
    to 50 ms). With `button_held` a pointer button is down and stays so: xdotool lets every button go
    while it clears the modifiers."""
    if window:
        xdotool("windowfocus", "--sync", window)
    cleared = [] if button_held else ["--clearmodifiers"]
    xdotool("key", *cleared, "--repeat", str(repeat), "--delay", str(apart_ms), chord)
