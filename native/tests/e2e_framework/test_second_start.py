"""End-to-end cases of a second start on real windows (run under Xvfb): the first instance hears it,
with the working folder and the arguments that fit the message, and goes on; the second makes no window
and exits 0. On the test host, and on the real program.

    test_second_start.py --host PATH CASE
    test_second_start.py --program PATH CASE
"""

import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support.checks import check, equal  # noqa: E402
from e2e_support.program import HOST_MAIN, SPLASH_TITLE  # noqa: E402
from e2e_support.runner import main  # noqa: E402
from e2e_support.xwindows import windows_named  # noqa: E402


def second_start(run, ready_title, args=("--open", "a|b")):
    """Starts a first instance, waits for its window `ready_title`, starts a second with `args`; answers
    what the first printed and the second's working folder."""
    first = run.spawn(stdout=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 20
        while not windows_named(ready_title, pid=first.pid):
            check(first.poll() is None, "the first instance ended")
            check(time.monotonic() < deadline, "the first instance showed no window")
            time.sleep(0.1)
        workdir = run.box.path("home")
        second = subprocess.run([run.binary, *args], env=run.box.env, cwd=workdir, capture_output=True,
                                text=True, timeout=20)
        equal(second.returncode, 0, "second start exit code")
        check("setup" not in second.stdout, "the second start never got as far as its windows")
        time.sleep(0.3)
        equal(len(windows_named(ready_title)), 1, "the second start made no window")
        check(first.poll() is None, "the first instance goes on")
        os.kill(first.pid, signal.SIGTERM)
        out, _ = first.communicate(timeout=20)
        equal(first.returncode, 0, "first instance exit code after SIGTERM")
        return out, workdir
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()


def heard(out):
    """The one second start the first instance printed."""
    lines = [l for l in out.splitlines() if l.startswith("second start: ")]
    equal(len(lines), 1, f"the first instance heard the second start once ({out!r})")
    return json.loads(lines[0][len("second start: "):])


def case_host_second_start(run):
    out, workdir = second_start(run, HOST_MAIN)
    equal(heard(out), {"cwd": workdir, "args": [run.binary, "--open", "a", "b"]}, "working directory and arguments")


def case_host_second_start_oversize(run):
    """Arguments beyond the message bound: still one instance, shown; what fits is handed over."""
    out, workdir = second_start(run, HOST_MAIN, ("--open", "x" * 70000))
    equal(heard(out), {"cwd": workdir, "args": [run.binary, "--open"]}, "the arguments that fit")


CASES = {
    "second_start": case_host_second_start,
    "second_start_oversize": case_host_second_start_oversize,
    "program_second_start": lambda run: second_start(run, SPLASH_TITLE),
}

if __name__ == "__main__":
    sys.exit(main(CASES))
