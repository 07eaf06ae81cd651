#!/usr/bin/env python3
"""Progress survives a killed program.

Plays a session (a script of steps, seeded random input, or a solving session) and kills the
program with SIGKILL at a random moment, many times over one data folder. After every kill, before starting again:
  - users.db passes SQLite's own integrity check (read with Python's sqlite3, not the game);
  - no file was left half-written: no temporary file of an atomic save is taken for a save,
    and the next start finds nothing damaged (no file moved aside, no digest failure logged);
  - every record that was saved before is still there (a puzzle once solved stays solved).

With --solve-db (the bundle's puzzles.db) every round is a player solving challenge puzzles:
after a first start that accepts the privacy notice, each round opens a puzzle of the first
beginner list and solves it and the next ones by dragging the shortest solutions (found by the
play tests' own search); the kill lands anywhere in that. Then every record in the file must
also be exactly the puzzle's minimum: a record is written whole or not at all.

  kill_test.py --program build/dev/game/parvolux --rounds 20 --seed 3 [--script FILE]
  kill_test.py --program build/dev/game/parvolux --rounds 6 --seed 2 --solve-db PUZZLES.DB
"""
import argparse
import functools
import glob
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "monkey"))
import monkey  # noqa: E402  (the same random steps as the monkey test)
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "play"))
import playdriver  # noqa: E402  (the play session's boards, search and drag steps)

DAMAGE_MARKS = ("damaged", "digest mismatch", "Digest mismatch", "corrupt")


def saved_records(documents):
    """Every (file, puzzle) with a record in the progress files."""
    records = set()
    for path in glob.glob(os.path.join(documents, "*.mvs")):
        with open(path, "rb") as f:
            data = f.read()
        for i in range(len(data) // 4):
            (value,) = struct.unpack_from("<i", data, 4 * i)
            if value > 0:
                records.add((os.path.basename(path), i))
    return records


# The first beginner list of the challenge mode, reached from the main menu (design points).
LIST_PATH = playdriver.MENU_READY + ["tap 160 280", "wait 40", "tap 160 200", "wait 40",
                                     "tap 160 133", "wait 40", "tap 160 89", "wait 40"]
LIST_ROWS = 10            # rows on the list's first page
PUZZLES_PER_ROUND = 3
# A first start: accept the privacy notice.
PREPARE = playdriver.POLICY_SHOWN + ["tap 160 392", "wait 60"]


@functools.lru_cache(maxsize=None)
def solution_drags(db, puzzle):
    """The drag steps of a shortest solution of the list's puzzle; the rounds come back to the
    same puzzles, and the search takes seconds."""
    board, _ = playdriver.load_puzzle(db, 0, puzzle)
    moves, _ = playdriver.solution_steps(board, playdriver.solve(board))
    return tuple(moves)


def solving_script(db, first):
    """Steps that open the list's puzzle `first` (0-based) and solve it and the next ones,
    each time through the solved dialog's next button."""
    steps = LIST_PATH + ["tap 160 %d" % (62 + 40 * first), "wait 90"]
    for puzzle in range(first, first + PUZZLES_PER_ROUND):
        steps += list(solution_drags(db, puzzle)) + ["wait 40", "tap 160 308", "wait 90"]
    return steps + ["wait 100000"]


def wrong_records(documents, db):
    """Records of the beginner challenge file that are not their puzzle's minimum."""
    wrong = []
    for index, moves in enumerate(playdriver.records(os.path.join(documents,
                                                                   "challenge00.mvs"))):
        if moves != 0:
            _, minimum = playdriver.load_puzzle(db, 0, index)
            if moves != minimum:
                wrong.append((index, moves, minimum))
    return wrong


def database_ok(path):
    """SQLite's integrity check of the database as the kill left it. A kill in the middle of
    a transaction leaves a hot journal, which the next opener must roll back (a read-only
    connection cannot): the check opens a copy of the file with its journal, so SQLite
    recovers the copy as any opener would and the game still finds its own files untouched."""
    if not os.path.exists(path):
        return True, "no users.db yet"
    with tempfile.TemporaryDirectory(prefix="parvolux-kill-db-") as folder:
        copy = os.path.join(folder, os.path.basename(path))
        for suffix in ("", "-journal", "-wal", "-shm"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, copy + suffix)
        connection = sqlite3.connect(copy)
        try:
            answer = connection.execute("PRAGMA integrity_check").fetchone()[0]
            tables = {row[0] for row in connection.execute("SELECT name FROM sqlite_master")}
        finally:
            connection.close()
    if answer != "ok":
        return False, "integrity_check: %s" % answer
    missing = {"config", "profiles", "statistics"} - tables
    if missing:
        return False, "tables missing: %s" % ", ".join(sorted(missing))
    return True, "ok"


def damaged_files(data_dir):
    return [p for p in glob.glob(os.path.join(data_dir, "**", "*"), recursive=True)
            if "damaged" in os.path.basename(p) or ".backup" in os.path.basename(p)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--script", default="", help="a session script; default random steps")
    parser.add_argument("--solve-db", default="",
                        help="the bundle's puzzles.db: every round solves challenge puzzles")
    parser.add_argument("--min-seconds", type=float, default=0.2)
    parser.add_argument("--max-seconds", type=float, default=4.0)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory(prefix="parvolux-kill-") as data_dir:
        documents = os.path.join(data_dir, "Documents")
        known = set()
        if args.solve_db:
            prepare = os.path.join(data_dir, "prepare.script")
            with open(prepare, "w") as f:
                f.write("\n".join(PREPARE) + "\n")
            subprocess.run([args.program, "--headless", "--script", prepare, "--data-dir",
                            data_dir] + monkey.SMALL_FRAME, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=300, check=True)
        for round_ in range(args.rounds):
            if args.script:
                script_path = args.script
            elif args.solve_db:
                first = (round_ * PUZZLES_PER_ROUND) % (LIST_ROWS - PUZZLES_PER_ROUND + 1)
                script_path = os.path.join(data_dir, "session.script")
                with open(script_path, "w") as f:
                    f.write("\n".join(solving_script(args.solve_db, first)) + "\n")
            else:
                steps = [monkey.random_step(rng) for _ in range(400)]
                script_path = os.path.join(data_dir, "session.script")
                with open(script_path, "w") as f:
                    f.write("\n".join(steps) + "\n")
            command = [args.program, "--headless", "--script", script_path,
                       "--data-dir", data_dir] + monkey.SMALL_FRAME
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(args.min_seconds, args.max_seconds))
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
            process.wait()

            ok, why = database_ok(os.path.join(documents, "users.db"))
            if not ok:
                print("round %d: users.db damaged after the kill: %s" % (round_, why))
                return 1
            # A clean start on what the kill left must find nothing to repair.
            check = subprocess.run([args.program, "--headless", "--verbose", "--frames", "90",
                                    "--data-dir", data_dir] + monkey.SMALL_FRAME,
                                   capture_output=True, text=True, errors="replace",
                                   timeout=300)
            log = check.stdout + check.stderr
            if check.returncode != 0:
                print("round %d: the restart failed with status %d\n%s"
                      % (round_, check.returncode, log[-3000:]))
                return 1
            marks = [line for line in log.splitlines() if any(m in line for m in DAMAGE_MARKS)]
            damaged = damaged_files(data_dir)
            if marks or damaged:
                print("round %d: the restart found damage:\n%s\n%s"
                      % (round_, "\n".join(marks), "\n".join(damaged)))
                return 1
            records = saved_records(documents)
            lost = known - records
            if lost:
                print("round %d: saved records lost: %s" % (round_, sorted(lost)))
                return 1
            if args.solve_db:
                wrong = wrong_records(documents, args.solve_db)
                if wrong:
                    print("round %d: records that are not their minimum (puzzle, record, "
                          "minimum): %s" % (round_, wrong))
                    return 1
            known |= records
        print("kill test: %d rounds, %d records kept, nothing damaged" % (args.rounds, len(known)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
