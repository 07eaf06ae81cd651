#!/usr/bin/env python3
"""A player's session through the real program, headless, end to end.

Every step is a tap, drag or back key in design points through --script; the moves are the
shortest solutions found by playdriver's own search over the bundle's puzzles.db; what the
program shows is read back from its screenshots and what it saves from the data folder, both
without the game's code. The runs share one data folder, as one player's starts do:

1. First start: accept the privacy notice, Play > Relax, skip the tutorial's introduction,
   solve the starter puzzle; the solved stamp comes and the next puzzle slides in.
2. Puzzles > Challenge > Beginner: puzzle 1 with pause and resume, a move and undo, moves and
   restart after the question, then a perfect solve (three stars, a hint awarded, the record
   written). Next: puzzle 2 with a hint (its move read off the arrow and the target marks),
   switched off again, then solved with a detour (two stars). Next: puzzle 3, one move, and
   the program is killed (SIGKILL) in the middle of the puzzle.
3. Start again: every record is still there; the first challenge puzzle opens with its record
   and three stars; then Puzzles > Fixed block, a mirrored puzzle solved through the exit on the
   left, and the window closed in the middle of the next one: nothing solved is lost.

  play_session.py --program build/dev/game/parvolux --db build/dev/bundle/puzzles.db [--keep DIR]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import playdriver as pd

# Menu and dialog positions (design points, origin top left).
ACCEPT_POLICY = (160, 392)
MAIN_PLAY, MAIN_PUZZLES = (160, 240), (160, 280)
MODE_RELAX, MODE_CHALLENGE, MODE_FIXED = (160, 130), (160, 200), (160, 269)
FIRST_PACK, FIRST_SUB_PACK = (160, 133), (160, 89)
SKIP_TUTORIAL = (220, 311)
PAUSE_RESUME = (160, 189)
QUESTION_YES = (63, 305)          # Yes of the restart question and of the hint alerts
HELP_CONTINUE = (160, 360)        # the first hint's help pages
UNDO_HELP_CONTINUE = (160, 400)   # the first undo's help, after which the move is undone
SOLVED_NEXT = (160, 310)
HELP_PAGES = 3
# The solved dialog's three stars; lit ones are gold.
STARS = ((107, 192), (160, 192), (213, 192))

STARTER, BEGINNER = 5, 0


def list_row(number):
    """A puzzle's row in a puzzle list (1-based), as laid out on the first page."""
    return 160, 62 + 40 * (number - 1)


def tap(point, frames=40):
    return ["tap %d %d" % point, "wait %d" % frames]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Session:
    def __init__(self, program, db, work):
        self.program, self.db, self.work = program, db, work
        self.data = os.path.join(work, "data")
        self.documents = os.path.join(self.data, "Documents")
        os.makedirs(self.data)
        self.empty = None   # the empty board's colour, read off the first play screenshot
        self.saved = {}     # (file, index) -> record the program must keep from now on

    def run(self, name, steps):
        status, log = pd.run(self.program, self.data, steps, self.work, name)
        bad = [line for line in log.splitlines()
               if "ScriptRunner:" in line or "Assert failed" in line or "no sprite frame" in line]
        check(status == 0 and not bad, "%s: status %d\n%s\n(see %s.log)"
              % (name, status, "\n".join(bad), os.path.join(self.work, name)))
        return log

    def shot(self, name):
        return pd.Shot(os.path.join(self.work, name))

    def board_shown(self, name, expected, what):
        shot = self.shot(name)
        if self.empty is None:
            # An empty cell of the first board: its top-left one unless a block is there.
            for row in range(pd.SIDE):
                for column in range(pd.SIDE):
                    if not expected.occupancy()[row][column] and self.empty is None:
                        x, y = pd.cell_centre(column, row)
                        self.empty = shot.mean(x - 12, y - 10)
        seen = pd.board_from_shot(shot, self.empty)
        check(seen == expected.occupancy(), "%s: the board in %s is\n%s\nnot\n%s"
              % (what, name, pd.grid_text(seen), pd.grid_text(expected.occupancy())))

    def stars(self, name):
        shot = self.shot(name)
        lit = 0
        for x, y in STARS:
            r, g, b = shot.mean(x, y, 2)
            lit += r > 180 and g > 120 and b < 90
        return lit

    def record(self, mode, pack, puzzle):
        return (pd.records(os.path.join(self.documents, "%s%02d.mvs" % (mode, pack))) +
                [0] * (puzzle + 1))[puzzle]

    def expect_record(self, mode, pack, puzzle, moves, what):
        got = self.record(mode, pack, puzzle)
        check(got == moves, "%s: %s%02d.mvs holds %d for puzzle %d, not %d"
              % (what, mode, pack, got, puzzle, moves))
        self.saved[(mode, pack, puzzle)] = moves

    def expect_nothing_lost(self, what):
        for (mode, pack, puzzle), moves in sorted(self.saved.items()):
            got = self.record(mode, pack, puzzle)
            check(0 < got <= moves, "%s: the record of %s pack %d puzzle %d is %d, was %d"
                  % (what, mode, pack, puzzle, got, moves))


def hinted_move(board, before, during):
    """The move the hint shows: among the legal moves, the one whose block and target cells
    cover every cell the arrow and the target marks changed, with the fewest cells."""
    changed = set()
    for row in range(pd.SIDE):
        for column in range(pd.SIDE):
            x0, y0 = pd.BOARD_LEFT + pd.CELL * column, pd.BOARD_TOP + pd.CELL * row
            total, n = 0, 0
            for y in range(y0 + 3, y0 + pd.CELL - 2, 3):
                for x in range(x0 + 3, x0 + pd.CELL - 2, 3):
                    total += pd.colour_distance(before.pixel(x, y), during.pixel(x, y))
                    n += 1
            if total / n > 12:
                changed.add((column, row))
    best = None
    for move in board.moves():
        cells = set(board.blocks[move[0]].cells()) | set(board.moved(move).blocks[move[0]].cells())
        if changed and changed <= cells and (best is None or len(cells) < best[0]):
            best = (len(cells), move)
    check(best is not None, "no move matches the hint's marks (changed cells %s)" % sorted(changed))
    return best[1]


def detour(board):
    """Two moves that leave the board as it was: a block moved away and back."""
    for move in board.moves():
        if not board.blocks[move[0]].goal:
            back = (move[0], -move[1])
            return [move, back]
    raise Failure("no block can move away and back")


def first_start(s):
    """Run 1: the privacy notice, the tutorial's introduction skipped, the starter puzzle."""
    board, minimum = pd.load_puzzle(s.db, STARTER, 0)
    solution = pd.solve(board)
    check(len(solution) == minimum, "search: %d moves for the starter puzzle, the database "
          "says %d" % (len(solution), minimum))
    moves, _ = pd.solution_steps(board, solution)
    following, _ = pd.load_puzzle(s.db, STARTER, 1)
    steps = pd.POLICY_SHOWN + tap(ACCEPT_POLICY) + [
        "expect-log LogEvent [Main Menu Screen]"] + tap(MAIN_PLAY) + tap(MODE_RELAX, 120) + [
        "expect-log Relax Tutorial Introduction Screen"] + tap(SKIP_TUTORIAL, 90) + [
        "expect-log LogEvent [Relax Game Screen]", "shot relax_start.png"] + moves + [
        "wait 10", "expect-log ADS_KEY_RELAXPUZZLESOLVEDDIALOG", "shot relax_solved.png",
        "wait 240", "shot relax_next.png"]
    s.run("1_first_start", steps)
    s.board_shown("relax_start.png", board, "the starter puzzle")
    s.expect_record("relax", STARTER, 0, minimum, "the solved starter puzzle")
    s.board_shown("relax_next.png", following, "the next starter puzzle after the stamp")


def challenge(s):
    """Run 2: the challenge puzzles, ended by SIGKILL in the middle of the third."""
    first, first_min = pd.load_puzzle(s.db, BEGINNER, 0)
    second, second_min = pd.load_puzzle(s.db, BEGINNER, 1)
    third, _ = pd.load_puzzle(s.db, BEGINNER, 2)
    solution = pd.solve(first)
    check(len(solution) == first_min, "search: %d moves, the database says %d"
          % (len(solution), first_min))
    one = first.moved(solution[0])
    two = one.moved(solution[1])
    opening = pd.MENU_READY + tap(MAIN_PUZZLES) + tap(MODE_CHALLENGE) + tap(FIRST_PACK) + tap(
        FIRST_SUB_PACK) + tap(list_row(1), 90) + ["expect-log LogEvent [Challenge Game Screen]",
                                                  "shot c_start.png"]
    pause = tap(pd.PAUSE) + ["expect-log MENUDIALOG", "shot c_pause.png"] + tap(PAUSE_RESUME) + [
        "shot c_resumed.png"]
    undo = pd.drag_step(first, solution[0]) + ["shot c_moved.png"] + tap(pd.UNDO) + [
        "expect-log Undo_Button"] + tap(UNDO_HELP_CONTINUE) + ["shot c_undone.png"]
    restart = (pd.drag_step(first, solution[0]) + pd.drag_step(one, solution[1]) +
               ["shot c_two_moves.png"] + tap(pd.RESTART) + ["expect-log RESTARTDIALOG",
                                                             "shot c_restart_question.png"] +
               tap(QUESTION_YES) + ["shot c_restarted.png"])
    solve, _ = pd.solution_steps(first, solution)
    solved = solve + ["wait 40", "expect-log Solved Dialog Challenge Impression",
                      "shot c_solved.png"] + tap(SOLVED_NEXT, 90) + ["shot c2_start.png"]
    # The hint: asked, confirmed, its first-time help read, its move shown.
    # The search may answer late on a busy machine: the help slides in only then.
    hint = tap(pd.HINT) + ["expect-log Hint_Use_Button", "shot c2_hint_question.png"] + tap(
        QUESTION_YES, 90) + ["expect-log Found solution in", "wait 40"]
    for _ in range(HELP_PAGES):
        hint += tap(HELP_CONTINUE)
    hint += ["shot c2_hint.png"]
    s.run("2_challenge_a", opening + pause + undo + restart + solved + hint)

    s.board_shown("c_start.png", first, "challenge puzzle 1")
    s.board_shown("c_resumed.png", first, "after pause and resume")
    s.board_shown("c_moved.png", one, "after the first move")
    s.board_shown("c_undone.png", first, "after undo")
    s.board_shown("c_two_moves.png", two, "after two moves")
    s.board_shown("c_restarted.png", first, "after restart")
    check(s.stars("c_solved.png") == 3, "a perfect solve shows %d stars, not 3"
          % s.stars("c_solved.png"))
    s.expect_record("challenge", BEGINNER, 0, first_min, "the perfect solve")
    s.board_shown("c2_start.png", second, "the next puzzle")

    # The hint's move, read from the screen; then the rest as a player would go on.
    move = hinted_move(second, s.shot("c2_start.png"), s.shot("c2_hint.png"))
    after_hint = second.moved(move)
    rest = pd.solve(after_hint)
    check(1 + len(rest) == second_min, "the hint's move %s is not on a shortest path" % (move,))
    way_round = detour(after_hint)
    total = 1 + len(way_round) + len(rest)
    steps, _ = pd.solution_steps(after_hint, way_round + rest)
    # The same opening again (a second start of the program reaches puzzle 2 through the list).
    second_opening = pd.MENU_READY + tap(MAIN_PUZZLES) + tap(MODE_CHALLENGE) + tap(
        FIRST_PACK) + tap(FIRST_SUB_PACK) + tap(list_row(2), 90) + [
        "expect-log LogEvent [Challenge Game Screen]"]
    hint_again = tap(pd.HINT) + ["expect-log Hint_Use_Button"] + tap(QUESTION_YES, 90) + [
        "expect-log Found solution in", "wait 30", "shot c2_hint_again.png"]
    switch_off = tap(pd.HINT) + ["expect-log Hint_Cancel_Button"] + tap(QUESTION_YES) + [
        "shot c2_hint_off.png"]
    second_play = (pd.drag_step(second, move) + ["shot c2_hint_moved.png"] + switch_off + steps +
                   ["wait 40", "expect-log Solved Dialog Challenge Impression",
                    "shot c2_solved.png"] + tap(SOLVED_NEXT, 90) + ["shot c3_start.png"])
    third_move = pd.solve(third)[0]
    kill_point = pd.drag_step(third, third_move) + ["shot c3_moved.png", "wait 100000"]
    script = second_opening + hint_again + second_play + kill_point
    killed = run_until_killed(s, "2_challenge_b", script, "c3_moved.png")
    check(killed, "the program ended before it could be killed mid-puzzle")

    # The hint shown again on the second start (its help is not shown twice).
    check(hinted_move(second, s.shot("c2_start.png"), s.shot("c2_hint_again.png")) == move,
          "the hint showed another move on the second start")
    s.board_shown("c2_hint_off.png", after_hint, "after the hinted move and the hint off")
    stars = s.stars("c2_solved.png")
    check(stars == 2, "%d moves for a %d-move puzzle show %d stars, not 2"
          % (total, second_min, stars))
    s.expect_record("challenge", BEGINNER, 1, total, "the solve with a detour")
    s.board_shown("c3_moved.png", third.moved(third_move), "the third puzzle moved")
    s.expect_nothing_lost("after the kill")


def run_until_killed(s, name, steps, marker):
    """Runs the steps and kills the program (SIGKILL) once the marker screenshot exists."""
    script = os.path.join(s.work, name + ".script")
    with open(script, "w") as f:
        f.write("\n".join(steps) + "\n")
    log_path = os.path.join(s.work, name + ".log")
    marker = os.path.join(s.work, marker)
    with open(log_path, "w") as log:
        process = subprocess.Popen([s.program, "--headless", "--verbose", "--script", script,
                                    "--data-dir", s.data] + pd.SMALL_FRAME, cwd=s.work, stdout=log,
                                   stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 300
        while process.poll() is None and not os.path.exists(marker) and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        alive = process.poll() is None
        if alive:
            process.send_signal(signal.SIGKILL)
        process.wait()
    return alive and os.path.exists(marker)


def third_start(s):
    """Run 3: records kept; the first challenge puzzle shows its record; a fixed-block puzzle
    (shown mirrored, exit on the left) solved; the window closed in the middle of the next."""
    s.expect_nothing_lost("before the third start")
    fixed, fixed_min = pd.load_puzzle(s.db, 0, 0, fixed_block=True)
    check(fixed.exit_left, "the first fixed-block puzzle is expected to be shown mirrored")
    solution = pd.solve(fixed)
    check(len(solution) == fixed_min, "search: %d moves, the database says %d"
          % (len(solution), fixed_min))
    moves, _ = pd.solution_steps(fixed, solution)
    following, _ = pd.load_puzzle(s.db, 0, 1, fixed_block=True)
    steps = pd.MENU_READY + tap(MAIN_PUZZLES) + tap(MODE_CHALLENGE) + tap(FIRST_PACK) + tap(
        FIRST_SUB_PACK) + ["shot list_after.png"] + tap(list_row(1), 90) + [
        "shot c_again.png"] + tap(pd.PAUSE) + tap((160, 309), 90) + [
        "expect-log LogEvent [Main Menu Screen]"] + tap(MAIN_PUZZLES) + tap(MODE_FIXED) + [
        "expect-log Fixed Block Puzzle Select Screen"] + tap(list_row(1), 90) + [
        "shot f_start.png"] + moves + ["wait 40", "expect-log Solved Dialog Challenge Impression",
                                       "shot f_solved.png"] + tap(SOLVED_NEXT, 90) + [
        "shot f_next.png"] + pd.drag_step(following, pd.solve(following)[0])
    s.run("3_third_start", steps)
    s.board_shown("f_start.png", fixed, "the fixed-block puzzle")
    check(s.stars("f_solved.png") == 3, "the fixed-block solve shows %d stars, not 3"
          % s.stars("f_solved.png"))
    s.expect_record("daily", 0, 0, fixed_min, "the fixed-block solve")
    s.board_shown("f_next.png", following, "the next fixed-block puzzle")
    s.expect_nothing_lost("after the window closed mid-puzzle")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--db", required=True, help="the bundle's puzzles.db")
    parser.add_argument("--keep", help="work in this folder and keep it (screenshots, logs)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    work = pd.work_folder(args.keep, "parvolux-play-")
    session = Session(program, os.path.abspath(args.db), work)
    try:
        for step in (first_start, challenge, third_start):
            step(session)
    except Failure as failure:
        print("play session: %s\n(work folder %s)" % (failure, work))
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print("play session: relax, challenge and fixed-block puzzles solved; %d records kept"
          % len(session.saved))
    return 0


if __name__ == "__main__":
    sys.exit(main())
