"""A private HOME and XDG folders for one run, what was started in them, and where its screenshots go.

    box = Sandbox()
    box.env                   # the environment every program of the run gets
    d = box.driver()          # a WebKitWebDriver on that environment (closed at cleanup)
    proc = box.spawn(binary)  # a program without a driver (ended at cleanup)
    box.stoppers.append(server.stop)   # print servers and the like, stopped after the programs
    box.shot_path("name.png") # TIKLON_SHOTS=<folder> keeps screenshots there; else they go with the run
    box.cleanup(keep=not ok)  # a failed run keeps its folder and shows its logs
"""

import os
import shutil
import subprocess
import tempfile
import time

from .processes import end_process
from .webdriver import Driver

FOLDERS = (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"),
           ("XDG_RUNTIME_DIR", "run"))


def private_env(root, shader_cache=False):
    """This process's environment with HOME and the XDG folders under `root` (made where missing). Without
    `shader_cache` the web processes write none: they would do so for a moment after the program ended."""
    env = dict(os.environ)
    for var, sub in FOLDERS:
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[var] = path
    env.pop("WEBKIT_INSPECTOR_SERVER", None)
    if not shader_cache:
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
    return env


class Sandbox:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tiklon-e2e-")
        self.env = private_env(self.root)
        self.drivers = []
        self.processes = []
        self.stoppers = []

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def driver(self):
        d = Driver(self.env, self.path("webdriver.log"))
        self.drivers.append(d)
        return d

    def spawn(self, binary, *args, stdout=subprocess.DEVNULL):
        """Starts a program on the sandbox without a driver; its errors go to program.log."""
        with open(self.path("program.log"), "ab") as log:
            proc = subprocess.Popen([binary, *args], env=self.env, stdout=stdout, stderr=log, text=True)
        self.processes.append(proc)
        return proc

    def shot_path(self, name):
        """Where the screenshot `name` goes: the folder TIKLON_SHOTS names, which keeps it, or the run's own."""
        folder = os.environ.get("TIKLON_SHOTS") or self.path("shots")
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, name)

    def install_browser(self):
        """A stand-in default browser for web addresses in the sandbox's desktop folders: it writes its
        one argument to the file whose path this answers."""
        report = self.path("browser-report")
        script = self.path("browser.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{report}.part' && mv '{report}.part' '{report}'\n")
        os.chmod(script, 0o700)
        apps = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "stand-in-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Stand-in Browser\n"
                    f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n"
                    "x-scheme-handler/https=stand-in-browser.desktop\n")
        return report

    def cleanup(self, keep):
        for p in self.processes:
            end_process(p, 20)
        for d in self.drivers:
            d.close()
        for stop in self.stoppers:
            stop()
        if keep:
            print(f"files kept in {self.root}")
            for log, tail in (("program.log", 3000), ("webdriver.log", 4000)):
                if os.path.exists(self.path(log)):
                    print(open(self.path(log), errors="replace").read()[-tail:])
            return
        # The web processes may write their caches for a moment after the program ended.
        for _ in range(25):
            shutil.rmtree(self.root, ignore_errors=True)
            if not os.path.exists(self.root):
                break
            time.sleep(0.2)
