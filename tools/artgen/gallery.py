#!/usr/bin/env python3
"""gallery: headless pictures of the bundle's art, to judge it as a player would.

  gallery.py --bundle DIR --out DIR --svgimage PROGRAM --db PUZZLES.DB
             [--program GAME] [--screens DIR] [--cross] [--only PATTERN]...
             [--languages CODE,CODE...]

Writes, for the phone ("images/hd") and the tablet ("images/ipad") scales:
  sheets-<scale>-<sheet>[-n].png   every frame of a sheet on a checkerboard, with its name;
  board-<scale>-<theme>.png        each theme's play screen: background with its board, a
                                   sample puzzle's blocks, the hint marks, the exit, the play
                                   row, the challenge backdrop and its labels in the theme
                                   colour;
  screen-<script>-<look>-<device>-<shot>.png
                                   each script of --screens run through the program headless
                                   in three looks (English with Maple, Japanese with Candy,
                                   Thai with Marble; --cross: every language with every
                                   theme; --languages: those languages, each with one of
                                   the three themes in turn), one picture per `shot` step;
and index.html showing them, the looks of each screen side by side. The pictures are composed as SVG over the bundle's own
pages and rasterised by the project's svgimage tool.
"""

import argparse
import fnmatch
import glob
import html
import os
import plistlib
import re
import shutil
import sqlite3
import subprocess
import sys

SCALES = (("phone", "images/hd", 2), ("tablet", "images/ipad", 4))
MAX_PAGE_POINTS = 1000.0        # the rasteriser refuses sources above 1024 points a side
SHEET_PAGE_WIDTH = 760.0
LABEL_HEIGHT = 14.0
BG_W, BG_H = 360.0, 696.0
PHONE_W, PHONE_H = 320.0, 568.0  # the board pictures show a 16:9 phone's window


class Frames:
    """Every frame of every sheet of one scale folder: name -> (page file, x, y, w, h)."""

    def __init__(self, folder, local):
        self.frames = {}
        self.sheets = {}
        for plist in sorted(glob.glob(os.path.join(folder, "*.plist"))):
            with open(plist, "rb") as handle:
                data = plistlib.load(handle)
            if "frames" not in data:
                continue
            page = data["metadata"]["textureFileName"]
            shutil.copyfile(os.path.join(folder, page), os.path.join(local, page))
            sheet = os.path.splitext(os.path.basename(plist))[0]
            w, h = (int(v) for v in re.findall(r"-?\d+", data["metadata"]["size"]))
            names = []
            for name, entry in sorted(data["frames"].items()):
                x, y, fw, fh = (int(v) for v in re.findall(r"-?\d+", entry["frame"]))
                self.frames[name] = (page, x, y, fw, fh, w, h)
                names.append(name)
            self.sheets[sheet] = names

    def image(self, name, x, y, scale, rel, flip_x=False, flip_y=False, anchor=(0.5, 0.5),
              opacity=1.0):
        """The frame placed with its anchor at (x, y) points (SVG coordinates)."""
        page, fx, fy, fw, fh, pw, ph = self.frames[name]
        w, h = fw / scale, fh / scale
        left, top = x - anchor[0] * w, y - (1 - anchor[1]) * h
        inner = ('<svg x="%g" y="%g" width="%g" height="%g" viewBox="%d %d %d %d">'
                 '<image href="%s/%s" width="%d" height="%d"/></svg>' % (
                     left, top, w, h, fx, fy, fw, fh, rel, page, pw, ph))
        if flip_x or flip_y:
            cx, cy = left + w / 2, top + h / 2
            inner = '<g transform="translate(%g,%g) scale(%d,%d) translate(%g,%g)">%s</g>' % (
                cx, cy, -1 if flip_x else 1, -1 if flip_y else 1, -cx, -cy, inner)
        if opacity < 1.0:
            inner = '<g opacity="%g">%s</g>' % (opacity, inner)
        return inner

    def size(self, name, scale):
        _, _, _, fw, fh, _, _ = self.frames[name]
        return fw / scale, fh / scale


def checkerboard(w, h):
    return ('<defs><pattern id="check" width="16" height="16" patternUnits="userSpaceOnUse">'
            '<rect width="16" height="16" fill="#FFFFFF"/><rect width="8" height="8" fill="#D8D8D8"/>'
            '<rect x="8" y="8" width="8" height="8" fill="#D8D8D8"/></pattern></defs>'
            '<rect width="%g" height="%g" fill="url(#check)"/>' % (w, h))


def text(x, y, value, size=8.0, colour="#222222", anchor="middle", bold=False):
    return ('<text x="%g" y="%g" font-family="Liberation Sans" font-size="%g" fill="%s" '
            'text-anchor="%s"%s>%s</text>' % (x, y, size, colour, anchor,
                                              ' font-weight="bold"' if bold else "",
                                              html.escape(value)))


def render(svgimage, svg_path, out_dir, scale):
    subprocess.run([svgimage, "--scale", str(scale), "--out-dir", out_dir, svg_path], check=True)


def sheet_pages(frames, sheet, scale, rel):
    """Lays the frames of one sheet out in rows; yields (body, width, height) per page."""
    pages = []
    items, x, y, row_h = [], 8.0, 24.0, 0.0
    for name in frames.sheets[sheet]:
        w, h = frames.size(name, scale)
        cell_w = max(w, len(name) * 4.6) + 12
        if x + cell_w > SHEET_PAGE_WIDTH and items:
            x, y, row_h = 8.0, y + row_h + LABEL_HEIGHT + 10, 0.0
        if y + h + LABEL_HEIGHT > MAX_PAGE_POINTS and items:
            pages.append((items, y + row_h + LABEL_HEIGHT + 10))
            items, x, y, row_h = [], 8.0, 24.0, 0.0
        items.append((name, x, y, w, h, cell_w))
        x += cell_w + 6
        row_h = max(row_h, h)
    pages.append((items, y + row_h + LABEL_HEIGHT + 10))
    out = []
    for index, (items, height) in enumerate(pages):
        body = checkerboard(SHEET_PAGE_WIDTH, height)
        body += text(8, 15, "%s (%d frames)" % (sheet, len(frames.sheets[sheet])), 11, "#000",
                     "start", True)
        for name, x, y, w, h, cell_w in items:
            body += ('<rect x="%g" y="%g" width="%g" height="%g" fill="none" stroke="#FF00FF" '
                     'stroke-width="0.5" stroke-dasharray="2,2"/>' % (x + (cell_w - w) / 2, y, w, h))
            body += frames.image(name, x + cell_w / 2, y, scale, rel, anchor=(0.5, 1.0))
            body += text(x + cell_w / 2, y + h + 10, name, 7.5)
        out.append((index, body, height))
    return out


def sample_boards(db):
    """A regular puzzle (exit on the right) and a fixed-block puzzle shown mirrored (type 5,
    exit on the left), as (blocks, exit side) with blocks (column, row, horizontal, goal,
    length) in their shown cells."""
    connection = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
    regular = connection.execute("SELECT board FROM puzzles WHERE pack=1 AND puzzle=7").fetchone()[0]
    daily = connection.execute("SELECT board FROM daily_puzzles WHERE pack=0 AND puzzletype=5 "
                               "ORDER BY puzzle LIMIT 1").fetchone()[0]
    connection.close()
    blocks = []
    for record in regular.split():
        c, r, horizontal, goal, length = (int(v) for v in record.split(","))
        blocks.append((c, r, horizontal, goal, length))
    mirrored = []
    cells = list(daily)
    for index, ch in enumerate(cells):
        if ch == ".":
            continue
        c, r = index % 6, index // 6
        horizontal = 1 if ch in "23X" else 0
        length = 1 if ch == "#" else 3 if ch in "3C" else 2
        for i in range(length):
            cells[index + (i if horizontal else 6 * i)] = "."
        shown_width = length if horizontal else 1
        mirrored.append((6 - c - shown_width, r, horizontal, 1 if ch == "X" else 0, length))
    return [(blocks, "right"), (mirrored, "left")]


def theme_files(bundle):
    with open(os.path.join(bundle, "themes.plist"), "rb") as handle:
        index = plistlib.load(handle)
    themes = []
    for name in index["Themes"]:
        with open(os.path.join(bundle, index["Path"], name), "rb") as handle:
            themes.append(plistlib.load(handle))
    return themes


def board_picture(frames, theme, sample, scale, rel, bundle_rel):
    blocks, exit_side = sample
    tid = int(theme["ID"])
    r, g, b = (int(v) for v in theme["Color"])
    colour = "#%02X%02X%02X" % (r, g, b)
    cx, cy = BG_W / 2, BG_H / 2
    button = lambda base: (theme["GameButton"] + "-" + base) if theme.get("GameButton") else base
    nav = lambda base: (theme["NavigateButton"] + "-" + base) if theme.get("NavigateButton") else base
    # Daily mode (the left-exit sample) always uses the plain hint marks.
    hint = lambda base: (base + "_" + theme["HintGuide"]) if theme.get("HintGuide") and \
        exit_side == "right" else base
    body = '<image href="%s/%s" width="%g" height="%g"/>' % (bundle_rel, theme["GameBG"], BG_W, BG_H)
    if tid == 15:
        body += frames.image("goboard_pattern", cx, cy + 30, scale, rel)
    body += frames.image(theme.get("ChallengeUI", "challengeui"), cx, cy - 124, scale, rel,
                         anchor=(0.5, 0.0))
    top = cy - 202
    body += text(cx + 107, top + 6, "Moves", 16, colour, bold=True)
    body += text(cx + 107, top + 36, "12", 32, colour, bold=True)
    body += text(cx + 107, top + 70, "Record: --/9", 12, colour, bold=True)
    body += text(cx - 47, top + 6, "Puzzle", 16, colour, bold=True)
    body += text(cx - 47, top + 36, "8", 32, colour, bold=True)
    body += text(cx - 47, top + 70, "Intermediate", 12, colour, bold=True)
    body += frames.image(nav("btn_navleft"), cx - 124, top + 30, scale, rel)
    body += frames.image(nav("btn_navright"), cx + 30, top + 30, scale, rel)
    ox, oy = cx - 150, cy - 118
    goal_row = 2
    hinted = None
    for c, row, horizontal, goal, length in blocks:
        shown_h = 1 if length == 1 else horizontal
        name = "b%d%d%d%d0" % (tid, length, goal, shown_h)
        w = 50 * (length if shown_h else 1)
        h = 50 * (1 if shown_h else length)
        body += frames.image(name, ox + 50 * c + w / 2, oy + 50 * row + h / 2, scale, rel)
        if goal:
            goal_row = row
        elif hinted is None and length > 1:
            hinted = (c, row, horizontal, length)
    # The exit beside the goal block's row, straddling the edge of a 320-wide window; themes
    # below 6 flip the plain mark for the left side, the others draw their own.
    key = "right_n" if exit_side == "right" else "left_n"
    exit_name = "exit" if tid < 6 else theme.get(key, "exit")
    ew, eh = frames.size(exit_name, scale)
    ey = oy + 50 * goal_row + 25
    if exit_side == "right":
        body += frames.image(exit_name, cx + PHONE_W / 2 - 4.9, ey, scale, rel)
    else:
        body += frames.image(exit_name, cx - PHONE_W / 2 + 4.9, ey, scale, rel,
                             flip_x=tid < 6)
    if hinted:
        c, row, horizontal, length = hinted
        w = 50 * (length if horizontal else 1)
        h = 50 * (1 if horizontal else length)
        arrow = "hintguide_right" if horizontal else "hintguide_down"
        body += frames.image(arrow, ox + 50 * c + w / 2, oy + 50 * row + h / 2, scale, rel)
        # The target marks one cell further on.
        if horizontal:
            tx, ty = ox + 50 * (c + 1), oy + 50 * row + 25
            mw, _ = frames.size(hint("hintguide_horz"), scale)
            body += frames.image(hint("hintguide_horz"), tx + mw / 2, ty, scale, rel)
            body += frames.image(hint("hintguide_horz"), tx + w - mw / 2, ty, scale, rel, flip_x=True)
        else:
            tx, ty = ox + 50 * c + 25, oy + 50 * (row + 1)
            _, mh = frames.size(hint("hintguide_vert"), scale)
            body += frames.image(hint("hintguide_vert"), tx, ty + mh / 2, scale, rel)
            body += frames.image(hint("hintguide_vert"), tx, ty + h - mh / 2, scale, rel, flip_y=True)
    pw, _ = frames.size(button("btn_pause"), scale)
    spacing = pw + (300 - 4 * pw) / 3
    row_y = cy + 182 + 29
    for i, base in enumerate(("btn_pause", "btn_hint", "btn_undo_disabled", "btn_reset")):
        body += frames.image(button(base), ox + pw / 2 + i * spacing, row_y, scale, rel)
    body += text(ox + pw / 2 + spacing + 4, row_y + 6, "3", 18, "#000000", bold=True)
    body += frames.image("cellstar2", cx - 47, top + 50, scale, rel, opacity=0.0)
    # Only the phone window is shown; the dashed line marks the 320 x 480 design window.
    view_x, view_y = (BG_W - PHONE_W) / 2, (BG_H - PHONE_H) / 2
    body += ('<rect x="%g" y="%g" width="320" height="480" fill="none" stroke="#FF00FF" '
             'stroke-width="0.75" stroke-dasharray="4,3"/>' % (view_x, cy - 240))
    doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="%g %g %g %g">'
           '%s</svg>\n' % (PHONE_W, PHONE_H, view_x, view_y, PHONE_W, PHONE_H, body))
    return doc


def images_page(frames_folder, local, label, scale, thumbs):
    """The splash as it first looks (white, the logo, the bar filled to four sevenths) and a
    thumbnail sheet of each kind."""
    for name in ("morvantic.png", "loading_bar.png") + thumbs:
        shutil.copyfile(os.path.join(frames_folder, name), os.path.join(local, name))
    logo_w, logo_h = png_size(os.path.join(local, "morvantic.png"))
    bar_w, bar_h = png_size(os.path.join(local, "loading_bar.png"))
    logo_w, logo_h, bar_w, bar_h = (v / scale for v in (logo_w, logo_h, bar_w, bar_h))
    w, h = 320.0, 480.0
    body = '<rect width="%g" height="%g" fill="#FFFFFF"/>' % (w, h)
    body += '<image href="%s/morvantic.png" x="%g" y="%g" width="%g" height="%g"/>' % (
        label, (w - logo_w) / 2, (h - logo_h) / 2, logo_w, logo_h)
    body += text(w / 2, h - 18 + 4, "(c) Morvantic", 10, "#000000")
    bx, by = (w - bar_w) / 2, h - 40 - bar_h / 4
    half = bar_h / 2
    body += ('<svg x="%g" y="%g" width="%g" height="%g" viewBox="0 0 %g %g"><image href="%s/loading_bar.png" '
             'width="%g" height="%g"/></svg>' % (bx, by, bar_w, half, bar_w, half, label, bar_w, bar_h))
    filled = bar_w * 4 / 7
    body += ('<svg x="%g" y="%g" width="%g" height="%g" viewBox="0 %g %g %g"><image href="%s/loading_bar.png" '
             'width="%g" height="%g"/></svg>' % (bx, by, filled, half, half, filled, half, label, bar_w, bar_h))
    pages = [("splash", '<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g">%s</svg>\n'
              % (w, h, body))]
    for name in thumbs:
        pages.append((os.path.splitext(name)[0], '<svg xmlns="http://www.w3.org/2000/svg" width="440" '
                      'height="440"><image href="%s/%s" width="440" height="440"/></svg>\n' % (label, name)))
    return pages


def png_size(path):
    with open(path, "rb") as handle:
        head = handle.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


# The languages and themes of the looks: (language id from languages.txt, label) and
# (theme id, label).
LANGUAGES = ((0, "en"), (8, "ja"), (15, "th"))
THEMES = ((0, "maple"), (4, "candy"), (15, "marble"))
DEVICES = ("phone", "tablet")
# The design window is 320 points wide on the phone; the tablet's 3:4 frame shows 360 points
# at the same height, its screens centred in them: script points move right by the half.
DESIGN_SHIFT = {"phone": 0.0, "tablet": 20.0}
# A fresh install is first started with this script: it accepts the privacy notice, then the
# language and theme of the look are written into the saved settings. For the scripts of a
# first start the notice is left unanswered, so it comes again in the look's language.
PREPARE = "wait 240\ntap 160 392\nwait 60\n"
PREPARE_UNANSWERED = "wait 240\n"


def languages_by_code(codes):
    """(language id, code) for each code ("es", "zh-Hans", ...) of the game's language list."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                        "strings", "languages.txt")
    known = {}
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            words = line.split()
            if len(words) >= 2 and not line.startswith("#"):
                known[words[1]] = int(words[0])
    missing = [code for code in codes if code not in known]
    if missing:
        raise SystemExit("gallery: unknown language code(s): %s (known: %s)"
                         % (", ".join(missing), ", ".join(known)))
    return tuple((known[code], code) for code in codes)


def looks(cross, languages=None):
    """(language id, theme id, label) of every look: each language with its own theme side by
    side (three looks), or every language with every theme; `languages` ((id, code) pairs)
    replaces the three languages, the themes taken in turn."""
    if languages:
        return [(lid, THEMES[index % len(THEMES)][0],
                 "%s-%s" % (lab, THEMES[index % len(THEMES)][1]))
                for index, (lid, lab) in enumerate(languages)]
    if cross:
        return [(lid, tid, "%s-%s" % (lab, theme)) for lid, lab in LANGUAGES
                for tid, theme in THEMES]
    return [(lid, tid, "%s-%s" % (lab, theme))
            for (lid, lab), (tid, theme) in zip(LANGUAGES, THEMES)]


def shifted(script_text, dx):
    """The script with every tap and drag moved dx points right; in the top bar the buttons
    keep to the window's corners, so there the left ones stay and the right ones move 2 dx."""
    if not dx:
        return script_text
    out = []
    for line in script_text.splitlines():
        words = line.split()
        if words and words[0] in ("tap", "drag") and len(words) >= 3:
            for index in ((1,) if words[0] == "tap" else (1, 3)):
                x, y = float(words[index]), float(words[index + 1])
                move = dx
                if y < 60:
                    move = 0.0 if x < 100 else 2 * dx if x > 220 else dx
                words[index] = "%g" % (x + move)
            line = " ".join(words)
        out.append(line)
    return "\n".join(out) + "\n"


def saved_database(data):
    for root, _, names in os.walk(data):
        for name in names:
            if name.endswith(".db"):
                path = os.path.join(root, name)
                with sqlite3.connect(path) as db:
                    if db.execute("SELECT count(*) FROM sqlite_master "
                                  "WHERE name='config'").fetchone()[0]:
                        return path
    return None


def prepare_data(program, device, data, language, theme, answer=True):
    """A first start on `data` that accepts the privacy notice (unless not `answer`), then
    the look's language and theme written into the saved data."""
    os.makedirs(data, exist_ok=True)
    prep = os.path.join(data, "..", "prepare.txt")
    with open(prep, "w") as handle:
        handle.write(PREPARE if answer else PREPARE_UNANSWERED)
    result = subprocess.run([program, "--headless", "--verbose", "--device", device,
                             "--data-dir", data, "--script", prep], capture_output=True, text=True)
    path = saved_database(data)
    if path is None:
        sys.stderr.write("gallery: no saved settings after the first start on %s:\n%s"
                         % (device, result.stderr))
        return False
    with sqlite3.connect(path) as db:
        db.execute("UPDATE config SET language=?, theme=?, "
                   "config_version=max(config_version,1)", (language, theme))
    return True


def screens(program, scripts, out, shots, cross=False, only=None, languages=None):
    """The game's screens: every *.script under `scripts` (or those whose name matches
    `only`) is run headless through the program on a phone and a tablet in every look, each
    run on its own prepared data folder and in its own working folder; every `shot NAME.png`
    the script takes becomes screen-<script>-<look>-<device>-NAME.png. For a script whose
    name starts with "fresh" (the first start: splash and privacy notice) the privacy notice
    is left unanswered by the preparing start.
    Returns {script: {shot: {(look, device): picture}}} for the side-by-side pages."""
    table = {}
    if not program or not os.path.exists(program) or not scripts or not os.path.isdir(scripts):
        return table
    program = os.path.abspath(program)
    for script in sorted(glob.glob(os.path.join(scripts, "*.script"))):
        name = os.path.splitext(os.path.basename(script))[0]
        if only and not any(fnmatch.fnmatch(name, pattern) for pattern in only):
            continue
        with open(script) as handle:
            text = handle.read()
        fresh = name.startswith("fresh")
        for language, theme, look in looks(cross, languages):
            for device in DEVICES:
                run = os.path.join(out, "runs", "%s-%s-%s" % (name, look, device))
                shutil.rmtree(run, ignore_errors=True)
                data = os.path.join(run, "data")
                os.makedirs(data)
                if not prepare_data(program, device, data, language, theme, not fresh):
                    continue
                steps = os.path.join(run, "steps.txt")
                with open(steps, "w") as handle:
                    handle.write(shifted(text, DESIGN_SHIFT[device]))
                env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
                result = subprocess.run([program, "--headless", "--verbose", "--device", device,
                                         "--data-dir", data, "--script", steps],
                                        cwd=run, capture_output=True, text=True, env=env)
                with open(os.path.join(run, "log.txt"), "w") as handle:
                    handle.write(result.stdout + result.stderr)
                if result.returncode != 0:
                    sys.stderr.write("gallery: %s %s on %s failed (see %s):\n%s"
                                     % (name, look, device, run, result.stderr[-2000:]))
                for png in sorted(glob.glob(os.path.join(run, "*.png")),
                                  key=os.path.getmtime):
                    shot = os.path.splitext(os.path.basename(png))[0]
                    final = "screen-%s-%s-%s-%s.png" % (name, look, device, shot)
                    shutil.move(png, os.path.join(out, final))
                    shots.append(("Screens (%s, %s)" % (look, device), final))
                    table.setdefault(name, {}).setdefault(shot, {})[(look, device)] = final
    return table


def side_by_side(table):
    """HTML: per script, a row per shot with every look and device next to each other."""
    page = []
    for name, rows in table.items():
        columns = []
        for cells in rows.values():
            for key in cells:
                if key not in columns:
                    columns.append(key)
        page.append("<h2>Screens: %s</h2><table><tr><th></th>%s</tr>" % (
            html.escape(name), "".join("<th>%s<br>%s</th>" % (html.escape(look), device)
                                       for look, device in columns)))
        for shot, cells in rows.items():
            page.append("<tr><th>%s</th>%s</tr>" % (html.escape(shot), "".join(
                "<td><a href='%s'><img src='%s' loading='lazy'></a></td>" % (
                    html.escape(cells[key]), html.escape(cells[key])) if key in cells
                else "<td></td>" for key in columns)))
        page.append("</table>")
    return page


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--svgimage", required=True)
    parser.add_argument("--db", required=True)
    parser.add_argument("--program")
    parser.add_argument("--screens")
    parser.add_argument("--cross", action="store_true",
                        help="every language with every theme (nine looks, not three)")
    parser.add_argument("--only", action="append",
                        help="only the screen scripts whose name matches this pattern "
                             "(may be repeated); skips the art sheets and boards")
    parser.add_argument("--languages",
                        help="comma-separated language codes (es,de,ru...) for the screens "
                             "instead of English, Japanese and Thai")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    work = os.path.join(out, "src")
    os.makedirs(work, exist_ok=True)
    shots = []
    samples = sample_boards(args.db)
    themes = theme_files(args.bundle)
    if not args.only:
        for label, folder, scale in SCALES:
            local = os.path.join(work, label)
            os.makedirs(local, exist_ok=True)
            frames = Frames(os.path.join(args.bundle, folder), local)
            for theme in themes:
                shutil.copyfile(os.path.join(args.bundle, folder, theme["GameBG"]),
                                os.path.join(local, theme["GameBG"]))
            for sheet in sorted(frames.sheets, key=lambda s: (not s.startswith("common"), s)):
                for index, body, height in sheet_pages(frames, sheet, scale, label):
                    stem = "sheets-%s-%s%s" % (label, sheet, "-%d" % index if index else "")
                    doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g">%s</svg>\n'
                           % (SHEET_PAGE_WIDTH, height, body))
                    path = os.path.join(work, stem + ".svg")
                    with open(path, "w") as handle:
                        handle.write(doc)
                    render(args.svgimage, path, out, scale)
                    shots.append(("Sheets (%s)" % label, stem + ".png"))
            for name, doc in images_page(os.path.join(args.bundle, folder), local, label, scale,
                                         ("thumb0000.png", "thumbda0000.png")):
                stem = "image-%s-%s" % (label, name)
                path = os.path.join(work, stem + ".svg")
                with open(path, "w") as handle:
                    handle.write(doc)
                render(args.svgimage, path, out, 2)
                shots.append(("Image files (%s)" % label, stem + ".png"))
            for theme in themes:
                for sample, kind in zip(samples, ("", "-fixedblock")):
                    stem = "board-%s-%02d-%s%s" % (label, int(theme["ID"]), theme["Name"].lower(), kind)
                    path = os.path.join(work, stem + ".svg")
                    with open(path, "w") as handle:
                        handle.write(board_picture(frames, theme, sample, scale, label, label))
                    render(args.svgimage, path, out, scale)
                    shots.append(("Boards (%s)" % label, stem + ".png"))
    languages = languages_by_code(args.languages.split(",")) if args.languages else None
    table = screens(args.program, args.screens, out, shots, args.cross, args.only, languages)
    sections = {}
    for section, png in shots:
        if not section.startswith("Screens"):
            sections.setdefault(section, []).append(png)
    page = ["<!doctype html><meta charset='utf-8'><title>Parvolux art gallery</title>",
            "<style>body{font-family:sans-serif;background:#eee}img{max-width:100%;"
            "border:1px solid #999;margin:4px;background:#fff}figure{display:inline-block;"
            "vertical-align:top}td img{width:220px}td,th{vertical-align:top;text-align:left;"
            "font-size:12px}</style>", "<h1>Parvolux art gallery</h1>"]
    page += side_by_side(table)
    for section, pngs in sections.items():
        page.append("<h2>%s</h2>" % html.escape(section))
        for png in pngs:
            page.append("<figure><img src='%s' loading='lazy'><figcaption>%s</figcaption></figure>"
                        % (html.escape(png), html.escape(png)))
    with open(os.path.join(out, "index.html"), "w") as handle:
        handle.write("\n".join(page) + "\n")
    print("gallery: %d pictures in %s" % (len(shots), os.path.join(out, "index.html")))


if __name__ == "__main__":
    main()
