#!/usr/bin/env python3
"""Writes small TrueType and CFF fonts with fontTools, the seeds of the TrueType font fuzzer.

usage: make_font_seeds.py OUTPUT_FOLDER

Each font has a notdef, a space and four letters drawn as simple shapes, horizontal metrics, a
Unicode character map, a legacy kerning table and the naming a font loader expects.
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

GLYPHS = [".notdef", "space", "A", "V", "g", "eacute"]
CMAP = {0x20: "space", 0x41: "A", 0x56: "V", 0x67: "g", 0xE9: "eacute"}
ADVANCES = {".notdef": 500, "space": 250, "A": 600, "V": 600, "g": 520, "eacute": 540}
UPM = 1000


def draw(pen, name):
    """Simple outlines: a box, a triangle, a V, a ring with a curve, a square with a tick."""
    if name == ".notdef":
        pen.moveTo((50, 0)); pen.lineTo((450, 0)); pen.lineTo((450, 700)); pen.lineTo((50, 700))
        pen.closePath()
    elif name == "A":
        pen.moveTo((0, 0)); pen.lineTo((300, 700)); pen.lineTo((600, 0)); pen.closePath()
    elif name == "V":
        pen.moveTo((0, 700)); pen.lineTo((300, 0)); pen.lineTo((600, 700)); pen.closePath()
    elif name == "g":
        pen.moveTo((60, 0)); pen.qCurveTo((60, 500), (460, 500), (460, 0))
        pen.lineTo((460, -200)); pen.lineTo((60, -200)); pen.closePath()
    elif name == "eacute":
        pen.moveTo((40, 0)); pen.lineTo((500, 0)); pen.lineTo((500, 480)); pen.lineTo((40, 480))
        pen.closePath()
        pen.moveTo((200, 560)); pen.lineTo((340, 560)); pen.lineTo((400, 720)); pen.closePath()


def common(builder):
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap(CMAP)


def finish(builder, path):
    builder.setupHorizontalMetrics({name: (ADVANCES[name], 0) for name in GLYPHS})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    builder.setupPost()
    kern = newTable("kern")
    kern.version = 0
    subtable = KernTable_format_0()
    subtable.version = 0
    subtable.coverage = 1
    subtable.format = 0
    subtable.kernTable = {("A", "V"): -80, ("V", "A"): -80}
    kern.kernTables = [subtable]
    builder.font["kern"] = kern
    builder.save(path)


def truetype(path):
    builder = FontBuilder(UPM, isTTF=True)
    common(builder)
    glyphs = {}
    for name in GLYPHS:
        pen = TTGlyphPen(None)
        draw(pen, name)
        glyphs[name] = pen.glyph()
    builder.setupGlyf(glyphs)
    finish(builder, path)


def cff(path):
    builder = FontBuilder(UPM, isTTF=False)
    common(builder)
    charStrings = {}
    for name in GLYPHS:
        pen = T2CharStringPen(ADVANCES[name], None)
        draw(pen, name)
        charStrings[name] = pen.getCharString()
    builder.setupCFF("Seed-Regular", {"FullName": "Seed Regular"}, charStrings, {})
    finish(builder, path)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    truetype(os.path.join(sys.argv[1], "seed.ttf"))
    cff(os.path.join(sys.argv[1], "seed.otf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
