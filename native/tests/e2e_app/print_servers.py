"""Print servers for the program's end-to-end cases: a private cupsd with queues of the case's own,
and a server that takes connections and never answers."""

import os
import shutil
import socket
import subprocess
import threading
import time


class PrivateCups:
    """cupsd from a temporary folder, on a domain socket there; nothing of the machine's CUPS is used."""

    def __init__(self, root):
        self.dir = os.path.join(root, "cups")
        for sub in ("etc", "spool/tmp", "cache", "state", "log", "client", "home"):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        os.chmod(self.dir, 0o755)  # filters run as lp and must reach the spool
        for name in ("raw.convs", "raw.types"):
            shutil.copy(os.path.join("/etc/cups", name), os.path.join(self.dir, "etc", name))
        d = self.dir
        with open(os.path.join(d, "etc", "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {d}/etc\nRequestRoot {d}/spool\nTempDir {d}/spool/tmp\nCacheDir {d}/cache\n"
                    f"StateDir {d}/state\nAccessLog {d}/log/access_log\nErrorLog {d}/log/error_log\n"
                    f"PageLog {d}/log/page_log\nSystemGroup root\nFileDevice Yes\n")
        with open(os.path.join(d, "etc", "cupsd.conf"), "w") as f:
            f.write(f"Listen {self.socket}\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                    "IdleExitTimeout 0\n<Location />\n  Order allow,deny\n  Allow @LOCAL\n</Location>\n"
                    "<Policy default>\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n"
                    "  </Limit>\n</Policy>\n")
        self.proc = subprocess.Popen(["cupsd", "-f", "-c", f"{d}/etc/cupsd.conf", "-s", f"{d}/etc/cups-files.conf"],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.socket) or self.lp("lpstat", "-r") is None:
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"cupsd did not start; see {d}/log/error_log")
            time.sleep(0.05)

    @property
    def socket(self):
        return os.path.join(self.dir, "cups.sock")

    def env(self):
        """What the program needs to talk to this server and keep its lpoptions here."""
        return {"CUPS_SERVER": self.socket, "CUPS_SERVERROOT": os.path.join(self.dir, "client")}

    def lp(self, *command):
        out = subprocess.run(command, env={**os.environ, "CUPS_SERVER": self.socket}, capture_output=True,
                             text=True, timeout=30)
        return out.stdout if out.returncode == 0 else None

    def add_raw_queue(self, name):
        if self.lp("lpadmin", "-p", name, "-E", "-v", "file:///dev/null", "-m", "raw") is None:
            raise RuntimeError(f"cannot add the queue {name}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class SilentServer:
    """Takes every connection on 127.0.0.1 and never answers, as a hung print server does."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.held = []
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(conn)

    def env(self):
        return {"CUPS_SERVER": f"127.0.0.1:{self.port}"}

    def stop(self):
        self.listener.close()
        for conn in self.held:
            conn.close()
