"""Running a reader's program: its status, output, wall and CPU time, and
the one line that says why it failed."""
import os
import re
import shutil
import signal
import subprocess
import threading
import time
from pathlib import Path

# Chromium draws in software and X_ITE fetches its components on the first
# scene; a reader that takes longer than this has hung.
DEFAULT_TIMEOUT = 300.0


class ReaderFailure(Exception):
    """A reader that could not draw the scene; its message is one line."""


class Run:
    def __init__(self, status, out, err, wall, cpu):
        self.status, self.out, self.err, self.wall, self.cpu = status, out, err, wall, cpu


def run_program(args, cwd, env=None, timeout=DEFAULT_TIMEOUT, stdout_file=None, stdin_file=None):
    """Runs args in cwd in a session of its own and returns its status, its
    output, its wall time and the CPU time of the program and of the
    children it waited for (from wait4, so that programs that run side by
    side each get their own figure)."""
    cwd = Path(cwd)
    out_path = stdout_file or cwd / ".stdout"
    err_path = cwd / ".stderr"
    start = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err, \
            open(stdin_file or os.devnull, "rb") as stdin:
        try:
            process = subprocess.Popen(args, cwd=cwd, env=env, stdin=stdin,
                                       stdout=out, stderr=err, start_new_session=True)
        except OSError as error:
            raise ReaderFailure(f"cannot run {args[0]}: {error.strerror}") from None
    ended = threading.Event()

    def end():
        ended.set()
        end_process_group(process.pid, at_once=True)

    timer = threading.Timer(timeout, end)
    timer.start()
    try:
        _, status, usage = os.wait4(process.pid, 0)
    finally:
        timer.cancel()
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    text_out = b"" if stdout_file else out_path.read_bytes()
    run = Run(process.returncode, text_out, err_path.read_bytes(), wall,
              usage.ru_utime + usage.ru_stime)
    if ended.is_set():
        raise ReaderFailure(f"{Path(args[0]).name} took longer than {timeout:g} s and was ended")
    return run


def end_process_group(pid, at_once=False):
    """Signals the process group that a program of ours leads: SIGTERM lets
    a browser take its helpers down with it, SIGKILL ends what is left."""
    try:
        os.killpg(pid, signal.SIGKILL if at_once else signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        pass


def last_words(run, program):
    """The line of a failed run that says why: the exception a traceback
    ends with, its first error line, or the last line it wrote."""
    text = (run.err + b"\n" + run.out).decode("utf-8", "replace")
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    # POV-Ray, Tachyon and Blender rewrite their progress in one line with
    # carriage returns; the last piece of such a line is what it said last.
    lines = [l.split("\r")[-1].strip() for l in lines]
    # A Python traceback (Blender's scripts) says why in its last line.
    raised = [l for l in lines if re.match(r"[A-Za-z.]*(Error|Exception): ", l)]
    errors = [l for l in lines if re.search(r"\b(error|fatal|cannot|failed)\b", l, re.I)]
    if raised:
        said = raised[-1]
    elif errors:
        said = errors[0]
    else:
        said = lines[-1] if lines else "no message"
    how = f"ended with status {run.status}" if run.status >= 0 else \
        f"was ended by signal {-run.status}"
    return f"{program} {how}: {said}"


def check_run(run, program):
    if run.status != 0:
        raise ReaderFailure(last_words(run, program))


def find_program(name):
    return shutil.which(name) or ""
