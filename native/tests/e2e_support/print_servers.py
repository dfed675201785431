"""Print servers for the program's end-to-end cases: a private cupsd with queues of the case's own,
a printer on a loopback socket that keeps what each job sent, and a server that takes connections
and never answers."""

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
        # Filters and backends run as lp and must reach the spool, through the case's own folder too.
        os.chmod(root, os.stat(root).st_mode | 0o111)
        os.chmod(self.dir, 0o755)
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

    def add_raw_queue(self, name, uri="file:///dev/null"):
        if self.lp("lpadmin", "-p", name, "-E", "-v", uri, "-m", "raw") is None:
            raise RuntimeError(f"cannot add the queue {name}")

    def add_png_page_queue(self, name, uri):
        """A page printer at 203 dpi whose one filter is "-": the server hands it PNG pages unchanged."""
        ppd = os.path.join(self.dir, "png-page.ppd")
        with open(ppd, "w") as f:
            f.write(PNG_PAGE_PPD)
        if self.lp("lpadmin", "-p", name, "-E", "-v", uri, "-P", ppd) is None:
            raise RuntimeError(f"cannot add the queue {name}")

    def remove_queue(self, name):
        if self.lp("lpadmin", "-x", name) is None:
            raise RuntimeError(f"cannot remove the queue {name}")

    def completed_jobs(self, queue):
        out = self.lp("lpstat", "-W", "completed", "-o", queue) or ""
        return len(out.splitlines())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


PNG_PAGE_PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PNGPAGE.PPD"
*Manufacturer: "Tests"
*Product: "(PNG Page Printer)"
*ModelName: "PNG Page Printer"
*ShortNickName: "PNG Page Printer"
*NickName: "PNG Page Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "image/png 0 -"
*OpenUI *Resolution: PickOne
*DefaultResolution: 203dpi
*Resolution 203dpi: ""
*CloseUI: *Resolution
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter: ""
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
"""


class LoopbackListener:
    """Takes connections on 127.0.0.1 on a thread of its own and hands each to `take`."""

    def __init__(self, backlog):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(backlog)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.take(conn)


class LoopbackPrinter(LoopbackListener):
    """A printer on 127.0.0.1 (device socket://127.0.0.1:PORT): each connection is one job, and what
    it sent is kept as one document."""

    def __init__(self):
        self.documents = []
        self.changed = threading.Condition()
        super().__init__(16)
        self.uri = f"socket://127.0.0.1:{self.port}"

    def take(self, conn):
        with conn:
            chunks = []
            while chunk := conn.recv(65536):
                chunks.append(chunk)
        with self.changed:
            self.documents.append(b"".join(chunks))
            self.changed.notify_all()

    def wait_for_documents(self, count, wait=30):
        with self.changed:
            self.changed.wait_for(lambda: len(self.documents) >= count, wait)
            return list(self.documents)

    def stop(self):
        self.listener.close()


class SilentServer(LoopbackListener):
    """Takes every connection on 127.0.0.1 and never answers, as a hung print server does."""

    def __init__(self):
        self.held = []
        super().__init__(64)

    def take(self, conn):
        self.held.append(conn)

    def env(self):
        return {"CUPS_SERVER": f"127.0.0.1:{self.port}"}

    def stop(self):
        self.listener.close()
        for conn in self.held:
            conn.close()
