"""Colours and SVG building blocks shared by every template.

Every size is in points (the SVG user unit); the rasteriser draws 2 or 4 pixels per point.
The light comes from the top left: a faint top highlight, a darker stroke and a short soft
shadow below, always kept inside the frame's own bounds so packed frames never bleed.
"""

import colorsys
import math

STROKE = 1.5          # outline width of every shape
SHADOW_DY = 2.0       # shadow offset downwards
SHADOW_BLUR = 1.5     # Gaussian deviation (about 3 pt of visible blur)
SHADOW_ALPHA = 0.30

# Common UI colours (every theme).
NAVY = "1F2A44"
NAVY_RIM = "3A4A70"
WOOD = "8A5528"       # caption buttons: dark enough for white captions at 4.5:1
GOLD = "F5B700"
RED = "E53935"
INK = "1B2233"
WHITE = "FFFFFF"


# ---------------------------------------------------------------- colours

def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    if len(h) != 6:
        raise ValueError("not a #RRGGBB colour: " + hex_colour)
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))
    return "%02X%02X%02X" % (clamp(r), clamp(g), clamp(b))


def mix(a, b, t):
    """a blended toward b by t (0..1)."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*[ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def darker(c, t):
    return mix(c, "000000", t)


def lighter(c, t):
    return mix(c, "FFFFFF", t)


def saturate(c, factor):
    r, g, b = (v / 255.0 for v in rgb(c))
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    r, g, b = colorsys.hls_to_rgb(h, l, max(0.0, min(1.0, s * factor)))
    return hexc(r * 255, g * 255, b * 255)


def luminance(c):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb(c))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Tone:
    """A state's colour mapping: "_selected" is 12 % darker, "_disabled" 45 % saturation at
    60 % opacity. Templates pass every colour through c() and wrap their body in wrap()."""

    def __init__(self, state="normal"):
        self.state = state

    def c(self, colour):
        if self.state == "selected":
            return "#" + darker(colour, 0.12)
        if self.state == "disabled":
            return "#" + saturate(colour, 0.45)
        return "#" + colour

    def wrap(self, body):
        if self.state == "selected":
            return '<g transform="translate(0,1)">%s</g>' % body
        if self.state == "disabled":
            return '<g opacity="0.6">%s</g>' % body
        return body


NORMAL = Tone("normal")
SELECTED = Tone("selected")
DISABLED = Tone("disabled")
TONES = {"": NORMAL, "_selected": SELECTED, "_disabled": DISABLED}


# ---------------------------------------------------------------- documents

def fmt(v):
    text = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def svg(width, height, body, defs=""):
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
            % (fmt(width), fmt(height), fmt(width), fmt(height)))
    defs_block = "<defs>%s%s</defs>" % (shadow_filter(), defs)
    return head + defs_block + body + "</svg>\n"


def shadow_filter():
    # Blur, offset and tint of the alpha, merged under the shape (the plain primitives every
    # SVG renderer supports).
    return ('<filter id="shadow" x="-20%%" y="-20%%" width="140%%" height="140%%">'
            '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>'
            '<feOffset dx="0" dy="%s" result="blur"/>'
            '<feFlood flood-color="#000000" flood-opacity="%s"/>'
            '<feComposite in2="blur" operator="in"/>'
            '<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
            % (fmt(SHADOW_BLUR), fmt(SHADOW_DY), fmt(SHADOW_ALPHA)))


def vgradient(gid, top, bottom, tone=NORMAL):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
            '</linearGradient>' % (gid, tone.c(top), tone.c(bottom)))


def rect(x, y, w, h, r, fill, stroke=None, sw=STROKE, extra=""):
    s = ' stroke="%s" stroke-width="%s"' % (stroke, fmt(sw)) if stroke else ""
    return ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"%s%s/>'
            % (fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), fill, s, extra))


def path(d, fill="none", stroke=None, sw=STROKE, extra=""):
    s = ' stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"' % (
        stroke, fmt(sw)) if stroke else ""
    return '<path d="%s" fill="%s"%s%s/>' % (d, fill, s, extra)


def circle(cx, cy, r, fill, stroke=None, sw=STROKE, extra=""):
    s = ' stroke="%s" stroke-width="%s"' % (stroke, fmt(sw)) if stroke else ""
    return '<circle cx="%s" cy="%s" r="%s" fill="%s"%s%s/>' % (
        fmt(cx), fmt(cy), fmt(r), fill, s, extra)


def polygon(points, fill, stroke=None, sw=STROKE, extra=""):
    pts = " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)
    s = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, fmt(sw)) if stroke else ""
    return '<polygon points="%s" fill="%s"%s%s/>' % (pts, fill, s, extra)


def group(body, extra=""):
    return "<g%s>%s</g>" % (extra, body)


def star_points(cx, cy, outer, inner, n=5, rotation=-90.0):
    pts = []
    for i in range(n * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


SHADOW_LAYERS = ((1.2, 0.09), (0.8, 0.10), (0.4, 0.11))  # (spread, opacity), outermost first


def shadow_rect(x, y, w, h, r):
    """A soft shadow under a rounded rectangle, as a few widening translucent layers: the
    look of a blurred offset copy without the cost of a blur filter at 4x."""
    out = ""
    for spread, alpha in SHADOW_LAYERS:
        out += rect(x - spread, y + SHADOW_DY - spread * 0.5, w + 2 * spread, h + spread * 1.5,
                    r + spread, "#000000", extra=' fill-opacity="%s"' % fmt(alpha))
    return out


def shadow_circle(cx, cy, r):
    out = ""
    for spread, alpha in SHADOW_LAYERS:
        out += circle(cx, cy + SHADOW_DY, r + spread, "#000000",
                      extra=' fill-opacity="%s"' % fmt(alpha))
    return out


def panel(x, y, w, h, r, face, tone=NORMAL, gid="face", rim=None, highlight=0.18):
    """A raised shape: shadow, vertical gradient face, darker rim, faint top highlight. The
    caller leaves SHADOW_DY + 2 * SHADOW_BLUR below it inside the frame."""
    rim = rim or darker(face, 0.35)
    defs = vgradient(gid, lighter(face, 0.10), darker(face, 0.08), tone)
    body = shadow_rect(x, y, w, h, r)
    body += rect(x, y, w, h, r, "url(#%s)" % gid, tone.c(rim))
    hl_h = max(2.0, min(h * 0.35, 10.0))
    body += rect(x + r * 0.6, y + 1.6, w - r * 1.2, hl_h, min(r, hl_h / 2), "#FFFFFF",
                 extra=' fill-opacity="%s"' % fmt(highlight))
    return defs, body
