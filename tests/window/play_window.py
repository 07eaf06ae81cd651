#!/usr/bin/env python3
"""play_window: the game played through in a real window, as a player meets it.

  play_window.py --program GAME --scripts DIR --work DIR

Every DIR/*.txt step script (the program's --script format) runs in turn, without
--headless, on one data folder, so each start sees what the earlier ones saved. The window is
a real SDL window on an X server (its GL context through EGL on X); when there is no X
server of our own yet, the whole run goes under xvfb-run. A script may come with a
NAME.mouse file of real mouse and key input sent through the X server with xdotool, so the
mouse-as-finger path is the one taken:

  after TEXT          wait until the program logs a line containing TEXT (then 1.5 s more,
                      for the screen to settle)
  click X Y           left button down and up at design point (X, Y) (320 x 480, top left)
  drag X1 Y1 X2 Y2    left button down at the first point, moved in steps, up at the second
  key NAME            an X key (Escape, ...)

A NAME.saved file holds checks of the saved database after the script, one a line:
"QUERY = VALUE" (the query's first column, as text).

Fails on a script step that failed, a saved value that differs, a program that did not end by itself, a missing sprite
frame or an error the program logged. Exits 77 (skipped) without Xvfb, or without xdotool
when a script needs it.
"""

import argparse
import glob
import os
import re
import sqlite3
import shutil
import subprocess
import sys
import threading
import time

SKIP = 77
DESIGN_W, DESIGN_H = 320.0, 480.0
BAD = re.compile(r"no sprite frame|[Ee]rror|ERROR|cannot|Assert failed|ScriptRunner:")
# Lines that name errors of the machine around us, not of the game.
HARMLESS = re.compile(r"^ALSA lib|^AL lib|^_XSERVTrans|^XIO:|errorCode = 0$")
RUN_TIMEOUT = 300


def xdotool(*args):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                            text=True)
    if result.returncode != 0:
        raise RuntimeError("xdotool %s: %s" % (" ".join(str(a) for a in args),
                                               result.stderr.strip()))
    return result.stdout


class Window:
    """The program's X window, found by its title; maps design points to screen pixels. It
    is looked up again for every action: SDL may replace the window while it sets up GL."""

    def __init__(self, timeout=60):
        self.timeout = timeout
        self.locate()

    def locate(self):
        deadline = time.time() + self.timeout
        while True:
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Parvolux$"],
                                 capture_output=True, text=True).stdout.split()
            if ids:
                try:
                    geometry = xdotool("getwindowgeometry", "--shell", ids[-1])
                    values = dict(line.split("=", 1) for line in geometry.split())
                    self.left, self.top = int(values["X"]), int(values["Y"])
                    self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])
                    return
                except RuntimeError:
                    pass  # gone between the search and the question; look again  # gone between the search and the question; look again
            if time.time() > deadline:
                raise RuntimeError("no window titled Parvolux appeared")
            time.sleep(0.2)

    def move(self, x, y):
        xdotool("mousemove", self.left + int(round(float(x) * self.width / DESIGN_W)),
                self.top + int(round(float(y) * self.height / DESIGN_H)))

    def click(self, x, y):
        self.locate()
        self.move(x, y)
        time.sleep(0.05)
        xdotool("mousedown", 1)
        time.sleep(0.1)
        xdotool("mouseup", 1)

    def drag(self, x1, y1, x2, y2, steps=12):
        self.locate()
        self.move(x1, y1)
        time.sleep(0.05)
        xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            time.sleep(0.03)
            self.move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)
        time.sleep(0.05)
        xdotool("mouseup", 1)

    def key(self, name):
        # No window manager: the key goes to the window under the pointer, so put it there.
        self.locate()
        self.move(DESIGN_W / 2, DESIGN_H / 2)
        xdotool("key", name)


def run_on_own_x_server(name, script, needs_xdotool, screen="1280x1024"):
    """None when this process already runs on an X server of its own. Otherwise runs the
    script again, with the same arguments, under a new Xvfb (so no desktop's windows, focus or
    pointer get in the way) and gives its exit status; SKIP without Xvfb, or without xdotool
    when it is needed."""
    if os.environ.get("PARVOLUX_WINDOW_TEST_DISPLAY") == os.environ.get("DISPLAY", "-"):
        return None
    if not shutil.which("xvfb-run") or not shutil.which("Xvfb"):
        print("%s: skipped, Xvfb is not installed" % name)
        return SKIP
    if needs_xdotool and not shutil.which("xdotool"):
        print("%s: skipped, xdotool is not installed" % name)
        return SKIP
    inner = ("export PARVOLUX_WINDOW_TEST_DISPLAY=\"$DISPLAY\"; exec \"$@\"")
    return subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24 -nolisten tcp" % screen,
                           "sh", "-c", inner, "sh", sys.executable,
                           os.path.abspath(script)] + sys.argv[1:]).returncode


def fresh_work(program, work):
    """The program's absolute path, and an emptied work folder with an empty data folder."""
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    os.makedirs(data)
    return os.path.abspath(program), work, data


def problem_lines(log):
    """The lines of a run's log that tell of the game's own errors."""
    return [line.rstrip() for line in log.splitlines()
            if BAD.search(line) and not HARMLESS.search(line)]


def read_mouse(path):
    steps = []
    with open(path) as handle:
        for number, line in enumerate(handle, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            verb, _, rest = line.partition(" ")
            if verb == "after":
                steps.append((verb, rest))
            elif verb == "click" and len(rest.split()) == 2:
                steps.append((verb, [float(v) for v in rest.split()]))
            elif verb == "drag" and len(rest.split()) == 4:
                steps.append((verb, [float(v) for v in rest.split()]))
            elif verb == "key" and rest:
                steps.append((verb, rest))
            else:
                raise SystemExit("%s:%d: cannot read %r" % (path, number, line))
    return steps


def check_saved(path, data):
    """The failures of the QUERY = VALUE checks in `path` against the saved database."""
    failures = []
    database = os.path.join(data, "Documents", "users.db")
    connection = sqlite3.connect("file:%s?mode=ro" % database, uri=True)
    try:
        with open(path) as handle:
            for line in handle:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                query, _, expected = line.rpartition(" = ")
                row = connection.execute(query).fetchone()
                value = "" if row is None or row[0] is None else str(row[0])
                if value != expected.strip():
                    failures.append("%s gives %r, not %r" % (query, value, expected.strip()))
    finally:
        connection.close()
    return failures


def run_script(program, script, data, work, mouse_steps):
    """Runs one start of the program; returns (exit code, log text, mouse failure or None)."""
    name = os.path.splitext(os.path.basename(script))[0]
    command = [program, "--verbose", "--data-dir", data, "--script", os.path.abspath(script)]
    process = subprocess.Popen(command, cwd=work, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = []
    seen = threading.Condition()

    def reader():
        for line in process.stdout:
            with seen:
                lines.append(line)
                seen.notify_all()
        with seen:
            seen.notify_all()

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    mouse_failure = None
    try:
        # Every start must show a real window (an X window with our title), mouse or not. It
        # is looked up once the first screen reported itself: SDL may make the window again
        # while it sets up GL on it.
        window = None
        if shutil.which("xdotool"):
            with seen:
                seen.wait_for(lambda: any("LogEvent [" in line for line in lines) or
                              process.poll() is not None, timeout=60)
            window = Window()
        if mouse_steps:
            mark = 0  # each "after" looks only at lines logged since the previous one

            def find(text):
                for index in range(mark, len(lines)):
                    if text in lines[index] and not lines[index].startswith("ScriptRunner"):
                        return index
                return None

            for verb, value in mouse_steps:
                if verb == "after":
                    with seen:
                        seen.wait_for(lambda: find(value) is not None or
                                      process.poll() is not None, timeout=60)
                        index = find(value)
                    if index is None:
                        mouse_failure = "%s: no log line with %r before the mouse went on" % (
                            name, value)
                        break
                    mark = index + 1
                    time.sleep(1.5)
                elif verb == "click":
                    window.click(*value)
                elif verb == "drag":
                    window.drag(*value)
                elif verb == "key":
                    window.key(value)
        code = process.wait(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
        mouse_failure = mouse_failure or "%s: the program did not end within %d s" % (
            name, RUN_TIMEOUT)
    except RuntimeError as error:
        process.kill()
        code = process.wait()
        mouse_failure = "%s: %s" % (name, error)
    thread.join(timeout=10)
    log = "".join(lines)
    with open(os.path.join(work, name + ".log"), "w") as handle:
        handle.write(log)
    return code, log, mouse_failure


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    scripts = sorted(glob.glob(os.path.join(args.scripts, "*.txt")))
    needs_mouse = any(os.path.exists(os.path.splitext(s)[0] + ".mouse") for s in scripts)
    status = run_on_own_x_server("play_window", __file__, needs_mouse)
    if status is not None:
        return status

    program, work, data = fresh_work(args.program, args.work)
    failures = []
    for script in scripts:
        name = os.path.splitext(os.path.basename(script))[0]
        mouse_file = os.path.splitext(script)[0] + ".mouse"
        mouse = read_mouse(mouse_file) if os.path.exists(mouse_file) else []
        started = time.time()
        code, log, mouse_failure = run_script(program, script, data, work, mouse)
        print("play_window: %s ended with %d after %.1f s" % (name, code, time.time() - started))
        if mouse_failure:
            failures.append(mouse_failure)
        if code != 0:
            failures.append("%s: the program ended with %d; see %s.log" % (name, code, name))
        bad = problem_lines(log)
        if bad:
            failures.append("%s logged:\n  %s" % (name, "\n  ".join(bad[:20])))
        saved = os.path.splitext(script)[0] + ".saved"
        if os.path.exists(saved) and not failures:
            failures += ["%s: %s" % (name, f) for f in check_saved(saved, data)]
        if failures:
            break
    for failure in failures:
        print("play_window: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
