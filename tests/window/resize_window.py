#!/usr/bin/env python3
"""resize_window: the game in a real window that a window manager resizes at will.

  resize_window.py --program GAME --grab WINDOW_GRAB --work DIR

Tiling window managers and a forced maximise give the window sizes other than the fixed one
it asks for. Here the test is the window manager: on an X server of its own (Xvfb, no window
manager) it sets the window's size directly (xdotool windowsize), wider, narrower, bigger,
smaller and back, and reads what the window shows from the X server (WINDOW_GRAB). At every
size the picture must be the whole frame scaled to fit, keeping its shape, centred between
black bars, looking as it does at its own size (a scrolled list clipped to its box included),
and a real mouse (xdotool) must work where the picture shows its buttons, not where they were:
a click where Play used to be does nothing, dialogs opened before a resize answer after it, a
block dragged after a resize moves, and the exit question's Yes ends the program.

Exits 77 (skipped) without Xvfb or xdotool.
"""

import argparse
import math
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play_window  # noqa: E402

FRAME_W, FRAME_H = 640, 960  # the phone's frame, in pixels
DESIGN_SCALE = 2.0           # frame pixels per design point
# A failure, not a pace: how long the program may take to show what it must.
DEADLINE = 90


class Failure(Exception):
    pass


def read_ppm(path):
    with open(path, "rb") as handle:
        data = handle.read()
    magic, size, depth, pixels = data.split(b"\n", 3)
    if magic != b"P6" or depth != b"255":
        raise Failure("%s is no 8-bit PPM" % path)
    width, height = (int(v) for v in size.split())
    return width, height, pixels


class Placement:
    """Where the frame must show in a window of this size: scaled to fit, centred, its
    corner on whole pixels (the bar below or to the left may be a pixel thinner)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.scale = min(width / FRAME_W, height / FRAME_H)
        self.shown_w, self.shown_h = FRAME_W * self.scale, FRAME_H * self.scale
        self.left = math.floor((width - self.shown_w) / 2)
        bottom = math.floor((height - self.shown_h) / 2)
        self.top = height - (bottom + self.shown_h)

    def point(self, x, y):
        """A design point (origin top left) as window pixels."""
        return (self.left + x * DESIGN_SCALE * self.scale,
                self.top + y * DESIGN_SCALE * self.scale)

    def inside(self, x, y, margin):
        return (self.left + margin <= x < self.left + self.shown_w - margin and
                self.top + margin <= y < self.top + self.shown_h - margin)


class Game:
    """The program in its window, with every line it logs."""

    def __init__(self, program, data, work, grab):
        self.grab_tool = grab
        self.work = work
        self.process = subprocess.Popen([program, "--verbose", "--data-dir", data], cwd=work,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, errors="replace")
        self.lines = []
        self.seen = threading.Condition()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.window = None
        self.size = (FRAME_W, FRAME_H)

    def read(self):
        for line in self.process.stdout:
            with self.seen:
                self.lines.append(line)
                self.seen.notify_all()
        with self.seen:
            self.seen.notify_all()

    def mark(self):
        with self.seen:
            return len(self.lines)

    def find(self, text, since):
        for index in range(since, len(self.lines)):
            if text in self.lines[index] and not self.lines[index].startswith("ScriptRunner"):
                return index
        return None

    def wait_for(self, text, since):
        """Waits until a line holding TEXT is logged at or after line `since`."""
        with self.seen:
            self.seen.wait_for(lambda: self.find(text, since) is not None or
                               self.process.poll() is not None, timeout=DEADLINE)
            index = self.find(text, since)
        if index is None:
            raise Failure("no log line with %r" % text)
        return index

    def logged_since(self, text, since):
        with self.seen:
            return self.find(text, since) is not None

    def locate(self):
        deadline = time.time() + DEADLINE
        while time.time() < deadline:
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Parvolux$"],
                                 capture_output=True, text=True).stdout.split()
            if ids:
                self.window = ids[-1]
                # At the screen's corner, so the whole window is on the screen to be read.
                play_window.xdotool("windowmove", self.window, 0, 0)
                return
            time.sleep(0.2)
        raise Failure("no window titled Parvolux appeared")

    def grab(self):
        path = os.path.join(self.work, "window.ppm")
        subprocess.run([self.grab_tool, self.window, path], check=True)
        return read_ppm(path)

    def resize(self, width, height):
        """Gives the window another size, as a window manager would, and waits until the
        program has placed its frame in it and drawn it there."""
        play_window.xdotool("windowsize", self.window, width, height)
        self.size = (width, height)
        return self.wait_for_placement()

    def wait_for_placement(self):
        place = Placement(*self.size)
        deadline = time.time() + DEADLINE
        problem = None
        while time.time() < deadline:
            width, height, pixels = self.grab()
            problem = placement_problem(place, width, height, pixels)
            if problem is None:
                return place
            time.sleep(0.1)
        raise Failure("at %dx%d: %s" % (self.size + (problem,)))

    def settle(self, x, y, half=6):
        """Waits until the picture around design point (x, y) stops changing (a screen or a
        dialog that slides or pops in): three grabs in a row alike there."""
        place = Placement(*self.size)
        cx, cy = place.point(x, y)
        side = max(2, int(half * DESIGN_SCALE * place.scale))
        previous, alike = None, 0
        deadline = time.time() + DEADLINE
        while time.time() < deadline:
            width, _, pixels = self.grab()
            region = b"".join(
                pixels[((int(cy) + dy) * width + int(cx) - side) * 3:
                       ((int(cy) + dy) * width + int(cx) + side) * 3]
                for dy in range(-side, side))
            alike = alike + 1 if region == previous else 0
            if alike >= 2:
                return
            previous = region
        raise Failure("the picture around (%g, %g) never came to rest" % (x, y))

    def move(self, x, y):
        play_window.xdotool("mousemove", int(round(x)), int(round(y)))

    def click_window(self, x, y):
        """A click at window pixels (the window sits at the screen's corner)."""
        self.move(x, y)
        play_window.xdotool("mousedown", 1)
        play_window.xdotool("mouseup", 1)

    def click(self, x, y):
        self.click_window(*Placement(*self.size).point(x, y))

    def drag(self, x1, y1, x2, y2, steps=8):
        place = Placement(*self.size)
        self.move(*place.point(x1, y1))
        play_window.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.move(*place.point(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps))
        play_window.xdotool("mouseup", 1)

    def key(self, name):
        # No window manager: the key goes to the window under the pointer.
        self.move(*Placement(*self.size).point(160, 240))
        play_window.xdotool("key", name)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        code = self.process.wait()
        self.reader.join(timeout=10)
        return code


def placement_problem(place, width, height, pixels):
    """What is wrong with where the picture lies, or None: black bars around it, the picture
    itself drawn there."""
    if (width, height) != (place.width, place.height):
        return "the window is %dx%d" % (width, height)
    lit_bars, bars, lit, inside = 0, 0, 0, 0
    for y in range(0, height, 3):
        row = y * width * 3
        for x in range(0, width, 3):
            value = max(pixels[row + x * 3:row + x * 3 + 3])
            if place.inside(x, y, 2):
                inside += 1
                lit += value > 24
            elif not place.inside(x, y, -2):
                bars += 1
                lit_bars += value > 8
    if lit_bars:
        return "%d of %d pixels beside the picture are not black" % (lit_bars, bars)
    # A dialog dims what lies behind it; a picture that is not drawn is black all over.
    if inside == 0 or lit < inside / 10:
        return "the picture at %d,%d of %gx%g is black" % (
            place.left, place.top, place.shown_w, place.shown_h)
    return None


def cell_means(width, pixels, left, top, cell_w, cell_h, columns, rows):
    """The mean colour of each cell of a grid laid over the picture."""
    means = []
    for row in range(rows):
        for column in range(columns):
            x0, y0 = left + column * cell_w, top + row * cell_h
            total, count = [0, 0, 0], 0
            for y in range(int(y0 + cell_h * 0.2), int(y0 + cell_h * 0.8), 2):
                for x in range(int(x0 + cell_w * 0.2), int(x0 + cell_w * 0.8), 2):
                    at = (y * width + x) * 3
                    for c in range(3):
                        total[c] += pixels[at + c]
                    count += 1
            means.append([t / max(count, 1) for t in total])
    return means


def looks_like(reference, game, what):
    """The window's picture is the reference (the frame at its own size) scaled: cell by cell
    of a coarse grid, the colours agree."""
    place = Placement(*game.size)
    width, _, pixels = game.grab()
    ref_width, _, ref_pixels = reference
    columns, rows = 16, 24
    expected = cell_means(ref_width, ref_pixels, 0, 0, FRAME_W / columns, FRAME_H / rows,
                          columns, rows)
    shown = cell_means(width, pixels, place.left, place.top, place.shown_w / columns,
                       place.shown_h / rows, columns, rows)
    differing = [i for i, (a, b) in enumerate(zip(expected, shown))
                 if max(abs(x - y) for x, y in zip(a, b)) > 24]
    if len(differing) > len(expected) // 20:
        raise Failure("%s at %dx%d differs from the frame at its own size in %d of %d cells "
                      "(first at column %d, row %d)" % (
                          what, game.size[0], game.size[1], len(differing), len(expected),
                          differing[0] % columns, differing[0] // columns))


def play(game):
    game.wait_for("MainMenu: takes input", 0)
    game.locate()

    # Wider than the frame and less tall: bars left and right. Play used to be at the
    # frame's middle, which is now on the left bar: a click there does nothing, and the
    # Settings button answers where it shows.
    game.resize(1200, 700)
    since = game.mark()
    game.click_window(FRAME_W / 2, FRAME_H / 2)
    game.click(160, 400)
    game.wait_for('[Setting Select Screen]:{"Enter"', since)
    if game.logged_since("Play_Button", since):
        raise Failure("a click where Play used to be, on the bar, pressed it")
    game.settle(160, 240)
    since = game.mark()
    game.key("Escape")
    game.wait_for('[Main Menu Screen]:{"Enter"', since)

    # Narrower: bars above and below. Through the menus to a puzzle list, a scroll view.
    game.resize(400, 900)
    for point, screen in (((160, 280), "Puzzle Mode Select Screen"),
                          ((160, 200), "Difficulty Level Select Screen"),
                          ((160, 133), "Pack Select Screen"),
                          ((160, 89), "Puzzle Select Screen")):
        game.settle(*point)
        since = game.mark()
        game.click(*point)
        game.wait_for('[%s]:{"Enter"' % screen, since)
    game.settle(160, 62)

    # The list at the frame's own size, and then at other sizes: the same picture scaled,
    # its rows clipped to the list's box wherever the box now lies.
    game.resize(FRAME_W, FRAME_H)
    game.settle(160, 62)
    reference = game.grab()
    for size in ((1000, 1000), (480, 720), (1200, 700)):
        game.resize(*size)
        game.settle(160, 62)
        looks_like(reference, game, "the puzzle list")

    # A puzzle, and its goal block dragged one cell to the left after another resize.
    game.resize(480, 720)
    game.settle(160, 62)
    since = game.mark()
    game.click(160, 62)
    game.wait_for('[Challenge Game Screen]:{"Enter"', since)
    game.resize(1000, 1000)
    game.settle(85, 247)
    game.drag(85, 247, 35, 247)
    # The pause dialog, open while the window changes again; its Main Menu answers.
    since = game.mark()
    game.key("Escape")
    game.wait_for("MENUDIALOG", since)
    game.resize(1200, 700)
    game.settle(160, 300)
    since = game.mark()
    game.click(160, 300)
    game.wait_for('"Moves":"1"', since)
    game.wait_for('[Main Menu Screen]:{"Enter"', since)

    # Back to the frame's own size, then the exit question, asked in one size and answered
    # in another: Yes ends the program by itself.
    game.resize(FRAME_W, FRAME_H)
    game.resize(400, 900)
    game.settle(160, 240)
    since = game.mark()
    game.key("Escape")
    game.wait_for("ALERTVIEW", since)
    game.resize(1000, 700)
    game.settle(80, 293)
    game.click(80, 293)
    try:
        return game.process.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        raise Failure("the exit question's Yes did not end the program")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    status = play_window.run_on_own_x_server("resize_window", __file__, True,
                                             screen="1600x1200")
    if status is not None:
        return status

    program, work, data = play_window.fresh_work(args.program, args.work)
    # A returning player: the privacy notice was answered in an earlier, headless run.
    seed = os.path.join(work, "seed.txt")
    with open(seed, "w") as handle:
        handle.write("wait 60\nexpect-log POLICYDIALOG\nwait 40\ntap 160 392\n"
                     "expect-log LogEvent [Main Menu Screen]\nwait 30\n")
    seeded = subprocess.run([program, "--headless", "--data-dir", data, "--script", seed],
                            cwd=work, capture_output=True, text=True)
    if seeded.returncode != 0:
        print("resize_window: the first, headless start failed:\n" + seeded.stdout +
              seeded.stderr)
        return 1

    game = Game(program, data, work, os.path.abspath(args.grab))
    failure = None
    try:
        code = play(game)
        if code != 0:
            failure = "the program ended with %d" % code
    except (Failure, RuntimeError, subprocess.CalledProcessError) as error:
        failure = str(error)
    game.end()
    log = "".join(game.lines)
    with open(os.path.join(work, "resize.log"), "w") as handle:
        handle.write(log)
    bad = play_window.problem_lines(log)
    if failure is None and bad:
        failure = "the program logged:\n  " + "\n  ".join(bad[:20])
    if failure is not None:
        print("resize_window: %s; see %s" % (failure, os.path.join(work, "resize.log")))
        return 1
    print("resize_window: every size placed the frame and took the mouse where it showed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
