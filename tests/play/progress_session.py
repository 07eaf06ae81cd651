#!/usr/bin/env python3
"""What a player's saved progress goes through over several starts of the real program,
headless, over one data folder, read back without the game's code:

1. First start: the privacy notice, Play > Challenge, the tutorial's introduction skipped;
   starter puzzles 1-4 solved with 3, 2, 3 and 3 stars. The 2-star result ends the 3-star
   streak: the log counts it 1, then 1, 2, and "triple_perfect" is not earned, although every
   solve saves the cloud statistics file and merges it with the game's state.
2. Between starts the challenge progress file is overwritten with random bytes. The next start
   keeps the damaged file aside under a dated name, reads none of its impossible records, and
   gets the real ones back from the cloud statistics file; the streak stays where it was.
3. The version file is set back to what a build of an older version left: the start sees the
   update (the privacy notice is asked again, as it is for players from before it changed) and
   writes the bundle's version, read here from the bundle's Info.plist.
4. One more start: no update any more, nothing asked, nothing lost.
5. A new machine with nothing of the player's but the synced folder: its first start brings
   back the records, the counters and the 3-star streak of 2 from the cloud statistics file.
6. There a 2-star result ends the streak, and it stays ended over the next start, whose load
   merges the same file again.

  progress_session.py --program build/dev/game/parvolux --bundle build/dev/bundle [--keep DIR]
"""
import argparse
import os
import plistlib
import random
import re
import shutil
import sqlite3
import struct
import sys

import play_session as ps
import playdriver as pd

STARTER = 5
STREAK_LOG = re.compile(r"STAT_PUZZLEMASTER_IN_A_ROW_COUNT===([0-9.]+)")
# What earlier builds, whose bundle named no version, wrote to "version.dat".
OLDER_VERSION = 0x02000000


def packed_version(text):
    parts = [int(p) for p in text.split(".")[:4]]
    parts += [0] * (4 - len(parts))
    return parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]


class Session(ps.Session):
    def __init__(self, program, bundle, work):
        super().__init__(program, os.path.join(bundle, "puzzles.db"), work)
        with open(os.path.join(bundle, "Info.plist"), "rb") as f:
            self.version = packed_version(plistlib.load(f)["CFBundleShortVersionString"])
        self.cloud = os.path.join(self.data, "Cloud", "Documents", "pvms_statistics.dat")

    def counter(self, name):
        connection = sqlite3.connect("file:%s?mode=ro" % os.path.join(self.documents, "users.db"),
                                     uri=True)
        try:
            return connection.execute("SELECT value FROM statistics WHERE name=?",
                                      (name,)).fetchone()[0]
        finally:
            connection.close()

    def saved_version(self):
        with open(os.path.join(self.documents, "version.dat"), "rb") as f:
            return struct.unpack("<i", f.read())[0]

    def challenge_records(self):
        return pd.records(os.path.join(self.documents, "challenge%02d.mvs" % STARTER))


def solve_steps(s, puzzle, detour):
    """The drags that solve a starter puzzle in its minimum, or with a detour of two moves."""
    board, minimum = pd.load_puzzle(s.db, STARTER, puzzle)
    solution = pd.solve(board)
    ps.check(len(solution) == minimum, "search: %d moves for starter puzzle %d, the database "
             "says %d" % (len(solution), puzzle + 1, minimum))
    moves = (ps.detour(board) if detour else []) + solution
    steps, _ = pd.solution_steps(board, moves)
    return steps, len(moves)


def first_start(s):
    steps = pd.POLICY_SHOWN + ps.tap(ps.ACCEPT_POLICY) + [
        "expect-log LogEvent [Main Menu Screen]"] + ps.tap(ps.MAIN_PLAY) + ps.tap(
        ps.MODE_CHALLENGE, 120) + ["expect-log Challenge Tutorial Introduction Screen"] + ps.tap(
        ps.SKIP_TUTORIAL, 90) + ["expect-log LogEvent [Challenge Game Screen]"]
    moves = []
    for puzzle, detour in enumerate((False, True, False, False)):
        solve, count = solve_steps(s, puzzle, detour)
        moves.append(count)
        steps += solve + ["wait 40", "expect-log Solved Dialog Challenge Impression",
                          "shot solved_%d.png" % (puzzle + 1)] + ps.tap(ps.SOLVED_NEXT, 90)
    log = s.run("1_streak", steps + ["wait 60"])
    stars = [s.stars("solved_%d.png" % (p + 1)) for p in range(4)]
    ps.check(stars == [3, 2, 3, 3], "moves %s show stars %s, not 3, 2, 3, 3" % (moves, stars))
    streaks = [float(v) for v in STREAK_LOG.findall(log)]
    ps.check(streaks == [1, 1, 2], "the 3-star streak counted %s, not 1, 1, 2 (the 2-star "
             "result ends it)" % streaks)
    ps.check("triple_perfect" not in log, "triple_perfect was earned without three 3-star "
             "results in a row")
    ps.check(s.counter("puzzlemaster.in.a.row.count") == 2,
             "users.db keeps a 3-star streak of %s, not 2" % s.counter("puzzlemaster.in.a.row.count"))
    ps.check(os.path.exists(s.cloud), "no cloud statistics file was saved")
    ps.check(s.challenge_records()[:5] == moves + [0], "challenge05.mvs holds %s, not %s"
             % (s.challenge_records()[:5], moves + [0]))
    ps.check(s.saved_version() == s.version, "a first start wrote version %08x, not the "
             "bundle's %08x" % (s.saved_version(), s.version))
    return moves


def damaged_progress(s, moves):
    path = os.path.join(s.documents, "challenge%02d.mvs" % STARTER)
    count = len(s.challenge_records())
    generator = random.Random(240)
    damage = bytes(generator.getrandbits(8) for _ in range(4 * count))
    # Every value must be one no solve can give, so each one is expected to be dropped.
    for i in range(count):
        value = struct.unpack_from("<i", damage, 4 * i)[0]
        ps.check(value < 2 or value > 9999, "the random bytes hold a possible record %d" % value)
    with open(path, "wb") as f:
        f.write(damage)
    s.run("2_damaged", pd.MENU_READY + ["wait 30"])
    aside = [n for n in os.listdir(s.documents)
             if n.startswith("challenge%02d.mvs.damaged-" % STARTER)]
    ps.check(len(aside) == 1, "the damaged progress file was not kept aside (%s)" % aside)
    with open(os.path.join(s.documents, aside[0]), "rb") as f:
        ps.check(f.read() == damage, "the kept file is not the damaged one")
    expected = moves + [0] * (count - len(moves))
    ps.check(s.challenge_records() == expected, "after the damage challenge05.mvs holds %s, not "
             "the real records %s and unsolved" % (s.challenge_records()[:8], moves))
    ps.check(s.counter("challenge.starterpack.count") == len(moves),
             "the statistics count %s solved starter puzzles, not %d"
             % (s.counter("challenge.starterpack.count"), len(moves)))
    ps.check(s.counter("puzzlemaster.in.a.row.count") == 2, "the start's cloud load changed the "
             "3-star streak to %s" % s.counter("puzzlemaster.in.a.row.count"))


def older_version(s, moves):
    with open(os.path.join(s.documents, "version.dat"), "wb") as f:
        f.write(struct.pack("<i", OLDER_VERSION))
    log = s.run("3_update", pd.POLICY_SHOWN + ps.tap(ps.ACCEPT_POLICY) + [
        "expect-log LogEvent [Main Menu Screen]", "wait 60"])
    ps.check("Parvolux previous version: %08x" % OLDER_VERSION in log and
             "Parvolux current version: %08x" % s.version in log,
             "the start did not compare the older version with the bundle's")
    ps.check(s.saved_version() == s.version, "after the update version.dat holds %08x, not "
             "%08x" % (s.saved_version(), s.version))
    ps.check(s.challenge_records()[:len(moves)] == moves, "the update lost records")

    log = s.run("4_again", pd.MENU_READY + ["wait 30"])
    ps.check("POLICYDIALOG" not in log, "the privacy notice was asked again without an update")
    ps.check(s.saved_version() == s.version, "version.dat changed without an update")
    ps.check(s.challenge_records()[:len(moves)] == moves, "a plain start lost records")


def new_machine(s, moves):
    counters = ("moves.count", "puzzlemaster.count", "challenge.starterpack.count",
                "puzzlemaster.in.a.row.count")
    before = {name: s.counter(name) for name in counters}
    ps.check(before["puzzlemaster.in.a.row.count"] == 2, "the streak was %s before the move"
             % before["puzzlemaster.in.a.row.count"])
    for name in os.listdir(s.data):
        if name != "Cloud":
            path = os.path.join(s.data, name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    s.run("5_restore", pd.POLICY_SHOWN + ps.tap(ps.ACCEPT_POLICY) + [
        "expect-log LogEvent [Main Menu Screen]", "wait 60"])
    after = {name: s.counter(name) for name in counters}
    ps.check(after == before, "the synced folder brought back %s, not %s" % (after, before))
    ps.check(s.challenge_records()[:len(moves)] == moves, "the synced folder brought back the "
             "records %s, not %s" % (s.challenge_records()[:len(moves)], moves))

    # The new machine's profile starts at the first starter puzzle: solved with a detour of two
    # moves, 2 stars, which ends the streak.
    solve, _ = solve_steps(s, 0, True)
    # (The second start on this machine is no fresh install: no tutorial is offered.)
    steps = pd.MENU_READY + ps.tap(ps.MAIN_PLAY) + ps.tap(ps.MODE_CHALLENGE, 120) + [
        "expect-log LogEvent [Challenge Game Screen]"] + solve + [
        "wait 40", "expect-log Solved Dialog Challenge Impression", "shot solved_again.png",
        "wait 60"]
    s.run("6_ends", steps)
    ps.check(s.stars("solved_again.png") == 2, "the detour earned %d stars, not 2"
             % s.stars("solved_again.png"))
    for start in ("6_ends", "7_again"):
        if start == "7_again":
            s.run(start, pd.MENU_READY + ["wait 30"])
        ps.check(s.counter("puzzlemaster.in.a.row.count") == 0, "%s: the 3-star streak is %s "
                 "after a 2-star result" % (start, s.counter("puzzlemaster.in.a.row.count")))
        ps.check(s.counter("puzzle.2star.in.a.row.count") == 1, "%s: the 2-star streak is %s, "
                 "not 1" % (start, s.counter("puzzle.2star.in.a.row.count")))
    ps.check(s.challenge_records()[:len(moves)] == moves, "the 2-star result changed records")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--bundle", required=True, help="the build's bundle folder")
    parser.add_argument("--keep", help="work in this folder and keep it (screenshots, logs)")
    args = parser.parse_args()
    work = pd.work_folder(args.keep, "parvolux-progress-")
    session = Session(os.path.abspath(args.program), os.path.abspath(args.bundle), work)
    try:
        moves = first_start(session)
        damaged_progress(session, moves)
        older_version(session, moves)
        new_machine(session, moves)
    except ps.Failure as failure:
        print("progress session: %s\n(work folder %s)" % (failure, work))
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print("progress session: streak, damaged progress file, update and a new machine across "
          "8 starts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
