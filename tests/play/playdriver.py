"""Drives the real program through puzzles: boards read from the bundle's puzzles.db, solved by
a search of its own (not the game's solver), turned into drag steps in design points, and checked
against what the program shows and saves.

Used by play_session.py (one scripted play session end to end) and by the durability test.
"""
import collections
import os
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import zlib

SIDE = 6
# The phone's play screen in design points, origin top left: a 300-point board, 10 points from
# the left edge, its top edge 122 points down; 50 points a cell.
BOARD_LEFT, BOARD_TOP, CELL = 10, 122, 50
# The play screen's buttons along the bottom (design points).
PAUSE, HINT, UNDO, RESTART = (43, 450), (121, 450), (198, 450), (277, 450)
# Frames a drag takes, and frames to let the snap (and a goal block's slide-out) finish.
DRAG_FRAMES, SETTLE_FRAMES = 8, 20


class Block:
    def __init__(self, column, row, horizontal, length, goal):
        self.column, self.row = column, row
        self.horizontal, self.length, self.goal = horizontal, length, goal

    def cells(self):
        return [(self.column + (i if self.horizontal else 0),
                 self.row + (0 if self.horizontal else i)) for i in range(self.length)]

    def fixed(self):
        return self.length == 1


class Board:
    """A puzzle as the player sees it: blocks in shown cells, the exit on the goal's row,
    on the right edge or (some fixed-block puzzles are shown mirrored) on the left."""

    def __init__(self, blocks, exit_left=False):
        self.blocks = blocks
        self.exit_left = exit_left

    def key(self):
        return tuple((b.column, b.row) for b in self.blocks)

    def occupancy(self):
        grid = [[False] * SIDE for _ in range(SIDE)]
        for b in self.blocks:
            for c, r in b.cells():
                grid[r][c] = True
        return grid

    def goal(self):
        return next(b for b in self.blocks if b.goal)

    def solved(self):
        g = self.goal()
        return g.column == 0 if self.exit_left else g.column + g.length == SIDE

    def moves(self):
        """Every (block index, signed distance) a player can make."""
        grid = self.occupancy()
        for index, b in enumerate(self.blocks):
            if b.fixed():
                continue
            for sign in (-1, 1):
                distance = 0
                while True:
                    distance += 1
                    if b.horizontal:
                        c = b.column - distance if sign < 0 else b.column + b.length - 1 + distance
                        r = b.row
                    else:
                        c = b.column
                        r = b.row - distance if sign < 0 else b.row + b.length - 1 + distance
                    if not (0 <= c < SIDE and 0 <= r < SIDE) or grid[r][c]:
                        break
                    yield index, sign * distance

    def moved(self, move):
        index, distance = move
        blocks = [Block(b.column, b.row, b.horizontal, b.length, b.goal) for b in self.blocks]
        b = blocks[index]
        if b.horizontal:
            b.column += distance
        else:
            b.row += distance
        return Board(blocks, self.exit_left)


def solve(board):
    """A shortest list of moves (block index, distance) that brings the goal to the exit.

    Breadth first over the blocks' positions, with the moves of each position in the order
    Board.moves() gives them. Positions are tuples of (column, row) and the taken cells a bit
    mask: a Board per position would cost seconds on a busy machine for every puzzle."""
    blocks = board.blocks
    shapes = [(index, b.horizontal, b.length) for index, b in enumerate(blocks) if not b.fixed()]
    goal = next(index for index, b in enumerate(blocks) if b.goal)
    goal_length = blocks[goal].length
    exit_column = 0 if board.exit_left else SIDE - goal_length

    def mask(index, column, row):
        b = blocks[index]
        step = 1 if b.horizontal else SIDE
        bits = 0
        for i in range(b.length):
            bits |= 1 << (column + SIDE * row + step * i)
        return bits

    start = board.key()
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        key = queue.popleft()
        if key[goal][0] == exit_column:
            path = []
            while previous[key] is not None:
                key, move = previous[key]
                path.append(move)
            return path[::-1]
        taken = 0
        for index, (column, row) in enumerate(key):
            taken |= mask(index, column, row)
        for index, horizontal, length in shapes:
            column, row = key[index]
            for sign in (-1, 1):
                distance = 0
                while True:
                    distance += 1
                    if horizontal:
                        c = column - distance if sign < 0 else column + length - 1 + distance
                        r = row
                    else:
                        c = column
                        r = row - distance if sign < 0 else row + length - 1 + distance
                    if not (0 <= c < SIDE and 0 <= r < SIDE) or taken >> (c + SIDE * r) & 1:
                        break
                    moved = list(key)
                    moved[index] = (column + sign * distance, row) if horizontal else (
                        column, row + sign * distance)
                    after = tuple(moved)
                    if after not in previous:
                        previous[after] = (key, (index, sign * distance))
                        queue.append(after)
    return None


def _regular_board(text):
    blocks = []
    for record in text.split():
        column, row, horizontal, goal, length = (int(v) for v in record.split(","))
        blocks.append(Block(column, row, horizontal, length, goal))
    return Board(blocks)


def _fixed_block_board(text, kind):
    """A fixed-block puzzle's 36-character string as shown: kinds 1 and 4 flip the rows,
    4 and 5 the columns (and put the exit on the left)."""
    flip_rows, flip_columns = kind in (1, 4), kind in (4, 5)
    shown = ["."] * (SIDE * SIDE)
    for row in range(SIDE):
        for column in range(SIDE):
            c = SIDE - 1 - column if flip_columns else column
            r = SIDE - 1 - row if flip_rows else row
            shown[c + SIDE * r] = text[column + SIDE * row]
    cells = shown[:]
    blocks = []
    lengths = {"X": 2, "2": 2, "3": 3, "B": 2, "C": 3, "#": 1}
    for row in range(SIDE):
        for column in range(SIDE):
            ch = cells[column + SIDE * row]
            if ch == ".":
                continue
            horizontal = ch in "X23"
            block = Block(column, row, horizontal, lengths[ch], ch == "X")
            for c, r in block.cells():
                cells[c + SIDE * r] = "."
            blocks.append(block)
    return Board(blocks, exit_left=flip_columns)


def load_puzzle(db_path, pack, puzzle, fixed_block=False):
    """(board, minimum moves) of a puzzle in the bundle's puzzles.db, read with Python's sqlite3."""
    connection = sqlite3.connect("file:%s?mode=ro" % db_path, uri=True)
    try:
        if fixed_block:
            minimum, text, kind = connection.execute(
                "SELECT minmove, board, puzzletype FROM daily_puzzles WHERE pack=? AND puzzle=?",
                (pack, puzzle)).fetchone()
            return _fixed_block_board(text, kind), minimum
        minimum, text = connection.execute(
            "SELECT minmove, board FROM puzzles WHERE pack=? AND puzzle=?",
            (pack, puzzle)).fetchone()
        return _regular_board(text), minimum
    finally:
        connection.close()


def cell_centre(column, row):
    return BOARD_LEFT + CELL * column + CELL // 2, BOARD_TOP + CELL * row + CELL // 2


def drag_step(board, move, frames=DRAG_FRAMES):
    """The script lines that make a move: press on the block's first cell, drag it the
    distance along its axis, release, let it settle."""
    index, distance = move
    b = board.blocks[index]
    x, y = cell_centre(b.column, b.row)
    dx, dy = (CELL * distance, 0) if b.horizontal else (0, CELL * distance)
    return ["drag %d %d %d %d %d" % (x, y, x + dx, y + dy, frames), "wait %d" % SETTLE_FRAMES]


def solution_steps(board, moves):
    steps = []
    for move in moves:
        steps += drag_step(board, move)
        board = board.moved(move)
    return steps, board


# --- What the program shows -------------------------------------------------------------------

def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG, as the program writes them."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat = 8, b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError("%s: not 8-bit RGBA" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prior[i]
            c = prior[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prior = line
    return width, height, rows


class Shot:
    def __init__(self, path):
        self.width, self.height, self.rows = read_png(path)
        self.scale = self.width / 320.0

    def pixel(self, x, y):
        """RGB at a design point (origin top left)."""
        px, py = int(x * self.scale), int(y * self.scale)
        o = px * 4
        return tuple(self.rows[py][o:o + 3])

    def mean(self, x, y, half=4):
        total, n = [0, 0, 0], 0
        for dy in range(-half, half + 1, 2):
            for dx in range(-half, half + 1, 2):
                for k, v in enumerate(self.pixel(x + dx, y + dy)):
                    total[k] += v
                n += 1
        return tuple(t / n for t in total)


def colour_distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


def board_from_shot(shot, empty_colour, threshold=12):
    """Which cells hold a block: a patch between a cell's centre and its top-left corner
    (clear of the goal's mark and the grid lines) compared with the empty board's colour."""
    grid = []
    for row in range(SIDE):
        line = []
        for column in range(SIDE):
            x, y = cell_centre(column, row)
            line.append(colour_distance(shot.mean(x - 12, y - 10), empty_colour) > threshold)
        grid.append(line)
    return grid


def grid_text(grid):
    return "\n".join("".join("#" if v else "." for v in line) for line in grid)


# --- Saved records, read without the game --------------------------------------------------------

def records(path):
    """The per-puzzle little-endian int32 records of a progress (.mvs) file; [] when absent."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    return [struct.unpack_from("<i", data, 4 * i)[0] for i in range(len(data) // 4)]


# One design point per pixel: steps and screenshot reads are in design points, so they mean the
# same as at the phone's size, and the software renderer fills a quarter of the pixels.
SMALL_FRAME = ["--size", "320x480"]

# A start's first steps until the main menu takes input: its fade is over (the retention check
# runs then) and its buttons have come in. Anchored on the log, not on a frame count from the
# start, so a slow start (the splash waits for the saved statistics) cannot lose the first tap.
MENU_READY = ["wait 60", "expect-log _lastDayCheckRetention", "wait 30"]
# A first start's steps until the privacy notice has slid in over the menu.
POLICY_SHOWN = ["wait 60", "expect-log POLICYDIALOG", "wait 40"]


def work_folder(keep, prefix):
    """The folder a run works in: keep (emptied first) when given, else a new temporary one."""
    if keep:
        shutil.rmtree(keep, ignore_errors=True)
        os.makedirs(keep)
        return os.path.abspath(keep)
    return tempfile.mkdtemp(prefix=prefix)


def run(program, data_dir, steps, cwd, name, device=None, timeout=600):
    """Runs the program headless through the steps; answers (exit status, log)."""
    script = os.path.join(cwd, name + ".script")
    with open(script, "w") as f:
        f.write("\n".join(steps) + "\n")
    command = [program, "--headless", "--verbose", "--script", script, "--data-dir", data_dir]
    command += ["--device", device] if device else SMALL_FRAME
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace",
                            timeout=timeout)
    log = result.stdout + result.stderr
    with open(os.path.join(cwd, name + ".log"), "w") as f:
        f.write(log)
    return result.returncode, log
