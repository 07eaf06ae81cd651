#!/usr/bin/env python3
"""Random input against the real game: taps, drags and back keys across every screen.

Each run writes a seeded script of steps in design points and plays it through the program's
--script option, headless, in chunks: every chunk is a fresh process on the same data folder,
so restarting on saved data is hammered too. A chunk fails the test when the program crashes,
exits with an error, prints a sanitizer or assertion report, or stops answering (timeout).
A Yes on the exit question ends a chunk early; the next chunk simply starts the game again.

  monkey.py --program build/asan/game/parvolux --seed 7 --events 3000
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 320, 480  # design points of a phone, origin top left

# Lines that mean the program went wrong even when it kept running.
FAILURE_MARKS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "Assert failed",
    "Segmentation fault",
)


def random_step(rng):
    roll = rng.random()
    if roll < 0.55:
        return "tap %d %d" % (rng.randrange(WIDTH), rng.randrange(HEIGHT))
    if roll < 0.80:
        x1, y1 = rng.randrange(WIDTH), rng.randrange(HEIGHT)
        # Mostly along one axis, as a player moves a block or scrolls a list.
        if rng.random() < 0.5:
            x2, y2 = rng.randrange(WIDTH), y1
        else:
            x2, y2 = x1, rng.randrange(HEIGHT)
        return "drag %d %d %d %d %d" % (x1, y1, x2, y2, rng.randint(2, 12))
    if roll < 0.88:
        return "key escape"
    return "wait %d" % rng.randint(1, 40)


# The program runs at one design point per pixel: steps are in design points, so they land on
# the same things as at the phone's size, and the software renderer fills a quarter of the pixels.
SMALL_FRAME = ["--size", "320x480"]


def run_chunk(args, steps, data_dir, index):
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as script:
        script.write("\n".join(steps) + "\nwait 30\n")
        path = script.name
    command = [args.program, "--headless", "--verbose", "--script", path, "--data-dir", data_dir]
    command += SMALL_FRAME if not args.device else ["--device", args.device]
    if args.bundle:
        command += ["--bundle", args.bundle]
    try:
        result = subprocess.run(command, capture_output=True, text=True, errors="replace",
                                timeout=args.timeout)
    except subprocess.TimeoutExpired:
        print("chunk %d: the program stopped answering (no exit after %d s)" % (index, args.timeout))
        print("script kept at %s" % path)
        return False
    output = result.stdout + result.stderr
    marks = [line for line in output.splitlines() if any(m in line for m in FAILURE_MARKS)]
    if result.returncode != 0 or marks:
        print("chunk %d: exit status %d" % (index, result.returncode))
        print("\n".join(output.splitlines()[-60:]))
        print("script kept at %s" % path)
        return False
    os.unlink(path)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--events", type=int, default=2000)
    parser.add_argument("--chunk", type=int, default=500, help="events per process")
    parser.add_argument("--timeout", type=int, default=300, help="seconds per process")
    parser.add_argument("--device", default="")
    parser.add_argument("--bundle", default="")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    steps = [random_step(rng) for _ in range(args.events)]
    with tempfile.TemporaryDirectory(prefix="parvolux-monkey-") as data_dir:
        for index, start in enumerate(range(0, len(steps), args.chunk)):
            if not run_chunk(args, steps[start:start + args.chunk], data_dir, index):
                print("monkey: seed %d failed in chunk %d" % (args.seed, index))
                return 1
    print("monkey: seed %d, %d events, no fault" % (args.seed, args.events))
    return 0


if __name__ == "__main__":
    sys.exit(main())
