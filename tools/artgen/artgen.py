#!/usr/bin/env python3
"""artgen: the game's art as data.

  artgen.py plan --art DIR --remote PLIST --font TTF --db PUZZLES.DB --svg-dir DIR --out PLAN.cmake
      Writes the CMake lists of what the build makes (sheets and their sources, images,
      data files, thumbnails), read at configure time.
  artgen.py generate --art DIR --remote PLIST --font TTF --svg-dir DIR --bundle DIR --stamp FILE
      Writes every generated SVG (only those whose text changed, so the sheets that did not
      change are not packed again) and the theme property lists into the bundle.

DIR holds themes/*.toml (a palette and a few choices per theme), hand/*.svg (one-off
drawings); --remote names the remote-configuration defaults, whose "THEMES" list must name
only themes that exist; --font is the face the hand-drawn words are outlined from.
"""

import argparse
import glob
import os
import plistlib
import sqlite3
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common_art import HAND_FRAMES, common_sheets  # noqa: E402
from outline import Font, outline_text  # noqa: E402
from svgkit import GOLD, darker, lighter, rect, svg, vgradient  # noqa: E402
from theme_art import ThemeError, background, load_theme, theme_file, theme_sheet  # noqa: E402

THEME_FOLDER = "themes"            # bundle folder of the theme files ("Path")
HAND_IMAGES = ("morvantic",)      # hand-written image files (file name = stem + ".png")
NEW_THEME_IDS = ("15",)            # marked "new" in the themes menu
PACKS = 6                          # regular packs 0..5
THUMBS_PER_SHEET = 100


def fail(message):
    sys.stderr.write("error: %s\n" % message)
    sys.exit(1)


def load_themes(art):
    paths = sorted(glob.glob(os.path.join(art, "themes", "*.toml")))
    if not paths:
        fail("%s: no themes" % os.path.join(art, "themes"))
    themes = []
    try:
        for p in paths:
            themes.append(load_theme(p))
    except ThemeError as error:
        fail(str(error))
    ids = [t.id for t in themes]
    if len(set(ids)) != len(ids):
        fail("%s: two themes share an id" % os.path.join(art, "themes"))
    if 0 not in ids:
        fail("%s: no theme has id 0, the default" % os.path.join(art, "themes"))
    names = [t.name.lower() for t in themes]
    if len(set(names)) != len(names):
        fail("%s: two themes share a name" % os.path.join(art, "themes"))
    return sorted(themes, key=lambda t: t.id)


def loading_bar():
    """Two states stacked: the empty track above, the full bar below."""
    w, h = 200.0, 12.0
    defs = vgradient("track", "E4E8EE", "CBD2DC") + vgradient("fill", lighter(GOLD, 0.25),
                                                               darker(GOLD, 0.12))
    body = rect(1, 1, w - 2, h - 2, 5, "url(#track)", "#A7B0BD", 1.0)
    body += rect(1, h + 1, w - 2, h - 2, 5, "url(#track)", "#A7B0BD", 1.0)
    body += rect(1.5, h + 1.5, w - 3, h - 3, 4.5, "url(#fill)", "#" + darker(GOLD, 0.35), 1.0)
    body += rect(4, h + 2.5, w - 8, 2.5, 1.25, "#FFFFFF", extra=' fill-opacity="0.45"')
    return svg(w, 2 * h, body, defs)


def build(art, font_path):
    """Everything the art makes: {sheet: [(frame, svg text)]}, {image: svg text}."""
    themes = load_themes(art)
    font = Font(font_path)
    sheets = {}
    for name, frames in common_sheets(themes):
        sheets[name] = [(f, text) for f, text in frames]
    for stem, sheet in HAND_FRAMES.items():
        sheets[sheet].append((stem, hand_drawn(art, stem, font)))
    for theme in themes:
        sheets[theme.sheet] = theme_sheet(theme)
    images = {"loading_bar": loading_bar()}
    for stem in HAND_IMAGES:
        images[stem] = hand_drawn(art, stem, font)
    for theme in themes:
        images[os.path.splitext(theme.background)[0]] = background(theme)
    seen = {}
    for sheet, frames in sheets.items():
        for frame, _ in frames:
            if frame in seen:
                fail("frame %s is made for both %s and %s" % (frame, seen[frame], sheet))
            seen[frame] = sheet
    return themes, sheets, images


def hand_drawn(art, stem, font):
    """A hand-written SVG with its words turned into outlines."""
    p = os.path.join(art, "hand", stem + ".svg")
    try:
        with open(p, encoding="utf-8") as handle:
            return outline_text(handle.read(), font, p)
    except (OSError, ValueError) as error:
        fail("%s: %s" % (p, error))


def source_path(svg_dir, group, stem):
    return os.path.join(svg_dir, group, stem + ".svg")


def remote_theme_names(p):
    try:
        with open(p, "rb") as handle:
            data = plistlib.load(handle)
    except (OSError, plistlib.InvalidFileException, ValueError) as error:
        fail("%s: %s" % (p, error))
    text = data.get("THEMES") if isinstance(data, dict) else None
    if not isinstance(text, str) or not text:
        fail("%s: no THEMES text" % p)
    return text.split(",")


def check_remote_list(remote, themes):
    known = {t.name.lower() for t in themes}
    for name in remote_theme_names(remote):
        if name.lower() not in known:
            fail("%s: THEMES names %r, which no theme has" % (remote, name))


def thumbnail_names(db):
    try:
        connection = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
        packs = dict(connection.execute("SELECT pack, puzzles FROM packs").fetchall())
        daily = dict(connection.execute("SELECT pack, puzzles FROM daily_packs").fetchall())
        connection.close()
    except sqlite3.Error as error:
        fail("%s: %s" % (db, error))
    names = []
    for pack in range(PACKS):
        count = packs.get(pack, 0)
        for sheet in range((count + THUMBS_PER_SHEET - 1) // THUMBS_PER_SHEET):
            names.append("thumb%04d.png" % (pack * 100 + sheet))
    for sheet in range((daily.get(0, 0) + THUMBS_PER_SHEET - 1) // THUMBS_PER_SHEET):
        names.append("thumbda%04d.png" % sheet)
    return names


def cmake_list(values):
    return " ".join('"%s"' % v.replace("\\", "/") for v in values)


def plan(args):
    themes, sheets, images = build(args.art, args.font)
    check_remote_list(args.remote, themes)
    lines = ["# Made by tools/artgen/artgen.py plan; do not edit."]
    lines.append("set(ART_SHEETS %s)" % cmake_list(sorted(sheets)))
    generated = []
    for sheet in sorted(sheets):
        sources = [source_path(args.svg_dir, sheet, f) for f, _ in sheets[sheet]]
        generated += sources
        lines.append("set(ART_SHEET_SOURCES_%s %s)" % (sheet.replace("-", "_"),
                                                        cmake_list(sources)))
    image_sources = [source_path(args.svg_dir, "images", stem) for stem in sorted(images)]
    generated += image_sources
    lines.append("set(ART_IMAGE_SOURCES %s)" % cmake_list(image_sources))
    data = ["themes.plist"] + ["%s/%s" % (THEME_FOLDER, t.file_name) for t in themes]
    lines.append("set(ART_DATA_FILES %s)" % cmake_list(data))
    lines.append("set(ART_GENERATED_SVGS %s)" % cmake_list(generated))
    lines.append("set(ART_THUMBNAILS %s)" % cmake_list(thumbnail_names(args.db)))
    lines.append("set(ART_THEME_IDS %s)" % " ".join(str(t.id) for t in themes))
    text = "\n".join(lines) + "\n"
    write_if_changed(args.out, text.encode("utf-8"))


def write_if_changed(path, data):
    try:
        with open(path, "rb") as handle:
            if handle.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as handle:
        handle.write(data)
    os.replace(temporary, path)


def generate(args):
    themes, sheets, images = build(args.art, args.font)
    check_remote_list(args.remote, themes)
    for sheet, frames in sheets.items():
        for frame, content in frames:
            write_if_changed(source_path(args.svg_dir, sheet, frame), content.encode("utf-8"))
    for stem, content in images.items():
        write_if_changed(source_path(args.svg_dir, "images", stem), content.encode("utf-8"))
    index = {"NewThemesIDs": list(NEW_THEME_IDS), "Path": THEME_FOLDER,
             "Themes": [t.file_name for t in themes]}
    write_if_changed(os.path.join(args.bundle, "themes.plist"),
                     plistlib.dumps(index, sort_keys=True))
    for theme in themes:
        write_if_changed(os.path.join(args.bundle, THEME_FOLDER, theme.file_name),
                         plistlib.dumps(theme_file(theme), sort_keys=True))
    with open(args.stamp, "w") as handle:
        handle.write("generated\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    for command, extra in (("plan", ("--db", "--out")), ("generate", ("--bundle", "--stamp"))):
        p = sub.add_parser(command)
        for option in ("--art", "--remote", "--font", "--svg-dir") + extra:
            p.add_argument(option, required=True)
    args = parser.parse_args()
    if args.command == "plan":
        plan(args)
    else:
        generate(args)


if __name__ == "__main__":
    main()
