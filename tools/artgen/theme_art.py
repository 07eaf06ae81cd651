"""Themes: a palette and a few choices per file in assets/art/themes, turned into the theme's
sheet (blocks, its own play buttons, hint marks, backdrop, exits, pattern), its background
with the board painted in, its icon and its theme file."""

import math
import tomllib

import icons
from common_art import play_frames
from svgkit import (GOLD, WHITE, circle, contrast, darker, fmt, lighter, luminance, mix, path,
                    rect, svg, vgradient)
from templates import CELL, block, challenge_backdrop, hint_bracket

# Background: 360 x 696 points covers a 320-wide phone up to 19.5:9 and a 4:3 tablet; the
# image is centred on the window and never scaled, so the board sits at a fixed offset from
# the centre: x -150..150, y -182..118 (y up), i.e. (30, 230)-(330, 530) in the image.
BG_W, BG_H = 360.0, 696.0
BOARD_X = BG_W / 2 - 150.0
BOARD_Y = BG_H / 2 - 118.0
BOARD_SIDE = 300.0
FRAME_MARGIN = 8.0

EXIT_TYPES = ("right_n", "right_f", "left_n", "left_f")
FIRST_OWN_EXIT_ID = 6
PATTERN_ID = 15

BACKDROP_SHADE = 0.04  # the background darkens by this much toward its bottom

REQUIRED = ("id", "name", "title", "description")
PALETTE_KEYS = ("frame", "cells", "blocks", "goal", "fixed", "label", "backdrop")


class ThemeError(Exception):
    pass


class Theme:
    def __init__(self, source, data):
        for key in REQUIRED:
            if key not in data:
                raise ThemeError("%s: missing key %s" % (source, key))
        self.source = source
        self.id = int(data["id"])
        self.name = str(data["name"])
        self.title_text = str(data["title"])
        self.description_text = str(data["description"])
        self.palette = dict(data.get("palette", {}))
        for key in PALETTE_KEYS:
            if key not in self.palette:
                raise ThemeError("%s: palette lacks %s" % (source, key))
        if isinstance(self.palette["blocks"], str):
            self.palette["blocks"] = [self.palette["blocks"]]
        choices = data.get("choices", {})
        self.board = choices.get("board", "plain")
        self.block_face = choices.get("block_face", "flat")
        self.fixed_face = choices.get("fixed_face", "hatch")
        # Theme 0 plays with the plain names, so every other theme may fall back on them.
        self.own_buttons = bool(choices.get("own_buttons", self.id != 0))
        self.exit_style = choices.get("exit", "gate" if self.id >= FIRST_OWN_EXIT_ID else None)
        self.pattern = bool(choices.get("pattern", False))
        if self.pattern and self.id != PATTERN_ID:
            raise ThemeError("%s: only theme %d draws goboard_pattern" % (source, PATTERN_ID))
        if self.id >= FIRST_OWN_EXIT_ID and not self.exit_style:
            raise ThemeError("%s: ids from %d up need their own exit marks" % (
                source, FIRST_OWN_EXIT_ID))
        # Against the darker end of the background's gradient (BACKDROP_SHADE).
        ratio = contrast(self.palette["label"], darker(self.palette["backdrop"], BACKDROP_SHADE))
        if ratio < 4.5:
            raise ThemeError("%s: label on backdrop contrast %.2f is below 4.5" % (source, ratio))

    # Names the theme file and the sheets use.
    @property
    def tag(self):
        return "t%d" % self.id

    @property
    def sheet(self):
        return "theme-%d" % self.id

    @property
    def file_name(self):
        return "%s.plist" % self.name.lower()

    @property
    def background(self):
        return "gamebg.png" if self.id == 0 else "gamebg-%d.png" % self.id

    @property
    def icon(self):
        return "theme_icon_%d" % self.id

    @property
    def key_number(self):
        return self.id + 1

    @property
    def hint_suffix(self):
        return self.tag if self.own_buttons else ""

    @property
    def challenge_frame(self):
        return "challengeui_%s" % self.tag if self.own_buttons else "challengeui"

    def exit_frame(self, kind):
        return "exit_%s_%s" % (self.tag, kind)


def load_theme(path):
    with open(path, "rb") as handle:
        try:
            data = tomllib.load(handle)
        except tomllib.TOMLDecodeError as error:
            raise ThemeError("%s: %s" % (path, error))
    return Theme(path, data)


# ---------------------------------------------------------------- theme sheet

def block_frames(theme):
    p = theme.palette
    frames = []
    ordinary = 0
    for length, goal, horizontal in ((1, 0, 0), (1, 0, 1), (2, 0, 0), (2, 0, 1), (2, 1, 0),
                                     (2, 1, 1), (3, 0, 0), (3, 0, 1)):
        name = "b%d%d%d%d0" % (theme.id, length, goal, horizontal)
        if length == 1:
            colour = p["fixed"]
        elif goal:
            colour = p["goal"]
        else:
            colour = p["blocks"][ordinary % len(p["blocks"])]
            ordinary += 1
        frames.append((name, block(length, bool(horizontal), colour, theme.block_face,
                                   goal=bool(goal), fixed=length == 1,
                                   fixed_style=theme.fixed_face)))
    return frames


def button_colours(theme):
    p = theme.palette
    face = p["frame"]
    # White pictograms unless the frame colour is too light for them.
    ink = WHITE if contrast(WHITE, face) >= 3.0 else darker(face, 0.7)
    return face, ink


def exit_frames(theme):
    p = theme.palette
    frames = []
    for kind in EXIT_TYPES:
        left = kind.startswith("left")
        flipped = kind.endswith("_f")
        frames.append((theme.exit_frame(kind), own_exit(theme.exit_style, p, left, flipped)))
    return frames


def own_exit(style, p, left, flipped):
    """Exit marks for ids 6 and up are drawn facing their side: never flipped at run time.
    "_f" goes with the boards shown upside down, so it is the mirror top to bottom."""
    w, h = 24.0, 58.0
    if style == "gate":
        post = darker(p["frame"], 0.2)
        body = rect(6, 4, 12, h - 8, 6, "#" + lighter(p["cells"], 0.2), "#" + post, 2.0)
        body += rect(4, 3, 16, 6, 3, "#" + post)
        body += path("M12,14 C18,10 20,18 14,20 Z", "#" + mix(p["frame"], "7CB342", 0.5))
        body += icons.chevron(12, 36, 14, "#" + p["goal"], "right", 3.0)
    else:
        body = rect(5, 3, 14, h - 6, 5, "#" + darker(p["frame"], 0.3), extra=' fill-opacity="0.6"')
        body += icons.chevron(12, 20, 15, "#" + GOLD, "right", 3.2)
        body += icons.chevron(12, 36, 11, "#" + GOLD, "right", 2.4)
    transform = []
    if left:
        transform.append("translate(%s,0) scale(-1,1)" % fmt(w))
    if flipped:
        transform.append("translate(0,%s) scale(1,-1)" % fmt(h))
    if transform:
        body = '<g transform="%s">%s</g>' % (" ".join(transform), body)
    return svg(w, h, body)


def board_pattern(theme):
    """Inlaid corners over the marble board (drawn at the board's centre + 2 pt)."""
    w, h = 324.0, 328.0
    p = theme.palette
    body = ""
    for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        x = 2 + sx * (w - 4)
        y = 2 + sy * (h - 4)
        dx = 1 if sx == 0 else -1
        dy = 1 if sy == 0 else -1
        d = "M%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" % (
            fmt(x), fmt(y), fmt(x + dx * 40), fmt(y), fmt(x + dx * 14), fmt(y + dy * 14),
            fmt(x + dx * 14), fmt(y + dy * 14), fmt(x), fmt(y + dy * 40),
            fmt(x + dx * 14), fmt(y + dy * 14), fmt(x), fmt(y))
        body += path(d, "#" + p["goal"], "#" + lighter(p["goal"], 0.5), 1.2,
                     ' fill-opacity="0.85"')
        body += circle(x + dx * 9, y + dy * 9, 3, "#" + GOLD)
    return svg(w, h, body)


def theme_sheet(theme):
    frames = block_frames(theme)
    p = theme.palette
    if theme.own_buttons:
        face, ink = button_colours(theme)
        frames += play_frames(theme.tag, face, ink)
        # The hint's target marks are gold, as in daily mode, a shade deeper on light boards;
        # never the goal's colour, which would read as "goal".
        mark = GOLD if luminance(p["cells"]) < 0.4 else darker(GOLD, 0.12)
        frames.append(("hintguide_horz_" + theme.hint_suffix, hint_bracket(True, mark)))
        frames.append(("hintguide_vert_" + theme.hint_suffix, hint_bracket(False, mark)))
        box = p["backdrop"]
        panel_colour = mix(p["backdrop"], p["label"], 0.10)
        frames.append((theme.challenge_frame, challenge_backdrop(panel_colour, lighter(box, 0.1)
                                                                 if contrast(p["label"], lighter(box, 0.1)) >= 4.5 else box, 0.7)))
    if theme.exit_style and theme.id >= FIRST_OWN_EXIT_ID:
        frames += exit_frames(theme)
    if theme.pattern:
        frames.append(("goboard_pattern", board_pattern(theme)))
    return frames


# ---------------------------------------------------------------- background

def background(theme):
    p = theme.palette
    back = p["backdrop"]
    defs = vgradient("bg", lighter(back, BACKDROP_SHADE), darker(back, BACKDROP_SHADE))
    defs += vgradient("frame", lighter(p["frame"], 0.12), darker(p["frame"], 0.12))
    body = rect(0, 0, BG_W, BG_H, 0, "url(#bg)")
    fx, fy = BOARD_X - FRAME_MARGIN, BOARD_Y - FRAME_MARGIN
    fs = BOARD_SIDE + 2 * FRAME_MARGIN
    body += rect(fx, fy + 2, fs, fs, 14, "#000000", extra=' fill-opacity="0.18"')
    body += rect(fx, fy, fs, fs, 14, "url(#frame)", "#" + darker(p["frame"], 0.4))
    body += '<clipPath id="fr">%s</clipPath>' % rect(fx, fy, fs, fs, 14, "#000")
    body += frame_texture(theme, fx, fy, fs)
    body += rect(BOARD_X, BOARD_Y, BOARD_SIDE, BOARD_SIDE, 6, "#" + p["cells"],
                 "#" + darker(p["frame"], 0.3), 1.0)
    body += '<clipPath id="cells">%s</clipPath>' % rect(BOARD_X, BOARD_Y, BOARD_SIDE, BOARD_SIDE,
                                                        6, "#000")
    body += cells_texture(theme)
    groove = darker(p["cells"], 0.16)
    shine = lighter(p["cells"], 0.25)
    lines = ""
    for i in range(1, 6):
        v = BOARD_X + i * CELL
        lines += "M%s,%s L%s,%s " % (fmt(v), fmt(BOARD_Y), fmt(v), fmt(BOARD_Y + BOARD_SIDE))
        h = BOARD_Y + i * CELL
        lines += "M%s,%s L%s,%s " % (fmt(BOARD_X), fmt(h), fmt(BOARD_X + BOARD_SIDE), fmt(h))
    body += path(lines, stroke="#" + groove, sw=1.2)
    body += path(lines, stroke="#" + shine, sw=0.6,
                 extra=' transform="translate(0.9,0.9)" stroke-opacity="0.6"')
    return svg(BG_W, BG_H, body, defs)


def frame_texture(theme, fx, fy, fs):
    p = theme.palette
    if theme.board == "wood":
        lines = ""
        for i in range(9):
            y = fy + 4 + i * (fs - 8) / 8.0
            lines += "M%s,%s C%s,%s %s,%s %s,%s " % (fmt(fx), fmt(y), fmt(fx + fs * 0.3),
                                                     fmt(y - 3), fmt(fx + fs * 0.7), fmt(y + 3),
                                                     fmt(fx + fs), fmt(y))
        return path(lines, stroke="#" + darker(p["frame"], 0.25), sw=1.0,
                    extra=' stroke-opacity="0.5" clip-path="url(#fr)"')
    if theme.board == "metal":
        out = ""
        for cx, cy in ((fx + 4, fy + 4), (fx + fs - 4, fy + 4), (fx + 4, fy + fs - 4),
                       (fx + fs - 4, fy + fs - 4)):
            out += circle(cx, cy, 2.2, "#" + lighter(p["frame"], 0.4), "#" + darker(p["frame"], 0.5),
                          0.8)
        return out
    if theme.board == "stone":
        out = ""
        for i in range(24):
            a = i * 2.399
            x = fx + fs / 2 + math.cos(a) * fs * 0.52
            y = fy + fs / 2 + math.sin(a) * fs * 0.52
            out += circle(x, y, 1.5 + (i % 3), "#" + lighter(p["frame"], 0.2),
                          extra=' fill-opacity="0.5" clip-path="url(#fr)"')
        return out
    return ""


def cells_texture(theme):
    p = theme.palette
    if theme.board == "marble":
        vein = darker(p["cells"], 0.18)
        d = ""
        for i in range(6):
            y0 = BOARD_Y + 20 + i * 52
            d += "M%s,%s C%s,%s %s,%s %s,%s " % (
                fmt(BOARD_X), fmt(y0), fmt(BOARD_X + 90), fmt(y0 - 30 + i * 7),
                fmt(BOARD_X + 200), fmt(y0 + 40 - i * 5), fmt(BOARD_X + BOARD_SIDE), fmt(y0 + 12))
        return path(d, stroke="#" + vein, sw=1.1, extra=' stroke-opacity="0.7" clip-path="url(#cells)"')
    if theme.board == "paper":
        d = ""
        for i in range(1, 20):
            y = BOARD_Y + i * 15.0
            d += "M%s,%s L%s,%s " % (fmt(BOARD_X), fmt(y), fmt(BOARD_X + BOARD_SIDE), fmt(y))
        return path(d, stroke="#9DB7D5", sw=0.5, extra=' stroke-opacity="0.5" clip-path="url(#cells)"')
    return ""


# ---------------------------------------------------------------- theme file

def theme_file(theme):
    p = theme.palette
    r, g, b = (int(p["label"][i:i + 2], 16) for i in (0, 2, 4))
    data = {
        "ID": str(theme.id),
        "Name": theme.name,
        "Resources": [theme.sheet + ".plist"],
        "Color": [str(r), str(g), str(b)],
        "GameBG": theme.background,
        "ChallengeUI": theme.challenge_frame,
        "Icon": theme.icon,
        "Title": "theme_%02d" % theme.key_number,
        "DefaultTitle": theme.title_text,
        "Description": "theme_des_%02d" % theme.key_number,
        "DefaultDescription": theme.description_text,
    }
    if theme.own_buttons:
        data["NavigateButton"] = theme.tag
        data["GameButton"] = theme.tag
        data["HintGuide"] = theme.hint_suffix
    if theme.id >= FIRST_OWN_EXIT_ID:
        for kind in EXIT_TYPES:
            data[kind] = theme.exit_frame(kind)
    return data
