"""What a case asserts and waits for: a broken expectation is a Failure whose text says what was wrong."""

import time

from .processes import running


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def equal(actual, expected, what):
    check(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(condition, what, wait=60, interval=0.05):
    """Calls `condition` until it answers a true value, and answers that; fails after `wait` seconds."""
    deadline = time.monotonic() + wait
    while True:
        value = condition()
        if value:
            return value
        check(time.monotonic() < deadline, f"timed out waiting for {what}")
        time.sleep(interval)


def wait_gone(pid, wait=15):
    """Waits until the process has ended (a zombie counts as ended)."""
    deadline = time.monotonic() + wait
    while running(pid):
        if time.monotonic() > deadline:
            raise Failure(f"process {pid} did not end")
        time.sleep(0.05)
