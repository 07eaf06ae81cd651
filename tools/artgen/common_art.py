"""The frames every theme shares, grouped into the seven common sheets by what is drawn
together: menus, tables, settings, dialogs, results, play, theme icons."""

import math

import icons
from svgkit import (GOLD, NAVY, NAVY_RIM, RED, SELECTED, TONES, WHITE, WOOD, circle, darker, fmt,
                    lighter, polygon, rect, shadow_circle, shadow_rect, star_points, svg,
                    vgradient)
from templates import (caption_button, challenge_backdrop, dialog_panel, exit_mark, flat_strip,
                       hint_bracket, icon_button, mini_board, nav_button, play_button, raised,
                       round_button)

TEAL = "2F64A8"      # statistics reset, theme preview buttons
GREEN = "2E7D32"     # accept, claim, start
SLATE = "46536B"     # secondary round buttons on dark screens
ROW = "2A3A5E"       # table rows: white labels on them
ROW_DARK = "1E2B47"


def states(name, make, suffixes=("", "_selected")):
    return [(name + sfx, make(TONES[sfx])) for sfx in suffixes]


def _ray():
    s = 200.0
    c = s / 2
    body = ""
    defs = ('<radialGradient id="fade" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0" stop-color="#FFF3B0" stop-opacity="0.95"/>'
            '<stop offset="1" stop-color="#F5B700" stop-opacity="0"/></radialGradient>')
    for i in range(16):
        a0 = math.radians(i * 22.5 - 5.5)
        a1 = math.radians(i * 22.5 + 5.5)
        body += polygon([(c, c), (c + c * math.cos(a0), c + c * math.sin(a0)),
                         (c + c * math.cos(a1), c + c * math.sin(a1))], "url(#fade)")
    body += circle(c, c, 26, "url(#fade)")
    return svg(s, s, body, defs)


def _stars(w, h, count, slots, size, filled=GOLD, empty=None):
    body = ""
    gap = w / slots
    for i in range(slots):
        cx = gap * (i + 0.5)
        cy = h / 2 - 1
        if i < count:
            body += polygon(star_points(cx, cy, size / 2, size * 0.21), "#" + filled,
                            "#" + darker(filled, 0.45), max(1.0, size * 0.06),
                            ' filter="url(#shadow)"')
        elif empty:
            body += polygon(star_points(cx, cy, size / 2, size * 0.21), "#" + empty,
                            "#" + darker(empty, 0.3), max(1.0, size * 0.05), ' fill-opacity="0.6"')
    return svg(w, h, body)


def _stamp():
    """The "solved" stamp. It lands from scale 8 to 1.8 between a dialog's title and its line
    of text, tilted up to ten degrees: at 80 x 48 it clears both (at 120 x 72 it covered the
    line)."""
    w, h = 80.0, 48.0
    k = w / 120.0
    col = "#" + RED
    body = rect(4 * k, 4 * k, w - 8 * k, h - 8 * k, 14 * k, "none", col, 4.0 * k)
    body += rect(10 * k, 10 * k, w - 20 * k, h - 20 * k, 9 * k, "none", col, 1.5 * k)
    body += icons.check(w / 2, h / 2, 48 * k, col, 9.0 * k)
    return svg(w, h, group_opacity(body, 0.95))


def group_opacity(body, value):
    return '<g opacity="%s">%s</g>' % (fmt(value), body)


def _badge_new():
    w, h = 40.0, 22.0
    defs = vgradient("b", lighter(RED, 0.1), darker(RED, 0.1))
    body = shadow_rect(1, 1, w - 2, h - 4, 9)
    body += rect(1, 1, w - 2, h - 4, 9, "url(#b)", "#" + darker(RED, 0.35))
    body += polygon(star_points(w / 2, 10, 7.5, 3.2, 5), "#FFFFFF")
    body += circle(9, 10, 2, "#FFFFFF")
    body += circle(w - 9, 10, 2, "#FFFFFF")
    return svg(w, h, body, defs)


def _alert():
    s = 26.0
    body = shadow_circle(13, 12, 11) + circle(13, 12, 11, "#" + RED, "#FFFFFF", 2.0)
    body += rect(11.5, 5.5, 3, 8.5, 1.5, "#FFFFFF")
    body += circle(13, 17.5, 1.8, "#FFFFFF")
    return svg(s, s, body)


def _tooltip():
    # Dark, so the grey caption the code draws on it reads at 4.5:1.
    w, h = 200.0, 46.0
    defs, body = raised(w, h, 10, "101216", rim="3A404C", highlight=0.05)
    return svg(w, h, body, defs)


def _checkbox(on):
    s = 28.0
    defs, body = raised(s, s + 2, 6, "F4F1EA", highlight=0.3)
    if on:
        body += icons.check(s / 2, 13, 20, "#" + GREEN, 3.6)
    return svg(s, s + 2, body, defs)


def _radio(on):
    s = 24.0
    body = circle(12, 12, 9.5, "#" + ROW_DARK, "#FFFFFF", 2.0)
    if on:
        body += circle(12, 12, 5, "#" + GOLD)
    return svg(s, s, body)


def _line(horizontal):
    # Stretched along its axis: the profile across it is all there is.
    if horizontal:
        w, h = 50.0, 8.0
        defs = vgradient("l", "FFE082", "F5B700")
    else:
        w, h = 8.0, 50.0
        defs = ('<linearGradient id="l" x1="0" y1="0" x2="1" y2="0"><stop offset="0" '
                'stop-color="#FFE082"/><stop offset="1" stop-color="#F5B700"/></linearGradient>')
    body = rect(0, 0, w, h, 0, "url(#l)", extra=' fill-opacity="0.9"')
    return svg(w, h, body, defs)


def _arrow(horizontal):
    w, h = (46.0, 34.0) if horizontal else (34.0, 46.0)
    body = icons.arrow(w / 2, h / 2, min(w, h) * 1.25 if False else max(w, h) - 4, "#" + GOLD,
                       "right" if horizontal else "up", "#" + darker(GOLD, 0.5))
    return svg(w, h, '<g filter="url(#shadow)">%s</g>' % body)


def _hint_arrow(direction):
    s = 32.0
    body = icons.arrow(16, 15, 26, "#FFFFFF", direction, "#" + darker(NAVY, 0.2))
    return svg(s, s, '<g filter="url(#shadow)">%s</g>' % body)


def _small_chevron(direction, w=24.0, h=14.0, colour=WHITE):
    return svg(w, h, icons.chevron(w / 2, h / 2, h * 1.2, "#" + colour, direction, 3.0))


def _day_pack():
    # "Day N" is drawn centred 50 pt above the cell's foot: the circle ends below that line.
    w, h = 50.0, 38.0
    body = shadow_circle(25, 19, 17.5) + circle(25, 19, 17.5, "#" + lighter(NAVY, 0.15),
                                                 "#" + GOLD, 2.0)
    body += icons.bulb(25, 19, 24, "#FFE082", "#" + darker(GOLD, 0.5))
    return svg(w, h, body)


def _rateus():
    w, h = 130.0, 84.0
    body = icons.heart(65, 48, 64, "#" + RED, "#" + darker(RED, 0.4))
    for cx, cy, sz in ((22, 30, 22), (108, 30, 22), (40, 12, 14), (90, 12, 14), (65, 10, 12)):
        body += icons.star(cx, cy, sz, "#" + GOLD, "#" + darker(GOLD, 0.45))
    return svg(w, h, '<g filter="url(#shadow)">%s</g>' % body)


def _mode_icon(kind, s=56.0):
    face = {"relax": "3E8E6A", "challenge": "C0563B", "daily": "3D6FB6", "profile": "7A5AA8"}[kind]
    body = shadow_circle(s / 2, s / 2 - 1, s / 2 - 2.5)
    body += circle(s / 2, s / 2 - 1, s / 2 - 2.5, "#" + face, "#FFFFFF", 2.0)
    c = s / 2
    if kind == "relax":
        body += icons.leaf(c, c - 1, s * 0.55, "#CDEBC0", "#3E8E6A")
    elif kind == "challenge":
        body += icons.stopwatch(c, c - 1, s * 0.55, "#FFFFFF", "#5A2418", "#C0563B")
    elif kind == "daily":
        body += icons.calendar(c, c, s * 0.55, "#FFFFFF", "#E53935", "#1F2A44", "#" + GOLD)
    else:
        body += icons.person(c, c, s * 0.6, "#FFFFFF")
    return svg(s, s, body)


def _medal(earned, s=40.0):
    """An achievement's mark in its row and on its banner: a gold trophy on a gold-rimmed disc
    once earned, a dim one on a plain disc until then (the row's check mark and progress bar
    tell the two apart without colour)."""
    c = s / 2
    if earned:
        disc = circle(c, c - 1, c - 2.5, "#" + lighter(NAVY, 0.22), "#" + GOLD, 2.0)
        cup = icons.trophy(c, c - 1, s * 0.6, "#" + GOLD, "#" + darker(GOLD, 0.5))
    else:
        disc = circle(c, c - 1, c - 2.5, "#" + darker(ROW, 0.25), "#7D8AA8", 1.5)
        cup = icons.trophy(c, c - 1, s * 0.6, "#7D8AA8", "#" + darker(ROW, 0.45))
    return svg(s, s, shadow_circle(c, c - 1, c - 2.5) + disc + cup)


def _guide_arrow():
    s = 30.0
    body = icons.arrow(15, 14, 26, "#" + GOLD, "right", "#" + darker(GOLD, 0.5))
    return svg(s, s, '<g filter="url(#shadow)">%s</g>' % body)


def sheet_common_0():
    """Main menu and the bars around every menu screen."""
    f = []
    defs = vgradient("bg", "2B3F6B", "121B30")
    glow = ('<radialGradient id="glow" cx="0.5" cy="0.28" r="0.6"><stop offset="0" '
            'stop-color="#4A67A8" stop-opacity="0.55"/><stop offset="1" stop-color="#4A67A8" '
            'stop-opacity="0"/></radialGradient>')
    f.append(("titlebg", svg(180, 348, rect(0, 0, 180, 348, 0, "url(#bg)") +
                             rect(0, 0, 180, 348, 0, "url(#glow)"), defs + glow)))
    f.append(("topbar", flat_strip(320, 44, "34476F", "1F2A44", bottom_line="0F1626",
                                   top_line="4A5E8C")))
    f.append(("topbar_long", flat_strip(320, 88, "34476F", "1F2A44", bottom_line="0F1626",
                                        top_line="4A5E8C")))
    f += states("btn_navback", lambda t: icon_button(
        44, 34, SLATE, lambda cx, cy, s, tt: icons.chevron(cx - 1, cy, s, tt.c(WHITE), "left",
                                                           s * 0.16), t))
    # Wide enough for "Confirmation Dialog" beside its check box at 14 pt.
    f += states("btn_lightwood", lambda t: caption_button(176, 38, WOOD, t),
                ("", "_selected", "_disabled"))
    f += states("btn_option", lambda t: round_button(
        46, SLATE, lambda cx, cy, s, tt: icons.gear(cx, cy, s, tt.c(WHITE), tt.c(SLATE)), t))
    f += states("icon_language", lambda t: round_button(
        38, SLATE, lambda cx, cy, s, tt: icons.globe(cx, cy, s, tt.c(WHITE)), t))
    f += states("btn_achivement", lambda t: round_button(
        46, SLATE, lambda cx, cy, s, tt: icons.trophy(cx, cy, s, tt.c(GOLD),
                                                      tt.c(darker(GOLD, 0.5))), t))
    f += states("icon_daily_reward", lambda t: round_button(
        54, "C0563B", lambda cx, cy, s, tt: icons.gift(cx, cy + 1, s, tt.c("FFFFFF"), tt.c(RED),
                                                       tt.c(darker(RED, 0.5))), t))
    f.append(("fx_ray", _ray()))
    f.append(("alert", _alert()))
    f.append(("new_puzzle_pack", _badge_new()))
    f.append(("tooltip", _tooltip()))
    return f


def sheet_common_1():
    """Tables: rows, separators, marks, mode icons, row stars."""
    f = []
    row_top, row_bottom = lighter(ROW, 0.06), darker(ROW, 0.06)
    f.append(("table_topcell", flat_strip(300, 46, row_top, row_bottom, "4E6296", "16213A",
                                          radius_top=10)))
    f.append(("table_midcell", flat_strip(300, 46, row_top, row_bottom, "3F5382", "16213A")))
    f.append(("table_bottomcell", flat_strip(300, 46, row_top, row_bottom, "3F5382", None,
                                             radius_bottom=10)))
    # The 70-point pieces are stacked into one seamless panel behind lists whose rows are 46
    # or 96 points tall (languages, themes), so they carry no gradient of their own: a
    # gradient per piece would show as bands that cut through the rows.
    for sfx in ("", "_selected"):
        t = TONES[sfx]
        f.append(("table_topcell70" + sfx, flat_strip(300, 70, ROW, ROW, "4E6296",
                                                      None, radius_top=12, tone=t)))
        f.append(("table_midcell70" + sfx, flat_strip(300, 70, ROW, ROW, None, None,
                                                      tone=t)))
        f.append(("table_bottomcell70" + sfx, flat_strip(300, 70, ROW, ROW, None,
                                                         "16213A", radius_bottom=12, tone=t)))
    f.append(("table_separator70", svg(280, 3, rect(0, 0, 280, 1, 0, "#16213A") +
                                       rect(0, 1.5, 280, 1, 0, "#4E6296"))))
    f.append(("mark_white", svg(300, 46, rect(0, 0, 300, 46, 6, "#FFFFFF",
                                              extra=' fill-opacity="0.28"'))))
    f.append(("lightbar", flat_strip(300, 14, "5A6FA6", "2A3A5E")))
    f.append(("theme_topcell", flat_strip(320, 30, lighter(NAVY, 0.1), NAVY, "4E6296", None,
                                          radius_top=12, sides=NAVY_RIM)))
    f.append(("theme_midcell", flat_strip(320, 96, NAVY, NAVY, sides=NAVY_RIM)))
    f.append(("theme_bottomcell", flat_strip(320, 30, NAVY, darker(NAVY, 0.2), None, "0F1626",
                                             radius_bottom=12, sides=NAVY_RIM)))
    f.append(("icon_relax", _mode_icon("relax")))
    f.append(("icon_challenge", _mode_icon("challenge")))
    f.append(("icon_dailypuzzle", _mode_icon("daily")))
    f.append(("icon_profile", _mode_icon("profile")))
    f.append(("table_relaxicon", _mode_icon("relax", 34.0)))
    f.append(("table_challengeicon", _mode_icon("challenge", 34.0)))
    f.append(("cell_arrow_up", _small_chevron("up")))
    f.append(("cell_arrow_down", _small_chevron("down")))
    f.append(("checkmark", svg(28, 28, circle(14, 14, 12, "#" + GREEN, "#FFFFFF", 1.5) +
                               icons.check(14, 14, 18, "#FFFFFF", 3.2))))
    for k in (1, 2, 3):
        f.append(("cellstar%d" % k, _stars(66, 24, k, 3, 20, empty="8090B0")))
    f.append(("achievement_earned", _medal(True)))
    f.append(("achievement_locked", _medal(False)))
    f.append(("theme_selected", _radio(True)))
    f.append(("theme_unselected", _radio(False)))
    return f


def sheet_common_2():
    """Settings screen buttons."""
    f = []
    def rb(name, d, face, draw, sfx=("", "_selected")):
        return states(name, lambda t: round_button(d, face, lambda cx, cy, s, tt: draw(cx, cy, s, tt),
                                                   t), sfx)
    f.append(("btn_sound_on", round_button(58, "3E8E6A", lambda cx, cy, s, t: icons.speaker(
        cx, cy, s, t.c(WHITE), True))))
    f.append(("btn_sound_off", round_button(58, "6B7280", lambda cx, cy, s, t: icons.speaker(
        cx, cy, s, t.c(WHITE), False))))
    f.append(("btn_sound_selected", round_button(58, "3E8E6A", lambda cx, cy, s, t: icons.speaker(
        cx, cy, s, t.c(WHITE), True), SELECTED)))
    f += rb("btn_theme", 58, "7A5AA8", lambda cx, cy, s, t: icons.brush(
        cx, cy, s, [t.c(RED), t.c("26A69A"), t.c(GOLD), t.c("2F6FD6")], t.c("5A3A1A")))
    f.append(("btn_cloudsave", round_button(58, "3D6FB6", lambda cx, cy, s, t: icons.cloud(
        cx, cy, s, t.c(WHITE), t.c("1F2A44")) + icons.check(cx, cy + 0.08 * s, s * 0.4,
                                                            t.c("3D6FB6"), s * 0.07))))
    f.append(("btn_cloudsave_selected", round_button(58, "3D6FB6", lambda cx, cy, s, t: icons.cloud(
        cx, cy, s, t.c(WHITE), t.c("1F2A44")), SELECTED)))
    # The off state of the toggle, not a disabled look.
    f.append(("btn_cloudsave_disabled", round_button(58, "6B7280", lambda cx, cy, s, t: icons.cloud(
        cx, cy, s, t.c("D0D4DA"), t.c("1F2A44")) + icons.cross(cx, cy + 0.08 * s, s * 0.36,
                                                               t.c("6B7280")))))
    f += rb("btn_moregame", 48, SLATE, lambda cx, cy, s, t: icons.grid_icon(cx, cy, s * 0.9,
                                                                           t.c(WHITE)))
    f += rb("btn_support", 48, SLATE, lambda cx, cy, s, t: icons.question(cx, cy, s, t.c(WHITE)))
    f += rb("btn_fb", 48, SLATE, lambda cx, cy, s, t: icons.share(cx, cy, s, t.c(WHITE)))
    f += states("btn_stat_reset", lambda t: caption_button(120, 36, TEAL, t),
                ("", "_selected", "_disabled"))
    f.append(("check_box_on", _checkbox(True)))
    f.append(("check_box_off", _checkbox(False)))
    return f


def sheet_common_3():
    """Dialog panels and their buttons."""
    f = []
    f.append(("dialog_result", dialog_panel(280, 200)))
    f.append(("dialog_tutorial", dialog_panel(312, 118)))
    f.append(("dialog_daily_reward", dialog_panel(300, 380)))
    f.append(("dialog_daily_reward_line", svg(260, 3, rect(0, 0, 260, 1, 0, "#0F1626") +
                                              rect(0, 1.5, 260, 1, 0, "#" + NAVY_RIM))))
    f.append(("dialog_menu", dialog_panel(240, 240)))
    f.append(("dialog_menu_header", svg(200, 34, rect(1, 1, 198, 32, 8, "#" + lighter(NAVY, 0.12),
                                                      "#" + NAVY_RIM))))
    f.append(("waiting_alert", dialog_panel(200, 72)))
    # The banner that drops in at the top when an achievement is earned: a medal and two lines.
    f.append(("achievement_banner", dialog_panel(300, 60, rim=GOLD)))
    f += states("btn_accept_continue", lambda t: caption_button(200, 42, GREEN, t))
    # Wide enough for the longer claim captions ("ヒントを受け取る") to keep off the rims.
    f += states("btn_daily", lambda t: caption_button(160, 42, GREEN, t),
                ("", "_selected", "_disabled"))
    for k in (4, 5):
        def make(t, k=k):
            defs, body = raised(156, 44, 8, "32426A", t)
            for i in range(k):
                cx = 78 + (i - (k - 1) / 2) * 27
                body += icons.star(cx, 20, 22, t.c(GOLD), t.c(darker(GOLD, 0.5)))
            return svg(156, 44, t.wrap(body), defs)
        f += states("btn_%dstar" % k, make)
    f += states("btn_close", lambda t: round_button(
        34, RED, lambda cx, cy, s, tt: icons.cross(cx, cy, s * 0.9, tt.c(WHITE)), t))
    f.append(("icon_hintspack", _day_pack()))
    f.append(("ico_hint", svg(48, 48, shadow_circle(24, 23, 20.5) +
                              circle(24, 23, 20.5, "#" + lighter(NAVY, 0.2), "#" + GOLD, 2.0) +
                              icons.bulb(24, 23, 30, "#FFE082", "#" + darker(GOLD, 0.55)))))
    # The corner mark of every question with a message (leave the game?, restart?, the
    # privacy notice), so an attention mark rather than a network picture.
    f.append(("icon_disconnect", svg(32, 32, circle(16, 16, 14, "#" + RED, "#FFFFFF", 1.5) +
                                     rect(14.25, 7.5, 3.5, 11, 1.75, "#FFFFFF") +
                                     circle(16, 23, 2.2, "#FFFFFF"))))
    f.append(("rateus", _rateus()))
    return f


def sheet_common_4():
    """Solved and introduction dialogs, the preview frame."""
    f = []
    f += states("btn_start", lambda t: icon_button(
        108, 44, GREEN, lambda cx, cy, s, tt: icons.play(cx + 2, cy, s, tt.c(WHITE)), t))
    f += states("btn_skip", lambda t: icon_button(
        108, 44, SLATE, lambda cx, cy, s, tt: icons.skip(cx, cy, s, tt.c(WHITE)), t))
    f += states("btn_result_puzzle", lambda t: round_button(
        56, SLATE, lambda cx, cy, s, tt: icons.list_icon(cx, cy, s * 0.9, tt.c(WHITE)), t))
    f += states("btn_result_next", lambda t: round_button(
        56, GREEN, lambda cx, cy, s, tt: icons.play(cx + 2, cy, s * 0.9, tt.c(WHITE)), t))
    f += states("btn_result_retry", lambda t: round_button(
        56, "C0563B", lambda cx, cy, s, tt: icons.retry(cx, cy, s, tt.c(WHITE)), t))
    for k in (1, 2, 3):
        f.append(("star%d" % k, _stars(156, 52, k, 3, 44, empty="56647F")))
    f.append(("cleared", _stamp()))
    f.append(("dialog_preview_topcell", flat_strip(200, 40, lighter(NAVY, 0.12), NAVY, "4E6296",
                                                   None, radius_top=12, sides=NAVY_RIM)))
    # Twelve hang edge to edge over the previewed screen: rails only, open in the middle.
    # The rails are wide enough to cover the shrunken background's sides (176 points at the
    # phone's scale), so no black shows between rail and screen.
    f.append(("dialog_preview_midcell", svg(200, 28, rect(0, 0, 12, 28, 0, "#" + NAVY) +
                                            rect(0, 0, 1.5, 28, 0, "#" + NAVY_RIM) +
                                            rect(188, 0, 12, 28, 0, "#" + NAVY) +
                                            rect(198.5, 0, 1.5, 28, 0, "#" + NAVY_RIM))))
    f.append(("dialog_preview_bottomcell", flat_strip(200, 56, NAVY, darker(NAVY, 0.2), None,
                                                      "0F1626", radius_bottom=12,
                                                      sides=NAVY_RIM)))
    return f


def play_frames(prefix="", face="8B5A2B", ink=WHITE):
    """The replaceable play-row buttons; prefix "" gives the plain names."""
    f = []
    p = prefix + "-" if prefix else ""
    for kind, base, sfxs in (("pause", "btn_pause", ("", "_selected")),
                             ("undo", "btn_undo", ("", "_selected", "_disabled")),
                             ("reset", "btn_reset", ("", "_selected", "_disabled")),
                             ("hint", "btn_hint", ("", "_selected", "_disabled"))):
        for sfx in sfxs:
            f.append((p + base + sfx, play_button(kind, face, sfx, ink)))
    for d in ("left", "right"):
        for sfx in ("", "_selected"):
            f.append((p + "btn_nav" + d + sfx, nav_button(d, face, sfx, ink)))
    return f


def sheet_common_5():
    """Play screen: the plain play-row buttons (theme 0 and the fallback), hint marks, exit,
    tutorial guides."""
    f = play_frames("", "8B5A2B")
    for d in ("left", "right", "up", "down"):
        f.append(("hintguide_" + d, _hint_arrow(d)))
    f.append(("hintguide_horz", hint_bracket(True, "F5B700")))
    f.append(("hintguide_vert", hint_bracket(False, "F5B700")))
    f.append(("hintguide_horz_red", hint_bracket(True, "E53935")))
    f.append(("exit", exit_mark(GOLD, "3A2410")))
    f.append(("challengeui", challenge_backdrop("FFFFFF", "FFFFFF", 0.45)))
    f.append(("challenge_guide", _small_chevron("down", 26, 16, GOLD)))
    f.append(("btn_guide", _guide_arrow()))
    f.append(("arrow_horz", _arrow(True)))
    f.append(("arrow_vert", _arrow(False)))
    f.append(("line_horz", _line(True)))
    f.append(("line_vert", _line(False)))
    return f


def theme_icon(theme):
    p = theme.palette
    return mini_board(64.0, p["frame"], p["cells"], p["blocks"], p["goal"], p["fixed"])


def common_sheets(themes):
    sheets = [("common-0", sheet_common_0()), ("common-1", sheet_common_1()),
              ("common-2", sheet_common_2()), ("common-3", sheet_common_3()),
              ("common-4", sheet_common_4()), ("common-5", sheet_common_5()),
              ("common-6", [(t.icon, theme_icon(t)) for t in themes])]
    return sheets


# Hand-written one-offs and the sheet each joins (file name = frame name).
HAND_FRAMES = {"title": "common-0", "touch": "common-5"}
