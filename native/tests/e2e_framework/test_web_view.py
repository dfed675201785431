"""End-to-end cases of what a page in the framework's web view may do on real windows (run under
Xvfb): it cannot be taken away from our origin, web links the user clicks go to the desktop's browser,
its right click shows no menu of the web view's; a file dropped on main reaches it, the splash takes
none; its storage outlives a restart, on the test host and in the real program; a save dialog answers
while the page goes on, and only the path picked there may be written; the program's own pages are
served from the embedded table.

    test_web_view.py --host PATH CASE
    test_web_view.py --host PATH --program-context CASE
    test_web_view.py --program PATH CASE
"""

import os
import signal
import subprocess
import sys
import time
from urllib.parse import quote

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal, wait_until  # noqa: E402
from e2e_support.program import (HOST_MAIN, HOST_SPLASH, MAIN_PAGE_TITLE, SPLASH_TITLE,  # noqa: E402
                                 destroy_windows, program_pid, wait_ended)
from e2e_support.runner import main  # noqa: E402
from e2e_support.screen import darkest  # noqa: E402
from e2e_support.xinput import click_at, drag, press_chord  # noqa: E402
from e2e_support.xwindows import windows_named  # noqa: E402


def case_navigation(run):
    report = run.box.install_browser()
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    pid = program_pid(d)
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
    rect = d.shown_rect()
    click_at(rect["x"] + 200, rect["y"] + 120)
    wait_until(lambda: os.path.exists(report), "the clicked link to reach the browser", wait=10, interval=0.1)
    equal(open(report).read(), "https://example.com/clicked\n", "the browser was given the link")
    equal(d.script("return [location.href, window.marker]"), here, "the page after the click")

    # The page hears a right click, and the web view offers no menu of its own over it.
    d.call("window_op", {"window": "splashscreen", "op": "hide"})  # out of the way
    time.sleep(0.3)
    before = d.script("return window.menus")
    click_at(rect["x"] + 300, rect["y"] + 300, button=3)
    time.sleep(0.8)
    shade = darkest(rect["x"] + 305, rect["y"] + 305, 160, 120)
    press_chord("Escape")
    equal(d.script("return window.menus") - before, 1, "the page's context menu event")
    check(shade > 0.9, f"no menu drawn over the page (darkest {shade})")
    equal(len(windows_named(HOST_MAIN, pid=pid)), 1, "main is still there")


def drag_file(source_at, to):
    """Drags the drag source's file from its square to a point of the screen, as a hand would."""
    drag(source_at, to, steps=20, step_seconds=0.05, before=0.2, held=0.2, at_point=0.5, released=1)


def case_drops(run):
    """A file dropped on main reaches the page and takes it nowhere; the splash takes no drops."""
    d = run.start()
    record = ("window.marker = 'still here'; window.drags = [];"
              "for (const kind of ['dragenter', 'dragover', 'drop']) document.addEventListener(kind, "
              "(e) => { if (!window.drags.includes(kind)) window.drags.push(kind); }, true); return true;")
    d.switch_to_title(HOST_SPLASH)
    d.script(record)
    splash = d.shown_rect()
    d.switch_to_title(HOST_MAIN)
    d.script(record)
    main_rect = d.shown_rect()
    dropped = run.box.path("home", "label.png")
    open(dropped, "wb").close()
    source = subprocess.Popen([os.environ["TIKLON_DRAG_SOURCE"], "file://" + dropped, "1150", "40"],
                              stdout=subprocess.PIPE, text=True)
    try:
        check(source.stdout.readline().strip() == "ready", "the drag source is not shown")
        time.sleep(0.3)
        # Main's left part, clear of the splash above its middle.
        drag_file((1190, 80), (main_rect["x"] + 60, main_rect["y"] + main_rect["height"] - 60))
        d.switch_to_title(HOST_MAIN)
        got = d.script("return [window.drags.includes('dragenter'), location.href, window.marker]")
        equal(got, [True, "tiklon://localhost/index.html", "still here"], "main after the drop")
        drag_file((1190, 80), (splash["x"] + splash["width"] // 2, splash["y"] + splash["height"] // 2))
        d.switch_to_title(HOST_SPLASH)
        equal(d.script("return [window.drags, window.marker]"), [[], "still here"], "the splash after the drop")
    finally:
        source.terminate()
        source.wait(10)


def case_web_storage(run):
    value = f"kept-{os.getpid()}-{time.time()}"
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    d.script("localStorage.setItem('probe', arguments[0]); return true;", value)
    destroy_windows(d, HOST_MAIN)
    data = run.box.path("data", run.ident, "webview", "data")
    check(os.path.isdir(data), f"web storage kept under {data}")

    d = run.start()
    d.switch_to_title(HOST_MAIN)
    equal(d.script("return localStorage.getItem('probe')"), value, "web storage after a restart")
    d.switch_to_title(HOST_SPLASH)
    equal(d.script("return localStorage.getItem('probe')"), value, "shared by both windows")


def case_program_web_storage(run):
    value = f"kept-{os.getpid()}-{time.time()}"
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    d.script("localStorage.setItem('e2e.probe', arguments[0]); return true;", value)
    pid = program_pid(d)
    os.kill(pid, signal.SIGTERM)  # an orderly end, as the session manager asks for it
    wait_ended(d, pid)
    d = run.start()
    d.switch_to_title(MAIN_PAGE_TITLE)
    equal(d.script("return localStorage.getItem('e2e.probe')"), value, "web storage after a restart")


def case_dialog_and_write(run):
    d = run.start()
    d.switch_to_title(HOST_MAIN)
    pid = program_pid(d)
    target = run.box.path("home", "export", "design.json")
    os.makedirs(os.path.dirname(target))
    headers = {"path": quote(target)}
    refused = d.call("plugin:fs|write_file", headers=headers, data=b"{}")
    check(refused.get("type") == "string" and refused["err"].startswith("forbidden path"), f"unpicked path: {refused}")
    check(not os.path.exists(target), "nothing written before the dialog")

    # The dialog answers asynchronously: the page's promise waits while the UI stays live.
    d.script("window.saved = null; window.__TIKLON_BRIDGE__.post({cmd: 'plugin:dialog|save', payload: {options: "
             "{defaultPath: arguments[0], filters: [{name: 'JSON File', extensions: ['json']}]}}})"
             ".then((p) => { window.saved = {path: p}; }, (e) => { window.saved = {err: e}; }); return true;", target)
    dialog = wait_until(lambda: windows_named("Save File", pid=pid), "the save dialog to be shown", wait=10,
                        interval=0.1)
    equal(d.call("echo", {"while": "dialog"}), {"ok": {"while": "dialog"}}, "commands still answered")
    press_chord("Return", window=dialog[0])
    saved = d.wait_for("return window.saved")
    equal(saved, {"path": target}, "the picked path")

    equal(d.call("plugin:fs|write_file", headers=headers, data=b'{"a":1}'), {"ok": None}, "write to the picked path")
    equal(open(target, "rb").read(), b'{"a":1}', "file content")
    equal(d.call("plugin:fs|write_file", headers=headers, data="ü".encode()), {"ok": None}, "replace")
    equal(open(target, "rb").read(), "ü".encode(), "replaced content")


def fetch(d, path):
    return d.script_async("""
        const done = arguments[arguments.length - 1];
        fetch(arguments[0]).then(async (r) => done({status: r.status, type: r.headers.get('content-type'),
                                                   text: await r.text()}), (e) => done({err: String(e)}));""", path)


def case_manifest_pages(run):
    d = run.start()
    d.switch_to_title(SPLASH_TITLE)
    equal(d.cmd("GET", "/url"), "tiklon://localhost/splashscreen.html", "the splash page")
    card = d.wait_for("const logo = document.querySelector('.card .logo');"
                      "return logo && logo.complete && logo.naturalWidth && "
                      "[document.querySelector('.title').textContent, logo.naturalWidth]")
    equal(card, ["Tiklon", 192], "the splash page and its emblem from the embedded table")
    rect = d.shown_rect()
    equal([rect["width"], rect["height"]], [540, 360], "splash size")
    # The dark title text once the page has faded in.
    wait_until(lambda: darkest(rect["x"], rect["y"], rect["width"], rect["height"]) <= 0.3,
               "the splash page on screen", wait=10, interval=0.2)

    d.switch_to_title(MAIN_PAGE_TITLE)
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


CASES = {
    "navigation": case_navigation,
    "drops": case_drops,
    "web_storage": case_web_storage,
    "program_web_storage": case_program_web_storage,
    "dialog_and_write": case_dialog_and_write,
    "manifest_pages": case_manifest_pages,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
