"""A display of a benchmark's own: Xvfb on the first free number from a spread-out start, so that
parallel runs (and other people's displays) are not met."""

import contextlib
import os
import subprocess


def start_xvfb():
    """Starts Xvfb with one 1280 x 1024 screen of 24 bits; answers (the server's process, ":N"). It never
    resets: a server that resets when its last client goes refuses the clients that come meanwhile."""
    for number in range(200 + os.getpid() % 300, 1000):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                   "-noreset", "-displayfd", str(write)], pass_fds=(write,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            answer += chunk
        os.close(read)
        if answer.strip():
            return server, f":{answer.decode().strip()}"
        server.wait()
    raise OSError("no free display number")


def _load_average():
    with open("/proc/loadavg") as f:
        return f.read().strip()


@contextlib.contextmanager
def bench_display(note=""):
    """A bench's run on a display of its own: Xvfb started and DISPLAY set to it, so that the program,
    the driver and xdotool all meet there; the load average printed at the start (`note` after it) and,
    when the run ends without an error, at the end; the server stopped either way. Gives ":N"."""
    server, display = start_xvfb()
    os.environ["DISPLAY"] = display
    try:
        print(f"load average at start: {_load_average()}{note}", flush=True)
        yield display
        print(f"load average at end: {_load_average()}", flush=True)
    finally:
        server.terminate()
        server.wait()
