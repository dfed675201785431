"""A small WebDriver client (standard library only) for WebKitWebDriver driving our programs."""

import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

from .processes import children, end_process, running


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(Exception):
    pass


class Driver:
    """One WebKitWebDriver process and at most one session; the program runs while the session does."""

    def __init__(self, env, log_path):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.log = open(log_path, "ab")
        self.proc = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.session = None
        deadline = time.monotonic() + 10
        while True:
            try:
                self._request("GET", "/status")
                return
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise WebDriverError("WebKitWebDriver did not come up")
                time.sleep(0.05)

    def _request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(f"{method} {path}: {e.code} {e.read().decode(errors='replace')}") from None

    def start(self, browser_name, binary, args=()):
        value = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": browser_name,
            "webkitgtk:browserOptions": {"binary": binary, "args": list(args)},
        }}}, timeout=60)
        self.session = value["sessionId"]
        return value

    def cmd(self, method, path, body=None, timeout=30):
        return self._request(method, f"/session/{self.session}{path}", body, timeout)

    def script(self, source, *args):
        return self.cmd("POST", "/execute/sync", {"script": source, "args": list(args)})

    def script_async(self, source, *args, timeout=30):
        """Runs `source` with `args` and a last argument, the function it calls with its answer."""
        return self.cmd("POST", "/execute/async", {"script": source, "args": list(args)}, timeout)

    def call(self, command, payload=None, headers=None, data=None, timeout=30, then="return value;"):
        """Calls a command through the page's bridge as the designer does: {"ok": value} or
        {"err": text, "type": "string"}. `data` (a bytes-like value) is sent as a raw body. `then`, a
        function body over the answer `value`, turns it in the page into what "ok" holds (so that what
        it reads, such as the order of an object's keys, is the page's own)."""
        return self.cmd("POST", "/execute/async", {
            "script": "const done = arguments[arguments.length - 1];"
                      "const b = window.__TIKLON_BRIDGE__;"
                      "if (!b) { done({noBridge: true}); return; }"
                      "const body = arguments[3] ? new Uint8Array(arguments[3]) : arguments[1];"
                      "b.post({cmd: arguments[0], payload: body, headers: arguments[2]})"
                      f".then((value) => done({{ok: ((value) => {{ {then} }})(value)}}),"
                      " (err) => done({err, type: typeof err}));",
            "args": [command, {} if payload is None else payload, headers or {},
                     None if data is None else list(data)],
        }, timeout)

    def handles(self):
        return self.cmd("GET", "/window/handles")

    def switch_to(self, handle):
        self.cmd("POST", "/window", {"handle": handle})

    def switch_to_title(self, title, wait=10):
        """Switches to the window whose page has this document title."""
        deadline = time.monotonic() + wait
        while True:
            for h in self.handles():
                try:
                    self.switch_to(h)
                    if self.cmd("GET", "/title") == title:
                        return h
                except WebDriverError as e:
                    # The window closed between the listing and the look (the splash at its hand-over).
                    if "no such window" not in str(e):
                        raise
            if time.monotonic() > deadline:
                raise WebDriverError(f"no window titled {title!r}")
            time.sleep(0.1)

    def shown_rect(self, wait=30):
        """{x, y, width, height} of the current window once it is shown. A window is held back until
        its page has drawn its first frame, and until then the driver gives it as 0 x 0 at 0, 0."""
        deadline = time.monotonic() + wait
        while not (rect := self.cmd("GET", "/window/rect"))["width"]:
            if time.monotonic() > deadline:
                raise WebDriverError(f"the window {self.cmd('GET', '/title')!r} was not shown")
            time.sleep(0.05)
        return rect

    def wait_for(self, source, wait=10, *args):
        """Evaluates `source` until it gives a true value; answers that value."""
        deadline = time.monotonic() + wait
        while True:
            value = self.script(source, *args)
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for: {source}")
            time.sleep(0.05)

    def wait_for_new_page(self, source, wait=10):
        """As wait_for, across a navigation the page has started: a look that lands while the old page
        unloads fails with the driver's "no such frame" and tells nothing yet."""
        deadline = time.monotonic() + wait
        while True:
            try:
                return self.wait_for(source, max(deadline - time.monotonic(), 0))
            except WebDriverError as e:
                if "no such frame" not in str(e) or time.monotonic() > deadline:
                    raise
            time.sleep(0.05)

    def program_pids(self):
        """The processes the driver started: the program under test."""
        return children(self.proc.pid)

    def close(self):
        programs = self.program_pids()
        if self.session:
            try:
                self._request("DELETE", f"/session/{self.session}", timeout=20)
            except Exception:  # the program may already be gone
                pass
            self.session = None
        end_process(self.proc)
        # The next test shares the display: wait until this program's windows are gone.
        deadline = time.monotonic() + 10
        for pid in programs:
            while running(pid):
                if time.monotonic() > deadline:
                    os.kill(pid, 9)
                    break
                time.sleep(0.05)
        self.log.close()

