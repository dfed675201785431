"""End-to-end tests of the web-view framework on real windows (run under Xvfb).

    test_framework.py --host PATH CASE      the framework's own test host
    test_framework.py --program PATH CASE   the real program

Every case gets its own HOME and XDG folders in a temporary folder.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Driver, WebDriverError, children, running  # noqa: E402

HOST_NAME = "TiklonE2E"
HOST_ID = "com.example.tiklon-e2e"
PROGRAM_NAME = "Tiklon"
PROGRAM_ID = "com.vemra.tiklon"

# What the test host grants to `main` (and so refuses to the splash window).
HOST_GRANTS = [
    "plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize", "plugin:window|minimize",
    "plugin:window|close", "plugin:window|destroy", "plugin:window|toggle_maximize",
    "plugin:window|start_dragging", "plugin:window|set_focus", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:event|emit", "plugin:dialog|save", "plugin:fs|write_file", "plugin:app|version",
]
# The keys the designer's page calls; the program grants them to `main` alone.
PAGE_KEYS = [
    "plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize", "plugin:window|minimize",
    "plugin:window|close", "plugin:window|destroy", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:dialog|save", "plugin:fs|write_file",
]
NEVER_GRANTED = ["plugin:window|hide", "plugin:window|set_title", "plugin:window|set_decorations"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    check(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


class Sandbox:
    """A private HOME and XDG folders for one case."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tiklon-e2e-")
        self.env = dict(os.environ)
        for var, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[var] = path
        self.env.pop("WEBKIT_INSPECTOR_SERVER", None)
        # The web processes would otherwise write a shader cache after the program has ended.
        self.env["MESA_SHADER_CACHE_DISABLE"] = "true"
        self.drivers = []

    def driver(self):
        d = Driver(self.env, os.path.join(self.root, "webdriver.log"))
        self.drivers.append(d)
        return d

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def cleanup(self, keep):
        for d in self.drivers:
            d.close()
        if keep:
            print(f"files kept in {self.root}")
            log = self.path("webdriver.log")
            if os.path.exists(log):
                print(open(log, errors="replace").read()[-4000:])
        else:
            # The web processes may write their caches for a moment after the program ended.
            for _ in range(25):
                shutil.rmtree(self.root, ignore_errors=True)
                if not os.path.exists(self.root):
                    break
                time.sleep(0.2)


def wait_gone(pid, wait=15):
    deadline = time.monotonic() + wait
    while running(pid):
        if time.monotonic() > deadline:
            raise Failure(f"process {pid} did not end")
        time.sleep(0.05)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10)


def pointer_drag(x, y, dx, dy):
    """Presses at (x, y), moves by (dx, dy) in steps and releases."""
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.1)
    xdotool("mousedown", "1")
    time.sleep(0.3)  # the page asks for the drag in the meantime
    for i in range(1, 11):
        xdotool("mousemove", str(x + dx * i // 10), str(y + dy * i // 10))
        time.sleep(0.03)
    xdotool("mouseup", "1")
    time.sleep(0.3)


def visible_windows(name, pid=None):
    scope = ["--all", "--pid", str(pid)] if pid else []
    result = xdotool("search", "--onlyvisible", *scope, "--name", f"^{name}$")
    return result.stdout.split()


def pixel(x, y):
    """The colour at a point of the screen, from a screenshot of the root window."""
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, timeout=20).stdout
    # "# ImageMagick pixel enumeration: ...\n0,0: (0,255,0)  #00FF00  srgb(0,255,0)"
    line = out.strip().splitlines()[-1]
    return line.split("#")[1].split()[0][:6].upper()


class Case:
    def __init__(self, binary, name, ident, args=()):
        self.binary = binary
        self.name = name
        self.ident = ident
        self.args = list(args)
        self.box = Sandbox()

    def start(self):
        d = self.box.driver()
        d.start(self.name, self.binary, self.args)
        return d

    def program_pid(self, d):
        kids = children(d.proc.pid)
        check(kids, "the program is not running under the driver")
        return kids[0]

    # Quits the way a user does: every window closed, after which the program flushes and ends.
    def close_all(self, d, main_title):
        pid = self.program_pid(d)
        d.switch_to_title(main_title)
        # Later than the script's own answer, which needs the page.
        d.script("setTimeout(() => { for (const label of ['splashscreen', 'main']) "
                 "window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|destroy', payload: {label}}); }, 50);"
                 "return true;")
        wait_gone(pid)
        d.session = None


# ---------------------------------------------------------------------------------------------
# The framework's test host


def case_channel(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    equal(d.script("return [window.bridgeAtStart, location.origin, window.moduleLoaded]"),
          ["object", "tiklon://localhost", "tiklon://localhost/assets/module.js"],
          "bridge before the first inline script, our origin, module scripts load")
    equal(d.script("return [window.__TIKLON_BRIDGE__.windowLabel, Object.keys(window).filter(k => /tiklon/i.test(k))]"),
          ["main", []], "only the bridge object, and not enumerable")

    nested = {"text": "ü \u2603 \u0000 end", "list": [1, 2.5, None, True], "object": {"z": 1, "a": [{}]}}
    equal(d.call("echo", nested), {"ok": nested}, "answer")
    equal(d.call("fail"), {"err": "failed on purpose: \u00fc \ufffd", "type": "string"}, "rejection as a plain string")
    equal(d.call("late"), {"ok": "late"}, "answer from a worker thread")
    equal(d.call("drop"), {"err": "Command drop ended without an answer", "type": "string"}, "dropped answer")
    equal(d.call("nope"), {"err": "Command nope not found", "type": "string"}, "unknown command")
    # A name is compared whole, as sent: a NUL inside it cuts nothing off, in the name or in the
    # answer; a lone surrogate (no text of UTF-8 can hold it) arrives as U+FFFD.
    for name, named in (("echo\u0000x", "echo\u0000x"), ("\u0000echo", "\u0000echo"), ("echo\ud800", "echo\ufffd"),
                        ("echo\udc00x", "echo\ufffdx")):
        equal(d.call(name, {"a": 1}), {"err": f"Command {named} not found", "type": "string"}, f"name {name!r}")
    equal(d.call("plugin:window|is_maximized\u0000x"),
          {"err": "Command plugin:window|is_maximized\u0000x not allowed by ACL", "type": "string"},
          "a granted key with more after a NUL")

    # Bodies nested as deep as the parser allows, and one level deeper.
    deepest, deeper = 0, 0
    for _ in range(511):
        deepest = [deepest]
    deeper = [deepest]
    equal(d.call("echo", {"d": deepest}), {"ok": {"d": deepest}}, "a body 512 levels deep")
    equal(d.call("echo", {"d": deeper}), {"err": "invalid args for command echo: nested deeper than 512 levels",
                                          "type": "string"}, "a body 513 levels deep")

    # Many calls in flight, answered out of order, each exactly once.
    answers = d.cmd("POST", "/execute/async", {"script": """
        const done = arguments[arguments.length - 1];
        const b = window.__TIKLON_BRIDGE__;
        const calls = [];
        for (let i = 0; i < 20; i++) calls.push(b.post({cmd: i % 2 ? 'late' : 'echo', payload: {i}}));
        Promise.all(calls).then(done, (e) => done('failed: ' + e));""", "args": []})
    equal(answers, [{"i": i} if i % 2 == 0 else "late" for i in range(20)], "concurrent answers")

    # An answer meant for a page that has since reloaded is dropped; the new page works on.
    # The reload waits for the next task: started inside the script it can unload the page before the
    # driver has its result. It still starts long before the answer (30 ms on a worker) comes back.
    d.script("window.__TIKLON_BRIDGE__.post({cmd: 'late', payload: {}}).then(() => { localStorage.stale = 'yes'; });"
             "window.oldPage = true; setTimeout(() => location.reload(), 0); return true;")
    d.wait_for_new_page("return !window.oldPage && document.readyState === 'complete' && "
                        "window.bridgeAtStart === 'object'")
    time.sleep(0.2)
    equal(d.call("echo", {"after": "reload"}), {"ok": {"after": "reload"}}, "call after reload")
    equal(d.script("return localStorage.stale || null"), None, "no answer reached the reloaded page")


def case_acl(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    for key in NEVER_GRANTED:
        equal(d.call(key), {"err": f"Command {key} not allowed by ACL", "type": "string"}, f"{key} from main")
    equal(d.call("plugin:app|version"), {"err": "Command plugin:app|version not found", "type": "string"},
          "granted but not built")
    equal(d.call("plugin:window|is_maximized"), {"ok": False}, "granted and built")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from main")

    d.switch_to_title("E2E Splash")
    for key in HOST_GRANTS + NEVER_GRANTED:
        equal(d.call(key), {"err": f"Command {key} not allowed by ACL", "type": "string"}, f"{key} from the splash")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from the splash")


def case_windows(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    pid = c.program_pid(d)
    info = d.call("setup_info")["ok"]
    equal([info["runs"], info["on_ui_thread"], info["saw_both"]], [1, True, True],
          "setup hook once, on the UI thread, with both windows and the managed value")

    # The splash page fills its window: its green is on screen where the window is.
    d.switch_to_title("E2E Splash")
    rect = d.cmd("GET", "/window/rect")
    equal([rect["width"], rect["height"]], [320, 200], "splash size")
    d.switch_to_title("E2E Main")
    main_rect = d.cmd("GET", "/window/rect")
    check(main_rect["width"] >= 640 and main_rect["height"] >= 480, f"main size {main_rect}")
    # Without a window manager the window mapped last lies on top, and a window maps once its page has
    # loaded, so main may cover the splash: bring the splash up before reading its pixels.
    equal(d.call("window_op", {"window": "splashscreen", "op": "focus"}), {"ok": None}, "focus")
    # The page's first frame reaches the screen a moment after the page has loaded.
    deadline = time.monotonic() + 10
    while (seen := pixel(rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2)) != "00FF00":
        check(time.monotonic() < deadline, f"the splash page is on screen: expected '00FF00', got {seen!r}")
        time.sleep(0.1)

    # Window operations sent from a worker thread.
    equal(d.call("window_op", {"window": "main", "op": "set_title", "title": "Label Designer"}), {"ok": None}, "title")
    deadline = time.monotonic() + 5
    while not visible_windows("Label Designer", pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(visible_windows("Label Designer", pid), "the title reached the window")
    equal(d.call("window_op", {"window": "main", "op": "is_maximized"}), {"ok": False}, "maximised reply")
    equal(d.call("window_op", {"window": "splashscreen", "op": "hide"}), {"ok": None}, "hide")
    d.wait_for("return true")
    deadline = time.monotonic() + 5
    while visible_windows("E2E Splash", pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    check(not visible_windows("E2E Splash", pid), "the splash is hidden")
    equal(d.call("window_op", {"window": "splashscreen", "op": "show"}), {"ok": None}, "show")
    equal(d.call("window_op", {"window": "other", "op": "show"}), {"ok": "no window"}, "unknown label")
    d.call("window_op", {"window": "splashscreen", "op": "hide"})  # out of the pointer's way

    # The page's drag region moves the window, its no-drag control does not; a frameless edge resizes.
    d.switch_to_title("E2E Main")
    button = d.script("const r = document.getElementById('button').getBoundingClientRect();"
                      "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]")
    start = d.cmd("GET", "/window/rect")
    pointer_drag(start["x"] + button[0], start["y"] + button[1], 60, 30)
    equal(d.cmd("GET", "/window/rect"), start, "a press on a no-drag control keeps the window")
    pointer_drag(start["x"] + 200, start["y"] + 20, 100, 50)
    moved = d.cmd("GET", "/window/rect")
    equal([moved["x"] - start["x"], moved["y"] - start["y"]], [100, 50], "dragged by the drag region")

    d.call("window_op", {"window": "main", "op": "set_decorations", "flag": False})
    time.sleep(0.3)
    pointer_drag(moved["x"] + moved["width"] - 2, moved["y"] + moved["height"] - 2, 100, 60)
    grown = d.cmd("GET", "/window/rect")
    equal([grown["width"] - moved["width"], grown["height"] - moved["height"]], [100, 60], "resized by the edge")


# Frames inside the page: one of another origin (data:) and one of ours (srcdoc). Each calls the
# message channel straight, with no key and with a guessed one, and through the top page's bridge.
FRAME_PROBE = """<script>
const post = (cmd, key) => { try { return window.webkit.messageHandlers.tiklon.postMessage(
    {cmd, key, payload: '{}', headers: {}}).then(() => 'answered', (e) => e.message); }
  catch (e) { return Promise.resolve('no channel: ' + e); } };
const viaTop = () => { try { return parent.__TIKLON_BRIDGE__.post({cmd: 'echo', payload: {}}).then(() => 'answered', (e) => e); }
  catch (e) { return Promise.resolve('blocked'); } };
Promise.all([post('echo'), post('plugin:window|minimize'), post('list_labels', 'guess'), post('echo\\u0000x'), viaTop()])
  .then((answers) => parent.postMessage({frame: FRAME, answers}, '*'));
</script>"""


def case_frames(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    answers = d.cmd("POST", "/execute/async", {"script": """
        const done = arguments[arguments.length - 1];
        const results = {};
        window.addEventListener('message', (e) => {
          if (!e.data || !e.data.frame) return;
          results[e.data.frame] = e.data.answers;
          if (results.data && results.srcdoc) done(results);
        });
        const probe = (name) => arguments[0].replace('FRAME', JSON.stringify(name));
        const data = document.createElement('iframe');
        data.src = 'data:text/html,' + encodeURIComponent(probe('data'));
        document.body.appendChild(data);
        const inline = document.createElement('iframe');
        inline.srcdoc = probe('srcdoc');
        document.body.appendChild(inline);""", "args": [FRAME_PROBE]})
    # A rejection's message is a C string: a NUL in the name shows as U+FFFD, and the text stays whole.
    refusals = ["Command echo not allowed by ACL", "Command plugin:window|minimize not allowed by ACL",
                "Command list_labels not allowed by ACL", "Command echo\ufffdx not allowed by ACL"]
    equal(answers["data"], refusals + ["blocked"], "a frame of another origin")
    equal(answers["srcdoc"], refusals + ["answered"], "a frame of ours, which may use the page's bridge")
    equal(d.call("echo", {"after": "frames"}), {"ok": {"after": "frames"}}, "the page's own calls")


def install_browser(box):
    """A fake desktop browser, the default for web links, that writes down what it was given."""
    report = box.path("browser-report")
    script = box.path("browser.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{report}.part' && mv '{report}.part' '{report}'\n")
    os.chmod(script, 0o755)
    os.makedirs(box.path("data", "applications"), exist_ok=True)
    with open(box.path("data", "applications", "fake-browser.desktop"), "w") as f:
        f.write(f"[Desktop Entry]\nType=Application\nName=Fake Browser\nExec={script} %u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(box.path("config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
                "x-scheme-handler/https=fake-browser.desktop\n")
    return report


def case_navigation(c):
    report = install_browser(c.box)
    d = c.start()
    d.switch_to_title("E2E Main")
    pid = c.program_pid(d)
    d.script("window.marker = 'still here'; window.menus = 0;"
             "window.addEventListener('contextmenu', () => { window.menus++; }); return true;")
    here = ["tiklon://localhost/index.html", "still here"]

    # Scripts that would take the page away, and what a dropped file or address asks for.
    for target in ["https://example.com/", "data:text/html,<p>away</p>", "about:blank", "file:///etc/hostname",
                   "tiklon://other/index.html", "tiklon://localhost.example.com/"]:
        d.script("location.href = arguments[0]; return true;", target)
        time.sleep(0.5)
        equal(d.script("return [location.href, window.marker]"), here, f"the page after a move to {target}")
    d.script("window.open('https://example.com/popup'); window.open('index.html'); return true;")
    time.sleep(0.5)
    equal(len(d.handles()), 2, "no window was opened")
    check(not os.path.exists(report), "nothing reached the browser unasked")

    # A web link the user clicks opens in the browser; the page stays.
    d.script("const a = document.createElement('a'); a.id = 'away'; a.href = 'https://example.com/clicked';"
             "a.textContent = 'away'; a.style = 'position:fixed;left:100px;top:100px;width:200px;height:40px;"
             "display:block;background:#88f'; document.body.appendChild(a); return true;")
    rect = d.cmd("GET", "/window/rect")
    xdotool("mousemove", str(rect["x"] + 200), str(rect["y"] + 120))
    time.sleep(0.1)
    xdotool("click", "1")
    deadline = time.monotonic() + 10
    while not os.path.exists(report):
        check(time.monotonic() < deadline, "the clicked link did not reach the browser")
        time.sleep(0.1)
    equal(open(report).read(), "https://example.com/clicked\n", "the browser was given the link")
    equal(d.script("return [location.href, window.marker]"), here, "the page after the click")

    # The page hears a right click, and the web view offers no menu of its own over it.
    d.call("window_op", {"window": "splashscreen", "op": "hide"})  # out of the way
    time.sleep(0.3)
    before = d.script("return window.menus")
    xdotool("mousemove", str(rect["x"] + 300), str(rect["y"] + 300))
    time.sleep(0.1)
    xdotool("click", "3")
    time.sleep(0.8)
    menu_area = {"x": rect["x"] + 305, "y": rect["y"] + 305, "width": 160, "height": 120}
    shade = darkest(menu_area)
    xdotool("key", "Escape")
    equal(d.script("return window.menus") - before, 1, "the page's context menu event")
    check(shade > 0.9, f"no menu drawn over the page (darkest {shade})")
    equal(len(visible_windows("E2E Main", pid)), 1, "main is still there")


def drag_file(source_at, to):
    """Drags the drag source's file from its square to a point of the screen, as a hand would."""
    xdotool("mousemove", str(source_at[0]), str(source_at[1]))
    time.sleep(0.2)
    xdotool("mousedown", "1")
    time.sleep(0.2)
    for i in range(1, 21):
        xdotool("mousemove", str(source_at[0] + (to[0] - source_at[0]) * i // 20),
                str(source_at[1] + (to[1] - source_at[1]) * i // 20))
        time.sleep(0.05)
    time.sleep(0.5)
    xdotool("mouseup", "1")
    time.sleep(1)


def case_drops(c):
    """A file dropped on main reaches the page and takes it nowhere; the splash takes no drops."""
    d = c.start()
    record = ("window.marker = 'still here'; window.drags = [];"
              "for (const kind of ['dragenter', 'dragover', 'drop']) document.addEventListener(kind, "
              "(e) => { if (!window.drags.includes(kind)) window.drags.push(kind); }, true); return true;")
    d.switch_to_title("E2E Splash")
    d.script(record)
    splash = d.cmd("GET", "/window/rect")
    d.switch_to_title("E2E Main")
    d.script(record)
    main = d.cmd("GET", "/window/rect")
    dropped = c.box.path("home", "label.png")
    open(dropped, "wb").close()
    source = subprocess.Popen([os.environ["TIKLON_DRAG_SOURCE"], "file://" + dropped, "1150", "40"],
                              stdout=subprocess.PIPE, text=True)
    try:
        check(source.stdout.readline().strip() == "ready", "the drag source is not shown")
        time.sleep(0.3)
        # Main's left part, clear of the splash above its middle.
        drag_file((1190, 80), (main["x"] + 60, main["y"] + main["height"] - 60))
        d.switch_to_title("E2E Main")
        got = d.script("return [window.drags.includes('dragenter'), location.href, window.marker]")
        equal(got, [True, "tiklon://localhost/index.html", "still here"], "main after the drop")
        drag_file((1190, 80), (splash["x"] + splash["width"] // 2, splash["y"] + splash["height"] // 2))
        d.switch_to_title("E2E Splash")
        equal(d.script("return [window.drags, window.marker]"), [[], "still here"], "the splash after the drop")
    finally:
        source.terminate()
        source.wait(10)


def window_properties(pid, title):
    ids = visible_windows(title, pid)
    check(ids, f"no window {title}")
    out = subprocess.run(["xprop", "-id", ids[0], "_NET_WM_STATE", "WM_HINTS", "_MOTIF_WM_HINTS"],
                         capture_output=True, text=True, timeout=10).stdout
    return out


def case_window_hints(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    pid = c.program_pid(d)
    main = window_properties(pid, "E2E Main")
    splash = window_properties(pid, "E2E Splash")
    check("_NET_WM_STATE_BELOW" in main and "_NET_WM_STATE_BELOW" not in splash, f"always on bottom: {main}")
    check("_NET_WM_STATE_STICKY" in splash and "_NET_WM_STATE_STICKY" not in main, f"on all workspaces: {splash}")
    check("accepts input or input focus: True" in main, f"main takes the focus: {main}")
    check("accepts input or input focus: False" in splash, f"the splash never takes it: {splash}")
    # The frame functions: all (1) but minimise (8) and maximise (16).
    motif = [l for l in splash.splitlines() if l.startswith("_MOTIF_WM_HINTS")]
    check(motif and [int(v, 16) for v in motif[0].split("=")[1].split(",")][1] == 1 | 8 | 16,
          f"the splash offers neither minimise nor maximise: {motif}")


def listen(d, event, handler, target=None):
    answer = d.call("plugin:event|listen", {"event": event, "target": target, "handler": handler})
    check("ok" in answer, f"listen {event}: {answer}")
    return answer["ok"]


def case_events(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    about = listen(d, "show-about", 5)
    equal(d.call("emit", {"event": "show-about", "payload": None}), {"ok": None}, "emit from a worker")
    events = d.wait_for("return window.events.length && window.events")
    equal(events, [{"event": "show-about", "id": about, "handler": 5, "payload": None}], "event delivered")
    d.call("emit", {"event": "show-preferences", "payload": 1})
    equal(d.call("setup_info")["ok"]["native_heard"], [None], "the native listener hears its event only")

    equal(d.call("plugin:event|listen", {"event": "bad name!", "handler": 1})["type"], "string", "bad event name")
    equal(d.call("plugin:event|unlisten", {"event": "show-about", "eventId": about}), {"ok": None}, "unlisten")
    d.call("emit", {"event": "show-about", "payload": None})
    time.sleep(0.3)
    equal(len(d.script("return window.events")), 1, "nothing after unlisten")

    # Resized: the page hears its own window's new size.
    resized = listen(d, "tiklon://resized", 6, "main")
    d.script("window.events = []; return true;")
    d.cmd("POST", "/window/rect", {"width": 700, "height": 520})
    got = d.wait_for("return window.events.find(e => e.event === 'tiklon://resized' "
                     "&& e.payload.width === 700 && e.payload.height === 520)")
    equal([got["id"], got["handler"]], [resized, 6], "resized event")


def case_close(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    pid = c.program_pid(d)
    listen(d, "tiklon://close-requested", 9, "main")
    # Asked by the page, and by the native side from another thread: the page hears it, the window stays.
    equal(d.call("plugin:window|close"), {"ok": None}, "close asked by the page")
    equal(d.call("window_op", {"window": "main", "op": "close"}), {"ok": None}, "close asked natively")
    events = d.wait_for("return window.events.filter(e => e.event === 'tiklon://close-requested').length >= 2 "
                        "&& window.events")
    equal([e["payload"] for e in events], [None, None], "two close requests")
    equal(len(visible_windows("E2E Main", pid)), 1, "main stays open until the page lets it close")

    # The splash has no listener: a close request closes it at once.
    equal(d.call("window_op", {"window": "splashscreen", "op": "close"}), {"ok": None}, "close the splash")
    deadline = time.monotonic() + 5
    while len(d.handles()) != 1 and time.monotonic() < deadline:
        time.sleep(0.05)
    equal(len(d.handles()), 1, "splash closed")
    equal(d.call("window_op", {"window": "splashscreen", "op": "show"}), {"ok": "no window"}, "a closed window is gone")

    # The page's second step: destroy. The last window gone, the program ends.
    d.script("setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|destroy', payload: {}}), 50);"
             "return true;")
    wait_gone(pid)
    d.session = None


def case_web_storage(c):
    value = f"kept-{os.getpid()}-{time.time()}"
    d = c.start()
    d.switch_to_title("E2E Main")
    d.script("localStorage.setItem('probe', arguments[0]); return true;", value)
    c.close_all(d, "E2E Main")
    data = c.box.path("data", c.ident, "webview", "data")
    check(os.path.isdir(data), f"web storage kept under {data}")

    d = c.start()
    d.switch_to_title("E2E Main")
    equal(d.script("return localStorage.getItem('probe')"), value, "web storage after a restart")
    d.switch_to_title("E2E Splash")
    equal(d.script("return localStorage.getItem('probe')"), value, "shared by both windows")


def case_dialog_and_write(c):
    d = c.start()
    d.switch_to_title("E2E Main")
    pid = c.program_pid(d)
    target = c.box.path("home", "export", "design.json")
    os.makedirs(os.path.dirname(target))
    from urllib.parse import quote
    headers = {"path": quote(target)}
    refused = d.call("plugin:fs|write_file", headers=headers, data=b"{}")
    check(refused.get("type") == "string" and refused["err"].startswith("forbidden path"), f"unpicked path: {refused}")
    check(not os.path.exists(target), "nothing written before the dialog")

    # The dialog answers asynchronously: the page's promise waits while the UI stays live.
    d.script("window.saved = null; window.__TIKLON_BRIDGE__.post({cmd: 'plugin:dialog|save', payload: {options: "
             "{defaultPath: arguments[0], filters: [{name: 'JSON File', extensions: ['json']}]}}})"
             ".then((p) => { window.saved = {path: p}; }, (e) => { window.saved = {err: e}; }); return true;", target)
    deadline = time.monotonic() + 10
    dialog = []
    while not dialog and time.monotonic() < deadline:
        dialog = visible_windows("Save File", pid)
        time.sleep(0.1)
    check(dialog, "the save dialog is shown")
    equal(d.call("echo", {"while": "dialog"}), {"ok": {"while": "dialog"}}, "commands still answered")
    xdotool("windowfocus", "--sync", dialog[0])
    xdotool("key", "--clearmodifiers", "Return")
    saved = d.wait_for("return window.saved")
    equal(saved, {"path": target}, "the picked path")

    equal(d.call("plugin:fs|write_file", headers=headers, data=b'{"a":1}'), {"ok": None}, "write to the picked path")
    equal(open(target, "rb").read(), b'{"a":1}', "file content")
    equal(d.call("plugin:fs|write_file", headers=headers, data="ü".encode()), {"ok": None}, "replace")
    equal(open(target, "rb").read(), "ü".encode(), "replaced content")


def case_second_start(c, ready_title, args=("--open", "a|b")):
    env = c.box.env
    first = subprocess.Popen([c.binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        deadline = time.monotonic() + 20
        while not visible_windows(ready_title, first.pid):
            check(first.poll() is None, "the first instance ended")
            check(time.monotonic() < deadline, "the first instance showed no window")
            time.sleep(0.1)
        workdir = c.box.path("home")
        second = subprocess.run([c.binary, *args], env=env, cwd=workdir, capture_output=True,
                                text=True, timeout=20)
        equal(second.returncode, 0, "second start exit code")
        check("setup" not in second.stdout, "the second start never got as far as its windows")
        time.sleep(0.3)
        equal(len(visible_windows(ready_title)), 1, "the second start made no window")
        check(first.poll() is None, "the first instance goes on")
        os.kill(first.pid, signal.SIGTERM)
        out, _ = first.communicate(timeout=20)
        equal(first.returncode, 0, "first instance exit code after SIGTERM")
        return out, workdir
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()


def case_host_second_start(c):
    out, workdir = case_second_start(c, "E2E Main")
    lines = [l for l in out.splitlines() if l.startswith("second start: ")]
    equal(len(lines), 1, f"the first instance heard the second start once ({out!r})")
    message = json.loads(lines[0][len("second start: "):])
    equal(message, {"cwd": workdir, "args": [c.binary, "--open", "a", "b"]}, "working directory and arguments")


def case_host_second_start_oversize(c):
    """Arguments beyond the message bound: still one instance, shown; what fits is handed over."""
    out, workdir = case_second_start(c, "E2E Main", ("--open", "x" * 70000))
    lines = [l for l in out.splitlines() if l.startswith("second start: ")]
    equal(len(lines), 1, "the first instance heard the second start once")
    message = json.loads(lines[0][len("second start: "):])
    equal(message, {"cwd": workdir, "args": [c.binary, "--open"]}, "the arguments that fit")


# ---------------------------------------------------------------------------------------------
# The program's own context (windows, embedded pages, capability) on the test host, and the real
# program

PROGRAM_MAIN = "Tiklon - Label Designer"
PROGRAM_SPLASH = "Tiklon"


def fetch(d, path):
    return d.cmd("POST", "/execute/async", {"script": """
        const done = arguments[arguments.length - 1];
        fetch(arguments[0]).then(async (r) => done({status: r.status, type: r.headers.get('content-type'),
                                                   text: await r.text()}), (e) => done({err: String(e)}));""",
                                            "args": [path]})


def darkest(rect):
    """The darkest grey (0 to 1) inside a rectangle of the screen."""
    geometry = f"{rect['width']}x{rect['height']}+{rect['x']}+{rect['y']}"
    out = subprocess.run(["import", "-window", "root", "-crop", geometry, "-colorspace", "Gray", "-format",
                          "%[fx:minima]", "info:"], capture_output=True, text=True, timeout=20).stdout
    return float(out.strip() or 1)


def case_manifest_pages(c):
    d = c.start()
    d.switch_to_title(PROGRAM_SPLASH)
    equal(d.cmd("GET", "/url"), "tiklon://localhost/splashscreen.html", "the splash page")
    card = d.wait_for("const logo = document.querySelector('.card .logo');"
                      "return logo && logo.complete && logo.naturalWidth && "
                      "[document.querySelector('.title').textContent, logo.naturalWidth]")
    equal(card, ["Tiklon", 192], "the splash page and its emblem from the embedded table")
    rect = d.cmd("GET", "/window/rect")
    equal([rect["width"], rect["height"]], [540, 360], "splash size")
    deadline = time.monotonic() + 10
    while darkest(rect) > 0.3:  # the dark title text once the page has faded in
        check(time.monotonic() < deadline, "the splash page is not on screen")
        time.sleep(0.2)

    d.switch_to_title(PROGRAM_MAIN)
    equal(d.cmd("GET", "/url"), "tiklon://localhost/index.html", "the page shell in the hidden main window")
    shell = fetch(d, "/index.html")
    equal([shell["status"], shell["type"]], [200, "text/html; charset=utf-8"], "page shell")
    splash = fetch(d, "/splashscreen.html")["text"]
    for path, expected in (("/", shell["text"]), ("/favicon.ico", shell["text"]), ("/Index.html", shell["text"]),
                           ("/splashscreen", splash)):
        got = fetch(d, path)
        equal([got["status"], got["text"] == expected], [200, True], f"{path} answers by the fallbacks")
    scripts = d.script("return [...document.querySelectorAll('script[type=module]')].map(s => s.src)")
    check(scripts, "the page shell has a module script")
    equal(fetch(d, scripts[0].replace("tiklon://localhost", ""))["type"], "text/javascript; charset=utf-8",
          "scripts are answered as JavaScript")


def case_manifest_acl(c):
    d = c.start()
    d.switch_to_title(PROGRAM_MAIN)
    keys = d.call("granted_keys")["ok"]
    check("plugin:event|listen" in keys and all(k in keys for k in PAGE_KEYS), f"the grant table: {keys}")
    for key in NEVER_GRANTED:
        equal(d.call(key), {"err": f"Command {key} not allowed by ACL", "type": "string"}, f"{key} from main")
    equal(d.call("plugin:window|is_maximized"), {"ok": False}, "granted to main")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from main")

    d.switch_to_title(PROGRAM_SPLASH)
    for key in keys + NEVER_GRANTED:
        equal(d.call(key), {"err": f"Command {key} not allowed by ACL", "type": "string"}, f"{key} from the splash")
    equal(d.call("list_labels"), {"ok": [[], 0]}, "program command from the splash")


def case_manifest_close(c):
    """The designer's own close handling over the bridge module: asked, settings stored, then closed."""
    d = c.start()
    d.switch_to_title(PROGRAM_MAIN)
    d.wait_for("return document.getElementById('root').children.length > 0")
    # The page's first listen installs the event sink in the same task that posts every listen of its
    # first render, the close subscription among them; the channel keeps order, so a close posted
    # after this finds the subscription in place.
    d.wait_for("return !!window.__TIKLON_BRIDGE__.onEvent")
    d.script("localStorage.removeItem('tiklon.labelSettings');"
             "setTimeout(() => window.__TIKLON_BRIDGE__.post({cmd: 'plugin:window|close', payload: {label: 'main'}}), 50);"
             "return true;")
    deadline = time.monotonic() + 10
    while len(d.handles()) != 1:
        check(time.monotonic() < deadline, "main did not close")
        time.sleep(0.1)
    d.switch_to_title(PROGRAM_SPLASH)
    # The splash's web process hears of main's write asynchronously, after main may already be gone.
    try:
        d.wait_for("return localStorage.getItem('tiklon.labelSettings')", 5)
    except WebDriverError:
        check(False, "label settings stored on the way out")


def case_program_starts(c):
    """The real program: the splash page is drawn, and the main page's calls are answered."""
    first = subprocess.Popen([c.binary], env=c.box.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        splash = []
        while not splash:
            check(first.poll() is None and time.monotonic() < deadline, "no splash window")
            splash = visible_windows(PROGRAM_SPLASH, first.pid)
            time.sleep(0.05)
        geometry = xdotool("getwindowgeometry", "--shell", splash[0]).stdout
        g = dict(line.split("=") for line in geometry.split())
        rect = {"x": int(g["X"]), "y": int(g["Y"]), "width": int(g["WIDTH"]), "height": int(g["HEIGHT"])}
        equal([rect["width"], rect["height"]], [540, 360], "splash size")
        # A screenshot takes most of a second under load: whether the splash was still up is asked
        # as soon as the picture is taken, and only then is the picture read.
        shot = os.path.join(c.box.root, "splash.gray")
        geometry = f"{rect['width']}x{rect['height']}+{rect['x']}+{rect['y']}"
        while True:
            subprocess.run(["import", "-window", "root", "-crop", geometry, "-colorspace", "Gray", "-depth", "8",
                            f"gray:{shot}"], capture_output=True, timeout=20)
            still_up = visible_windows(PROGRAM_SPLASH, first.pid)
            with open(shot, "rb") as f:
                pixels = f.read()
            if pixels and min(pixels) / 255 <= 0.3:  # the dark title text once the page has faded in
                break
            check(still_up, "the splash went before its page was drawn")
            time.sleep(0.05)
    finally:
        first.terminate()
        first.wait(20)

    d = c.start()
    d.switch_to_title(PROGRAM_MAIN)
    equal(d.cmd("GET", "/url"), "tiklon://localhost/index.html", "the page shell")
    equal(d.call("nope"), {"err": "Command nope not found", "type": "string"}, "unknown command")
    for name in ("get_label\u0000x", "Save_Label\u0000x"):
        equal(d.call(name, {"id": 1}), {"err": f"Command {name} not found", "type": "string"}, f"name {name!r}")
    answer = d.call("list_labels", {"offset": 0, "limit": 5})
    check("ok" in answer or answer.get("type") == "string", f"list_labels answered: {answer}")
    refused = d.call("save_label", {})
    check(refused.get("type") == "string" and refused["err"].startswith("invalid args `"), f"refusal: {refused}")
    equal(d.call("plugin:window|hide"), {"err": "Command plugin:window|hide not allowed by ACL", "type": "string"},
          "ACL")


def case_program_web_storage(c):
    value = f"kept-{os.getpid()}-{time.time()}"
    d = c.start()
    d.switch_to_title(PROGRAM_MAIN)
    d.script("localStorage.setItem('e2e.probe', arguments[0]); return true;", value)
    pid = c.program_pid(d)
    os.kill(pid, signal.SIGTERM)  # an orderly end, as the session manager asks for it
    wait_gone(pid)
    d.session = None
    d = c.start()
    d.switch_to_title(PROGRAM_MAIN)
    equal(d.script("return localStorage.getItem('e2e.probe')"), value, "web storage after a restart")


HOST_CASES = {
    "channel": case_channel,
    "frames": case_frames,
    "navigation": case_navigation,
    "drops": case_drops,
    "window_hints": case_window_hints,
    "acl": case_acl,
    "windows": case_windows,
    "events": case_events,
    "close": case_close,
    "web_storage": case_web_storage,
    "dialog_and_write": case_dialog_and_write,
    "second_start": case_host_second_start,
    "second_start_oversize": case_host_second_start_oversize,
    "manifest_pages": case_manifest_pages,
    "manifest_acl": case_manifest_acl,
    "manifest_close": case_manifest_close,
}
PROGRAM_CASES = {
    "program_starts": case_program_starts,
    "program_web_storage": case_program_web_storage,
    "program_second_start": lambda c: case_second_start(c, PROGRAM_SPLASH),
}


def main():
    parser = argparse.ArgumentParser()
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--host")
    which.add_argument("--program")
    parser.add_argument("case")
    args = parser.parse_args()
    if args.host and args.case.startswith("manifest_"):
        case = Case(os.path.abspath(args.host), PROGRAM_NAME, PROGRAM_ID, ["--program-context"])
        body = HOST_CASES[args.case]
    elif args.host:
        case = Case(os.path.abspath(args.host), HOST_NAME, HOST_ID)
        body = HOST_CASES[args.case]
    else:
        case = Case(os.path.abspath(args.program), PROGRAM_NAME, PROGRAM_ID)
        body = PROGRAM_CASES[args.case]
    ok = False
    try:
        body(case)
        ok = True
    except (Failure, WebDriverError) as e:
        print(f"FAIL {args.case}: {e}")
    finally:
        case.box.cleanup(keep=not ok)
    if ok:
        print(f"ok {args.case}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
