"""Processes the harness started, as /proc shows them: their children, their web processes' memory,
whether they still run, and their orderly end."""

import os
import subprocess


def children(pid):
    """The processes `pid` started (the program under a driver, the web processes under the program)."""
    pids = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                pids += [int(p) for p in f.read().split()]
    except OSError:
        pass
    return pids


def descendants(pid):
    """Every process under `pid`: its children, theirs, and so on."""
    found, pending = [], [pid]
    while pending:
        for child in children(pending.pop()):
            found.append(child)
            pending.append(child)
    return found


def web_memory_mb(program_pid):
    """(resident now, peak resident) of the program's largest web process, in MB."""
    best = (0, 0)
    for pid in children(program_pid):
        try:
            with open(f"/proc/{pid}/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
            now, peak = (int(fields[k].split()[0]) // 1024 for k in ("VmRSS", "VmHWM"))
            best = max(best, (now, peak), key=lambda p: p[1])
        except (OSError, KeyError, ValueError):
            pass
    return best


def running(pid):
    """Whether `pid` still runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[-1].split()[0] != "Z"
    except OSError:
        return False


def end_process(proc, wait=10):
    """Asks a process of ours to end (SIGTERM) and waits `wait` seconds for it; then kills it."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(wait)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
