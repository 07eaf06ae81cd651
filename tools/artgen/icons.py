"""Pictograms drawn on buttons and badges. Each takes a centre, a size s (the side of the
square it fills, in points) and colours, and returns SVG elements. Shapes, never words, so
no language is favoured."""

import math

from svgkit import circle, fmt, path, polygon, rect, star_points


def _p(cx, cy, s, pts):
    """Points given on a unit square (0..1) placed on the icon's square."""
    return [(cx + (x - 0.5) * s, cy + (y - 0.5) * s) for x, y in pts]


def play(cx, cy, s, fill):
    return polygon(_p(cx, cy, s, [(0.25, 0.12), (0.85, 0.5), (0.25, 0.88)]), fill)


def skip(cx, cy, s, fill):
    return (polygon(_p(cx, cy, s, [(0.08, 0.18), (0.48, 0.5), (0.08, 0.82)]), fill) +
            polygon(_p(cx, cy, s, [(0.45, 0.18), (0.85, 0.5), (0.45, 0.82)]), fill) +
            rect(cx + 0.34 * s, cy - 0.32 * s, 0.1 * s, 0.64 * s, 0.03 * s, fill))


def pause(cx, cy, s, fill):
    w = 0.2 * s
    return (rect(cx - 0.28 * s, cy - 0.34 * s, w, 0.68 * s, w / 3, fill) +
            rect(cx + 0.08 * s, cy - 0.34 * s, w, 0.68 * s, w / 3, fill))


def chevron(cx, cy, s, colour, direction="right", width=None):
    """An open arrow head pointing right, left, up or down."""
    w = width or 0.16 * s
    pts = {"right": [(0.32, 0.15), (0.68, 0.5), (0.32, 0.85)],
           "left": [(0.68, 0.15), (0.32, 0.5), (0.68, 0.85)],
           "up": [(0.15, 0.68), (0.5, 0.32), (0.85, 0.68)],
           "down": [(0.15, 0.32), (0.5, 0.68), (0.85, 0.32)]}[direction]
    p = _p(cx, cy, s, pts)
    d = "M%s,%s L%s,%s L%s,%s" % (fmt(p[0][0]), fmt(p[0][1]), fmt(p[1][0]), fmt(p[1][1]),
                                  fmt(p[2][0]), fmt(p[2][1]))
    return path(d, stroke=colour, sw=w)


def arrow(cx, cy, s, fill, direction="right", outline=None):
    """A solid block arrow."""
    pts = [(0.05, 0.36), (0.55, 0.36), (0.55, 0.12), (0.95, 0.5), (0.55, 0.88), (0.55, 0.64),
           (0.05, 0.64)]
    turn = {"right": lambda x, y: (x, y), "left": lambda x, y: (1 - x, y),
            "up": lambda x, y: (y, 1 - x), "down": lambda x, y: (y, x)}[direction]
    pts = [turn(x, y) for x, y in pts]
    return polygon(_p(cx, cy, s, pts), fill, outline, sw=max(1.0, s * 0.05))


def curved_arrow(cx, cy, s, colour, back=True):
    """Undo (back, head on the left pointing left) or redo: an arc over the top with a head."""
    r = 0.3 * s
    w = 0.13 * s
    a0, a1 = math.radians(200), math.radians(-20)
    x0, y0 = cx + r * math.cos(a0), cy - r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy - r * math.sin(a1)
    d = "M%s,%s A%s,%s 0 1 0 %s,%s" % (fmt(x1), fmt(y1), fmt(r), fmt(r), fmt(x0), fmt(y0))
    head = [(x0 - 0.16 * s, y0 - 0.04 * s), (x0 + 0.16 * s, y0 - 0.04 * s),
            (x0, y0 + 0.2 * s)]
    body = path(d, stroke=colour, sw=w) + polygon(head, colour)
    if not back:
        body = '<g transform="translate(%s,0) scale(-1,1)">%s</g>' % (fmt(2 * cx), body)
    return body


def retry(cx, cy, s, colour):
    r = 0.3 * s
    w = 0.13 * s
    a0, a1 = math.radians(-60), math.radians(-100)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    d = "M%s,%s A%s,%s 0 1 1 %s,%s" % (fmt(x0), fmt(y0), fmt(r), fmt(r), fmt(x1), fmt(y1))
    head = [(x0 + 0.16 * s, y0 - 0.12 * s), (x0 - 0.1 * s, y0 - 0.16 * s),
            (x0 + 0.02 * s, y0 + 0.14 * s)]
    return path(d, stroke=colour, sw=w) + polygon(head, colour)


def list_icon(cx, cy, s, colour):
    out = ""
    for i in range(3):
        y = cy + (i - 1) * 0.26 * s
        out += circle(cx - 0.3 * s, y, 0.07 * s, colour)
        out += rect(cx - 0.16 * s, y - 0.06 * s, 0.5 * s, 0.12 * s, 0.06 * s, colour)
    return out


def grid_icon(cx, cy, s, colour):
    out = ""
    for i in range(2):
        for j in range(2):
            out += rect(cx + (i - 1) * 0.36 * s + 0.03 * s, cy + (j - 1) * 0.36 * s + 0.03 * s,
                        0.3 * s, 0.3 * s, 0.06 * s, colour)
    return out


def cross(cx, cy, s, colour):
    d = 0.26 * s
    return path("M%s,%s L%s,%s M%s,%s L%s,%s" % (
        fmt(cx - d), fmt(cy - d), fmt(cx + d), fmt(cy + d), fmt(cx + d), fmt(cy - d),
        fmt(cx - d), fmt(cy + d)), stroke=colour, sw=0.14 * s)


def check(cx, cy, s, colour, width=None):
    p = _p(cx, cy, s, [(0.18, 0.52), (0.42, 0.76), (0.84, 0.26)])
    return path("M%s,%s L%s,%s L%s,%s" % (fmt(p[0][0]), fmt(p[0][1]), fmt(p[1][0]), fmt(p[1][1]),
                                        fmt(p[2][0]), fmt(p[2][1])),
                stroke=colour, sw=width or 0.15 * s)


def star(cx, cy, s, fill, outline=None):
    return polygon(star_points(cx, cy, 0.5 * s, 0.21 * s), fill, outline,
                   sw=max(1.0, 0.06 * s))


def bulb(cx, cy, s, fill, outline):
    body = circle(cx, cy - 0.1 * s, 0.28 * s, fill, outline, sw=max(1.0, 0.06 * s))
    body += rect(cx - 0.14 * s, cy + 0.14 * s, 0.28 * s, 0.2 * s, 0.05 * s, fill, outline,
                 sw=max(1.0, 0.05 * s))
    body += rect(cx - 0.1 * s, cy + 0.36 * s, 0.2 * s, 0.08 * s, 0.04 * s, outline)
    body += circle(cx - 0.1 * s, cy - 0.2 * s, 0.07 * s, "#FFFFFF", extra=' fill-opacity="0.7"')
    return body


def gear(cx, cy, s, colour, hole):
    teeth = 8
    out = ""
    for i in range(teeth):
        a = i * 360.0 / teeth
        out += rect(cx - 0.07 * s, cy - 0.46 * s, 0.14 * s, 0.2 * s, 0.03 * s, colour,
                    extra=' transform="rotate(%s %s %s)"' % (fmt(a), fmt(cx), fmt(cy)))
    out += circle(cx, cy, 0.33 * s, colour)
    out += circle(cx, cy, 0.13 * s, hole)
    return out


def globe(cx, cy, s, colour):
    r = 0.4 * s
    w = max(1.2, 0.07 * s)
    out = circle(cx, cy, r, "none", colour, sw=w)
    out += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (
        fmt(cx), fmt(cy), fmt(r * 0.45), fmt(r), colour, fmt(w))
    out += path("M%s,%s L%s,%s" % (fmt(cx - r), fmt(cy), fmt(cx + r), fmt(cy)), stroke=colour, sw=w)
    out += path("M%s,%s Q%s,%s %s,%s" % (fmt(cx - r * 0.85), fmt(cy - r * 0.5), fmt(cx),
                                         fmt(cy - r * 0.3), fmt(cx + r * 0.85), fmt(cy - r * 0.5)),
                stroke=colour, sw=w)
    out += path("M%s,%s Q%s,%s %s,%s" % (fmt(cx - r * 0.85), fmt(cy + r * 0.5), fmt(cx),
                                         fmt(cy + r * 0.3), fmt(cx + r * 0.85), fmt(cy + r * 0.5)),
                stroke=colour, sw=w)
    return out


def trophy(cx, cy, s, fill, outline):
    sw = max(1.0, 0.05 * s)
    cup = "M%s,%s L%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % (
        fmt(cx - 0.28 * s), fmt(cy - 0.38 * s), fmt(cx + 0.28 * s), fmt(cy - 0.38 * s),
        fmt(cx + 0.28 * s), fmt(cy + 0.08 * s), fmt(cx), fmt(cy + 0.1 * s),
        fmt(cx - 0.28 * s), fmt(cy + 0.08 * s), fmt(cx - 0.28 * s), fmt(cy - 0.38 * s))
    out = path("M%s,%s Q%s,%s %s,%s" % (fmt(cx - 0.27 * s), fmt(cy - 0.3 * s), fmt(cx - 0.48 * s),
                                        fmt(cy - 0.25 * s), fmt(cx - 0.22 * s), fmt(cy - 0.05 * s)),
               stroke=outline, sw=0.07 * s)
    out += path("M%s,%s Q%s,%s %s,%s" % (fmt(cx + 0.27 * s), fmt(cy - 0.3 * s), fmt(cx + 0.48 * s),
                                        fmt(cy - 0.25 * s), fmt(cx + 0.22 * s), fmt(cy - 0.05 * s)),
                stroke=outline, sw=0.07 * s)
    out += path(cup, fill, outline, sw)
    out += rect(cx - 0.06 * s, cy + 0.08 * s, 0.12 * s, 0.18 * s, 0, fill, outline, sw)
    out += rect(cx - 0.22 * s, cy + 0.26 * s, 0.44 * s, 0.12 * s, 0.04 * s, fill, outline, sw)
    return out


def gift(cx, cy, s, box, ribbon, outline):
    sw = max(1.0, 0.05 * s)
    out = rect(cx - 0.36 * s, cy - 0.08 * s, 0.72 * s, 0.46 * s, 0.05 * s, box, outline, sw)
    out += rect(cx - 0.42 * s, cy - 0.24 * s, 0.84 * s, 0.18 * s, 0.05 * s, box, outline, sw)
    out += rect(cx - 0.07 * s, cy - 0.24 * s, 0.14 * s, 0.62 * s, 0, ribbon)
    out += path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s" % (
        fmt(cx), fmt(cy - 0.24 * s), fmt(cx - 0.1 * s), fmt(cy - 0.48 * s), fmt(cx - 0.36 * s),
        fmt(cy - 0.42 * s), fmt(cx), fmt(cy - 0.24 * s), fmt(cx + 0.36 * s), fmt(cy - 0.42 * s),
        fmt(cx + 0.1 * s), fmt(cy - 0.48 * s), fmt(cx), fmt(cy - 0.24 * s)), ribbon, outline, sw)
    return out


def speaker(cx, cy, s, colour, on):
    out = polygon(_p(cx, cy, s, [(0.1, 0.38), (0.26, 0.38), (0.48, 0.18), (0.48, 0.82),
                                 (0.26, 0.62), (0.1, 0.62)]), colour)
    w = 0.07 * s
    if on:
        for r in (0.16, 0.3):
            out += path("M%s,%s A%s,%s 0 0 1 %s,%s" % (
                fmt(cx + 0.06 * s), fmt(cy - r * s), fmt(r * s), fmt(r * s), fmt(cx + 0.06 * s),
                fmt(cy + r * s)), stroke=colour, sw=w)
    else:
        out += path("M%s,%s L%s,%s M%s,%s L%s,%s" % (
            fmt(cx + 0.1 * s), fmt(cy - 0.14 * s), fmt(cx + 0.38 * s), fmt(cy + 0.14 * s),
            fmt(cx + 0.38 * s), fmt(cy - 0.14 * s), fmt(cx + 0.1 * s), fmt(cy + 0.14 * s)),
            stroke=colour, sw=w)
    return out


def brush(cx, cy, s, colours, outline):
    """Theme: a painter's palette with dabs of colour."""
    sw = max(1.0, 0.05 * s)
    d = "M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        fmt(cx - 0.05 * s), fmt(cy - 0.42 * s),
        fmt(cx + 0.45 * s), fmt(cy - 0.42 * s), fmt(cx + 0.5 * s), fmt(cy + 0.2 * s),
        fmt(cx + 0.15 * s), fmt(cy + 0.36 * s),
        fmt(cx - 0.1 * s), fmt(cy + 0.46 * s), fmt(cx - 0.05 * s), fmt(cy + 0.1 * s),
        fmt(cx - 0.3 * s), fmt(cy + 0.2 * s),
        fmt(cx - 0.55 * s), fmt(cy + 0.2 * s), fmt(cx - 0.45 * s), fmt(cy - 0.42 * s),
        fmt(cx - 0.05 * s), fmt(cy - 0.42 * s))
    out = path(d, "#F6E7CC", outline, sw)
    spots = [(-0.22, -0.18), (0.02, -0.26), (0.24, -0.12), (0.22, 0.12)]
    for (dx, dy), colour in zip(spots, colours):
        out += circle(cx + dx * s, cy + dy * s, 0.08 * s, colour)
    return out


def cloud(cx, cy, s, fill, outline):
    sw = max(1.0, 0.05 * s)
    d = "M%s,%s A%s,%s 0 0 1 %s,%s A%s,%s 0 0 1 %s,%s A%s,%s 0 0 1 %s,%s Z" % (
        fmt(cx - 0.3 * s), fmt(cy + 0.22 * s), fmt(0.18 * s), fmt(0.18 * s),
        fmt(cx - 0.16 * s), fmt(cy - 0.08 * s), fmt(0.22 * s), fmt(0.22 * s),
        fmt(cx + 0.24 * s), fmt(cy - 0.04 * s), fmt(0.14 * s), fmt(0.14 * s),
        fmt(cx + 0.3 * s), fmt(cy + 0.22 * s))
    return path(d, fill, outline, sw)


def person(cx, cy, s, fill):
    return (circle(cx, cy - 0.18 * s, 0.17 * s, fill) +
            path("M%s,%s A%s,%s 0 0 1 %s,%s Z" % (fmt(cx - 0.32 * s), fmt(cy + 0.4 * s),
                                                  fmt(0.32 * s), fmt(0.32 * s),
                                                  fmt(cx + 0.32 * s), fmt(cy + 0.4 * s)), fill))


def question(cx, cy, s, colour):
    out = path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s L%s,%s" % (
        fmt(cx - 0.18 * s), fmt(cy - 0.16 * s), fmt(cx - 0.18 * s), fmt(cy - 0.42 * s),
        fmt(cx + 0.22 * s), fmt(cy - 0.42 * s), fmt(cx + 0.2 * s), fmt(cy - 0.16 * s),
        fmt(cx + 0.2 * s), fmt(cy - 0.02 * s), fmt(cx), fmt(cy - 0.02 * s), fmt(cx), fmt(cy + 0.08 * s),
        fmt(cx), fmt(cy + 0.14 * s)), stroke=colour, sw=0.12 * s)
    return out + circle(cx, cy + 0.34 * s, 0.08 * s, colour)


def share(cx, cy, s, colour):
    """Social: three linked nodes (no brand marks)."""
    a, b, c = (cx - 0.26 * s, cy), (cx + 0.24 * s, cy - 0.26 * s), (cx + 0.24 * s, cy + 0.26 * s)
    out = path("M%s,%s L%s,%s M%s,%s L%s,%s" % (fmt(b[0]), fmt(b[1]), fmt(a[0]), fmt(a[1]),
                                                fmt(a[0]), fmt(a[1]), fmt(c[0]), fmt(c[1])),
               stroke=colour, sw=0.08 * s)
    for x, y in (a, b, c):
        out += circle(x, y, 0.12 * s, colour)
    return out


def calendar(cx, cy, s, face, top, outline, mark):
    sw = max(1.0, 0.05 * s)
    out = rect(cx - 0.38 * s, cy - 0.32 * s, 0.76 * s, 0.7 * s, 0.08 * s, face, outline, sw)
    out += rect(cx - 0.38 * s, cy - 0.32 * s, 0.76 * s, 0.2 * s, 0.08 * s, top, outline, sw)
    for dx in (-0.2, 0.2):
        out += rect(cx + dx * s - 0.04 * s, cy - 0.42 * s, 0.08 * s, 0.18 * s, 0.04 * s, outline)
    out += star(cx, cy + 0.12 * s, 0.36 * s, mark)
    return out


def stopwatch(cx, cy, s, face, outline, hand):
    sw = max(1.2, 0.07 * s)
    out = rect(cx - 0.08 * s, cy - 0.46 * s, 0.16 * s, 0.1 * s, 0.03 * s, outline)
    out += circle(cx, cy + 0.05 * s, 0.36 * s, face, outline, sw)
    out += path("M%s,%s L%s,%s" % (fmt(cx), fmt(cy + 0.05 * s), fmt(cx + 0.14 * s),
                                   fmt(cy - 0.14 * s)), stroke=hand, sw=sw)
    return out + circle(cx, cy + 0.05 * s, 0.05 * s, hand)


def leaf(cx, cy, s, fill, vein):
    d = "M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        fmt(cx - 0.36 * s), fmt(cy + 0.36 * s), fmt(cx - 0.4 * s), fmt(cy - 0.2 * s),
        fmt(cx), fmt(cy - 0.42 * s), fmt(cx + 0.4 * s), fmt(cy - 0.4 * s),
        fmt(cx + 0.42 * s), fmt(cy), fmt(cx + 0.2 * s), fmt(cy + 0.4 * s),
        fmt(cx - 0.36 * s), fmt(cy + 0.36 * s))
    out = path(d, fill)
    out += path("M%s,%s Q%s,%s %s,%s" % (fmt(cx - 0.36 * s), fmt(cy + 0.36 * s), fmt(cx),
                                         fmt(cy - 0.05 * s), fmt(cx + 0.3 * s), fmt(cy - 0.3 * s)),
                stroke=vein, sw=0.05 * s)
    return out


def heart(cx, cy, s, fill, outline):
    d = "M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        fmt(cx), fmt(cy + 0.38 * s), fmt(cx - 0.6 * s), fmt(cy), fmt(cx - 0.3 * s),
        fmt(cy - 0.5 * s), fmt(cx), fmt(cy - 0.18 * s), fmt(cx + 0.3 * s), fmt(cy - 0.5 * s),
        fmt(cx + 0.6 * s), fmt(cy), fmt(cx), fmt(cy + 0.38 * s))
    return path(d, fill, outline, max(1.0, 0.05 * s))
