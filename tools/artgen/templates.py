"""Parametric templates: each returns a whole SVG document for one frame. Common frames and
theme frames are both made from these, so one light, radius and stroke runs through all."""

import icons
from svgkit import (GOLD, INK, NAVY, NAVY_RIM, NORMAL, STROKE, WHITE, circle, darker, fmt,
                    lighter, mix, panel, path, polygon, rect, shadow_circle, shadow_rect, svg,
                    vgradient)

PAD = 1.0                    # clear margin on the top and sides of a raised shape
SHADOW_ROOM = 4.0            # clear margin below it, where its shadow falls
BLOCK_RADIUS = 8.0
PANEL_RADIUS = 12.0
BUTTON_RADIUS = 6.0
CELL = 50.0                  # board cell


def raised(w, h, r, face, tone=NORMAL, rim=None, highlight=0.18):
    """The body of a raised shape filling a w x h frame (margins included)."""
    return panel(PAD, PAD, w - 2 * PAD, h - PAD - SHADOW_ROOM, r, face, tone, rim=rim,
                 highlight=highlight)


def face_centre(w, h):
    return w / 2.0, PAD + (h - PAD - SHADOW_ROOM) / 2.0


def icon_button(w, h, face, draw_icon, tone=NORMAL, r=BUTTON_RADIUS, rim=None):
    """A raised button with a pictogram in the middle; draw_icon(cx, cy, size, tone)."""
    defs, body = raised(w, h, r, face, tone, rim)
    cx, cy = face_centre(w, h)
    body += draw_icon(cx, cy, min(w, h - SHADOW_ROOM) * 0.62, tone)
    return svg(w, h, tone.wrap(body), defs)


def round_button(d, face, draw_icon, tone=NORMAL, rim=None):
    """A round raised button of diameter d (frame d x d + shadow room)."""
    h = d + SHADOW_ROOM - PAD
    defs = vgradient("face", lighter(face, 0.12), darker(face, 0.10), tone)
    r = (d - 2 * PAD) / 2
    cx, cy = d / 2.0, PAD + r
    body = shadow_circle(cx, cy, r)
    body += circle(cx, cy, r, "url(#face)", tone.c(rim or darker(face, 0.35)))
    body += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" fill-opacity="0.18"/>' % (
        fmt(cx), fmt(cy - r * 0.5), fmt(r * 0.62), fmt(r * 0.32))
    body += draw_icon(cx, cy, r * 1.2, tone)
    return svg(d, h, tone.wrap(body), defs)


def caption_button(w, h, face, tone=NORMAL):
    """A button whose caption the code draws: a clean face, no pictogram."""
    defs, body = raised(w, h, BUTTON_RADIUS, face, tone)
    return svg(w, h, tone.wrap(body), defs)


def dialog_panel(w, h, face=NAVY, rim=NAVY_RIM, header=None):
    """A dark panel (white labels go on it) with a lighter rim."""
    defs, body = panel(PAD + 1, PAD + 1, w - 2 * PAD - 2, h - PAD - SHADOW_ROOM - 2, PANEL_RADIUS,
                       face, rim=rim, highlight=0.06)
    if header:
        body += rect(PAD + 8, PAD + 6, w - 2 * PAD - 16, header, PANEL_RADIUS - 4,
                     "#" + lighter(face, 0.08))
    return svg(w, h, body, defs)


def flat_strip(w, h, top, bottom, top_line=None, bottom_line=None, radius_top=0.0,
               radius_bottom=0.0, sides=None, tone=NORMAL):
    """A table piece: vertical gradient only, so it stretches sideways and stacks cleanly.
    Rounded corners only on the end pieces."""
    defs = vgradient("g", top, bottom, tone)
    rt, rb = radius_top, radius_bottom
    d = ("M0,%s Q0,0 %s,0 L%s,0 Q%s,0 %s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q0,%s 0,%s Z" % (
        fmt(rt), fmt(rt), fmt(w - rt), fmt(w), fmt(w), fmt(rt), fmt(w), fmt(h - rb), fmt(w), fmt(h),
        fmt(w - rb), fmt(h), fmt(rb), fmt(h), fmt(h), fmt(h - rb)))
    body = path(d, "url(#g)")
    if top_line:
        body += rect(rt * 0.6, 0, w - rt * 1.2, 1, 0, tone.c(top_line))
    if bottom_line:
        body += rect(rb * 0.6, h - 1, w - rb * 1.2, 1, 0, tone.c(bottom_line))
    if sides:
        body += rect(0, rt, 1.5, h - rt - rb, 0, tone.c(sides))
        body += rect(w - 1.5, rt, 1.5, h - rt - rb, 0, tone.c(sides))
    return svg(w, h, tone.wrap(body), defs)


# ---------------------------------------------------------------- board pieces

def block(length, horizontal, colour, face_style, goal=False, fixed=False, fixed_style="hatch"):
    """A block frame of exactly length x 50 by 50 points (or the turn of it). The shape sits
    2 pt inside every edge, so neighbours keep a groove between them."""
    w = CELL * length if horizontal else CELL
    h = CELL if horizontal else CELL * length
    inset = 2.5
    bx, by, bw, bh = inset, inset, w - 2 * inset, h - 2 * inset - 1.5
    defs = vgradient("face", lighter(colour, 0.16), darker(colour, 0.10))
    rim = darker(colour, 0.38)
    stroke_w = STROKE
    if face_style == "ink":
        rim, stroke_w = "2B2B2B", 2.0
    body = shadow_rect(bx, by, bw, bh, BLOCK_RADIUS)
    body += rect(bx, by, bw, bh, BLOCK_RADIUS, "url(#face)", "#" + rim, stroke_w)
    body += '<clipPath id="c">%s</clipPath>' % rect(bx, by, bw, bh, BLOCK_RADIUS, "#000")
    texture = ""
    long_side = bw if horizontal else bh
    if fixed:
        if fixed_style == "bolts":
            for dx in (0.25, 0.75):
                for dy in (0.25, 0.75):
                    texture += circle(bx + bw * dx, by + bh * dy, 3.2, "#" + lighter(colour, 0.35),
                                      "#" + darker(colour, 0.5), 1.0)
                    texture += circle(bx + bw * dx - 0.8, by + bh * dy - 0.8, 1.0, "#FFFFFF",
                                      extra=' fill-opacity="0.6"')
        else:
            step = 7.0
            lines = ""
            k = -bh
            while k < bw + bh:
                lines += "M%s,%s L%s,%s " % (fmt(bx + k), fmt(by + bh), fmt(bx + k + bh), fmt(by))
                k += step
            texture += path(lines, stroke="#" + lighter(colour, 0.28), sw=2.0,
                            extra=' clip-path="url(#c)"')
    elif face_style == "grain":
        lines = ""
        for i, f in enumerate((0.3, 0.48, 0.66, 0.8)):
            wave = 1.6 + (i % 2)
            if horizontal:
                y = by + bh * f
                lines += "M%s,%s C%s,%s %s,%s %s,%s " % (
                    fmt(bx + 4), fmt(y), fmt(bx + long_side * 0.35), fmt(y - wave),
                    fmt(bx + long_side * 0.65), fmt(y + wave), fmt(bx + bw - 4), fmt(y))
            else:
                x = bx + bw * f
                lines += "M%s,%s C%s,%s %s,%s %s,%s " % (
                    fmt(x), fmt(by + 4), fmt(x - wave), fmt(by + long_side * 0.35),
                    fmt(x + wave), fmt(by + long_side * 0.65), fmt(x), fmt(by + bh - 4))
        texture += path(lines, stroke="#" + darker(colour, 0.22), sw=0.8,
                        extra=' stroke-opacity="0.55" clip-path="url(#c)"')
    elif face_style == "metal":
        lines = ""
        count = int((bh if horizontal else bw) / 2.5)
        for i in range(1, count):
            if horizontal:
                lines += "M%s,%s L%s,%s " % (fmt(bx), fmt(by + i * 2.5), fmt(bx + bw), fmt(by + i * 2.5))
            else:
                lines += "M%s,%s L%s,%s " % (fmt(bx + i * 2.5), fmt(by), fmt(bx + i * 2.5), fmt(by + bh))
        texture += path(lines, stroke="#FFFFFF", sw=0.5,
                        extra=' stroke-opacity="0.25" clip-path="url(#c)"')
    elif face_style == "stone":
        spots = [(0.2, 0.3, 1.6), (0.7, 0.6, 2.0), (0.45, 0.75, 1.2), (0.85, 0.25, 1.4),
                 (0.1, 0.8, 1.0), (0.55, 0.2, 1.1)]
        for fx, fy, r in spots:
            texture += circle(bx + bw * fx, by + bh * fy, r, "#" + darker(colour, 0.2),
                              extra=' fill-opacity="0.45"')
    elif face_style == "gloss":
        texture += ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" fill-opacity="0.35" '
                    'clip-path="url(#c)"/>' % (fmt(bx + bw * 0.42), fmt(by + bh * 0.22),
                                               fmt(bw * 0.42), fmt(min(bw, bh) * 0.2)))
    elif face_style == "ink":
        fold = 9.0
        texture += polygon([(bx + bw - fold, by), (bx + bw, by + fold), (bx + bw - fold, by + fold)],
                           "#" + darker(colour, 0.12), "#2B2B2B", 1.2)
    if face_style != "gloss" and face_style != "ink":
        texture += rect(bx + 5, by + 2.5, bw - 10, 3.5, 1.75, "#FFFFFF",
                        extra=' fill-opacity="0.30"')
    if goal:
        # A ring mark: the goal reads in grayscale too, whichever side its exit is on.
        cx, cy = bx + bw / 2, by + bh / 2
        texture += circle(cx, cy, 11.5, "#" + darker(colour, 0.35), "#FFFFFF", 3.0,
                          extra=' fill-opacity="0.35"')
        texture += circle(cx, cy, 4.5, "#FFFFFF")
    return svg(w, h, body + texture, defs)


def hint_bracket(horizontal, colour):
    """The target mark at the left end (or top end) of where the hinted block goes."""
    if horizontal:
        w, h = 14.0, 50.0
        d = "M12,4 L5,4 Q3,4 3,6 L3,44 Q3,46 5,46 L12,46"
    else:
        w, h = 50.0, 14.0
        d = "M4,12 L4,5 Q4,3 6,3 L44,3 Q46,3 46,5 L46,12"
    body = path(d, stroke="#" + darker(colour, 0.45), sw=5.0)
    body += path(d, stroke="#" + colour, sw=3.0)
    return svg(w, h, body)


def play_button(kind, face, state, icon_colour=None):
    """The play row: pause, undo, reset and the hint toggle, all 66 x 40; the hint faces keep
    their centre clear for the number and the pause bars the code writes on them."""
    from svgkit import TONES, Tone
    w, h = 66.0, 40.0
    tone = TONES.get(state, NORMAL) if state in TONES else NORMAL
    if kind == "hint":
        faces = {"": "FFD54F", "_selected": "9CCC65", "_disabled": "BDBDBD"}
        tone = Tone("disabled") if state == "_disabled" else NORMAL
        defs, body = raised(w, h, BUTTON_RADIUS, faces[state], NORMAL)
        cx, cy = face_centre(w, h)
        body += icons.bulb(12.5, cy, 15, "#FFF8E1", "#" + darker(faces[state], 0.55))
        if state == "_selected":
            body += rect(PAD + 2, PAD + 2, w - 2 * PAD - 4, h - PAD - SHADOW_ROOM - 4,
                         BUTTON_RADIUS - 1, "none", "#FFFFFF", 1.5, ' stroke-opacity="0.8"')
        return svg(w, h, tone.wrap(body), defs)
    ink = icon_colour or WHITE

    def draw(cx, cy, s, t):
        colour = t.c(ink)
        if kind == "pause":
            return icons.pause(cx, cy, s * 0.8, colour)
        if kind == "undo":
            return icons.curved_arrow(cx, cy + 1, s, colour, back=True)
        return icons.retry(cx, cy, s * 0.95, colour)
    return icon_button(w, h, face, draw, tone)


def nav_button(direction, face, state, icon_colour=None):
    from svgkit import TONES
    tone = TONES[state]
    ink = icon_colour or WHITE
    return round_button(40.0, face, lambda cx, cy, s, t: icons.chevron(
        cx + (2 if direction == "right" else -2), cy, s * 0.8, t.c(ink), direction, s * 0.14), tone)


def challenge_backdrop(panel_colour, box_colour, opacity):
    """Behind the Moves / record column: a soft strip over the top area with a box on the
    right for the move counter. 300 x 96, its bottom edge just above the board."""
    w, h = 300.0, 96.0
    body = rect(2, 2, w - 4, h - 4, PANEL_RADIUS, "#" + panel_colour,
                extra=' fill-opacity="%s"' % fmt(opacity))
    body += rect(w - 94, 6, 88, h - 12, PANEL_RADIUS - 4, "#" + box_colour,
                 extra=' fill-opacity="%s"' % fmt(min(1.0, opacity * 1.6)))
    return svg(w, h, body)


def exit_mark(colour, outline):
    """The plain exit mark, drawn for the right edge: a chevron pair pointing out."""
    w, h = 22.0, 56.0
    body = rect(4, 3, 14, h - 6, 5, "#" + outline, extra=' fill-opacity="0.55"')
    for y in (17.0, 39.0):
        body += icons.chevron(11, y, 16, "#" + colour, "right", 3.2)
    return svg(w, h, body)


def mini_board(size, frame, cells, blocks, goal, fixed):
    """A small board picture: used for theme icons."""
    s = size
    body = rect(1, 1, s - 2, s - 2, s * 0.16, "#" + frame, "#" + darker(frame, 0.35), 1.0)
    m = s * 0.1
    cell = (s - 2 * m) / 6.0
    body += rect(m, m, 6 * cell, 6 * cell, s * 0.05, "#" + cells)
    layout = [(0, 2, 2, 1, goal), (3, 0, 1, 3, blocks[0]), (4, 4, 2, 1, blocks[-1]),
              (1, 4, 1, 2, blocks[len(blocks) // 2]), (5, 0, 1, 1, fixed)]
    for c, r, cw, ch, colour in layout:
        body += rect(m + c * cell + 0.6, m + r * cell + 0.6, cw * cell - 1.2, ch * cell - 1.2,
                     cell * 0.25, "#" + colour, "#" + darker(colour, 0.4), 0.6)
    return svg(s, s, body)


__all__ = ["block", "hint_bracket", "play_button", "nav_button", "challenge_backdrop",
           "exit_mark", "mini_board", "icon_button", "round_button", "caption_button",
           "dialog_panel", "flat_strip", "raised", "face_centre", "mix", "GOLD", "INK"]
