"""The page, through the driver, as a user works it.

    find(d, selector)                 an element, waited for (CSS, or an XPath beginning with "/")
    click(d, selector)                the driver's pointer clicks it, once nothing around it moves
    press_button(d, css, label)       a control activated by its label, as its own click() does
    type_into(d, selector, text)      keys typed into a field, replacing its text
    press_keys(d, ENTER)              keys on the page's keyboard (with a modifier held)
    settle(d)                         a few frames drawn
    centre(d, selector)               where an element's centre lies in the page
    listen(d, event, handler)         the page subscribed to a framework event
    wait_alert(d, title), wait_alerts_gone(d)   the page's alerts and toasts

A click at a point of the screen, through the X pointer, is xinput's.
"""

import time

from .checks import Failure

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
ENTER, ESCAPE, DELETE, CONTROL = "\ue007", "\ue00c", "\ue017", "\ue009"


def find(d, selector, wait=10):
    """The first element matching `selector`, a CSS selector or (beginning with "/") an XPath; fails
    when there is none after `wait` seconds."""
    using = "xpath" if selector.startswith("/") else "css selector"
    deadline = time.monotonic() + wait
    while True:
        found = d.cmd("POST", "/elements", {"using": using, "value": selector})
        if found:
            return found[0][ELEMENT]
        if time.monotonic() > deadline:
            raise Failure(f"nothing on the page at {selector}")
        time.sleep(0.05)


def click(d, selector):
    """A pointer click through the driver on what `selector` finds, once nothing around it moves (an
    alert scales in: a click computed meanwhile lands beside its button)."""
    element = find(d, selector)
    d.wait_for("const at = arguments[0];"
               "return document.getAnimations().every((a) => a.playState !== 'running'"
               "  || !(a.effect && a.effect.target && a.effect.target.contains(at)));", 10, {ELEMENT: element})
    d.cmd("POST", f"/element/{element}/click", {})


# The first element matching arguments[0] (inside the dialog titled arguments[3]) whose aria-label or
# text is arguments[1] (or begins with it, with arguments[2]; any, for null), clicked; whether there was one.
PRESS_BUTTON = """
const [css, label, starts, dialogTitle] = arguments;
const scope = dialogTitle === null ? document : [...document.querySelectorAll('[role=dialog]')].find((d) =>
  document.getElementById(d.getAttribute('aria-labelledby'))?.textContent === dialogTitle);
const fits = (text) => text !== null && (starts ? text.startsWith(label) : text === label);
const button = scope && [...scope.querySelectorAll(css)].find((e) =>
  label === null || fits(e.getAttribute('aria-label')) || fits(e.textContent.trim()));
if (button) button.click();
return !!button;
"""


def press_button(d, css, label=None, starts=False, dialog=None, wait=10):
    """Activates, as its own click() does (no pointer involved), the first element matching `css` whose
    aria-label or text is `label` (begins with it, with `starts`; any element, without a label),
    inside the dialog titled `dialog` when one is named; fails when none comes within `wait` seconds."""
    deadline = time.monotonic() + wait
    while not d.script(PRESS_BUTTON, css, label, starts, dialog):
        if time.monotonic() > deadline:
            where = f" in the dialog {dialog!r}" if dialog else ""
            raise Failure(f"no {css} labelled {label!r}{where}" if label is not None else f"no {css}{where}")
        time.sleep(0.05)


def type_into(d, selector, text):
    """Keys typed through the driver into the field `selector` finds, one input event each, its text
    chosen whole first so that `text` replaces it."""
    element = find(d, selector)
    d.script("arguments[0].focus(); arguments[0].select();", {ELEMENT: element})
    d.cmd("POST", f"/element/{element}/value", {"text": text})


def press_keys(d, *keys, modifier=None):
    """Key presses on the page's keyboard through the driver, as a user types them (with `modifier`
    held): letters, or the driver's keys ENTER, ESCAPE, DELETE, CONTROL."""
    actions = []
    if modifier:
        actions.append({"type": "keyDown", "value": modifier})
    for key in keys:
        actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    if modifier:
        actions.append({"type": "keyUp", "value": modifier})
    d.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
    d.cmd("DELETE", "/actions")


def settle(d, frames=2):
    """Waits until the page has drawn `frames` frames: what a change set off is drawn, and new presses
    are seen at once."""
    d.script_async("const done = arguments[arguments.length - 1]; let left = arguments[0];"
                   "const tick = () => --left > 0 ? requestAnimationFrame(tick) : done(true);"
                   "requestAnimationFrame(tick);", frames)


# Page position of the centre of the first element matching a selector, scrolled into view (a tile low
# in a gallery), or null while there is none.
CENTRE_OF = ("const el = document.querySelector(arguments[0]); if (!el) return null;"
             "el.scrollIntoView({block: 'nearest'}); const r = el.getBoundingClientRect();"
             "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];")


def centre(d, selector, wait=10):
    """[x, y] in the page of the centre of the first element matching the CSS `selector`, waited for."""
    return d.wait_for(CENTRE_OF, wait, selector)


def listen(d, event, handler, target=None):
    """Subscribes the page to a framework event, delivered to its handler number `handler`; answers the
    subscription's id."""
    answer = d.call("plugin:event|listen", {"event": event, "target": target, "handler": handler})
    if "ok" not in answer:
        raise Failure(f"listen {event}: {answer}")
    return answer["ok"]


def wait_alert(d, title, wait=10):
    """Waits for an alert (or toast) titled `title`."""
    d.wait_for("const t = document.querySelector('.swal2-title'); return t && t.textContent === arguments[0];",
               wait, title)


def wait_alerts_gone(d, wait=10):
    d.wait_for("return !document.querySelector('.swal2-container')", wait)

