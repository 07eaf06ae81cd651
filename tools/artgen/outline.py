"""Turns the <text> elements of a hand-drawn SVG into outlines from a font file, so the
rasteriser never needs the system's font machinery and the words look the same on every
machine."""

import re
import xml.etree.ElementTree as ET

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

SVG_NS = "http://www.w3.org/2000/svg"
# Attributes of a <text> that describe the words, not their paint.
TEXT_ONLY = {"x", "y", "font-family", "font-weight", "font-size", "text-anchor", "textLength",
             "lengthAdjust", "letter-spacing"}

ET.register_namespace("", SVG_NS)


class Font:
    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.units = float(self.font["head"].unitsPerEm)
        self.metrics = self.font["hmtx"]

    def path(self, text, x, y, size, anchor="start", spacing=0.0, length=None):
        """SVG path data of the words with their baseline's start at (x, y)."""
        scale = size / self.units
        names = []
        for ch in text:
            if ord(ch) not in self.cmap:
                raise ValueError("the font has no glyph for %r" % ch)
            names.append(self.cmap[ord(ch)])
        advances = [self.metrics[n][0] * scale for n in names]
        natural = sum(advances) + spacing * (len(names) - 1)
        stretch = length / natural if length else 1.0
        width = natural * stretch
        start = {"start": x, "middle": x - width / 2, "end": x - width}[anchor]
        pen = SVGPathPen(self.glyphs)
        pos = start
        for name, advance in zip(names, advances):
            # Glyph units are y-up; the SVG is y-down.
            transform = (scale * stretch, 0, 0, -scale, pos, y)
            self.glyphs[name].draw(TransformPen(pen, transform))
            pos += (advance + spacing) * stretch
        return pen.getCommands()


def outline_text(svg_text, font, source):
    """The document with each <text> replaced by a <path> of the same paint."""
    if "<text" not in svg_text:
        return svg_text
    root = ET.fromstring(svg_text)
    parents = {child: parent for parent in root.iter() for child in parent}
    for element in list(root.iter("{%s}text" % SVG_NS)):
        words = "".join(element.itertext()).strip()
        attrs = element.attrib
        number = lambda key, default=0.0: float(re.sub(r"[^0-9.+-]", "", attrs.get(key, "")) or default)
        try:
            d = font.path(words, number("x"), number("y"), number("font-size", 16.0),
                          attrs.get("text-anchor", "start"), number("letter-spacing"),
                          number("textLength") or None)
        except ValueError as error:
            raise ValueError("%s: %s" % (source, error))
        replacement = ET.Element("{%s}path" % SVG_NS, {"d": d})
        for key, value in attrs.items():
            if key not in TEXT_ONLY:
                replacement.set(key, value)
        parent = parents[element]
        index = list(parent).index(element)
        parent.remove(element)
        replacement.tail = element.tail
        parent.insert(index, replacement)
    return ET.tostring(root, encoding="unicode") + "\n"
