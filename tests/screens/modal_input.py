#!/usr/bin/env python3
"""What takes a tap while something modal is on the screen, through the real program, headless.

  theme-preview   Settings > Themes, another theme: its preview opens over the themes list. A
                  tap where the list's back button sits (hidden under the preview) changes
                  nothing: the preview and the list stay as they were. After Close the same tap
                  goes back to the settings.
  sliding-dialog  Settings > Tutorial > Challenge: the welcome slides in from the right. Its
                  start button, tapped where it has got to halfway through the slide, starts the
                  first lesson.
  pause-restart   Play > Relax, pause, Restart, Yes to the question: the pause menu and the
                  question close, and the play screen takes taps again (its pause button opens
                  the menu once more).

  modal_input.py --program build/dev/game/parvolux --case theme-preview [--keep DIR]
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "play"))
import playdriver as pd  # noqa: E402

# Design points, origin top left.
ACCEPT_POLICY = (160, 392)
MAIN_PLAY, MAIN_SETTINGS = (160, 240), (160, 400)
MODE_RELAX, SKIP_TUTORIAL = (160, 130), (216, 311)
PAUSE, PAUSE_RESTART, QUESTION_YES = (43, 450), (160, 229), (63, 305)
SETTINGS_THEMES, SETTINGS_TUTORIAL = (210, 130), (160, 240)
TUTORIAL_CHALLENGE = (160, 200)
BACK_BUTTON = (25, 20)        # the navigation bar's back button
THIRD_THEME_ROW = (160, 250)  # not the current theme, which is the first
PREVIEW_CLOSE = (205, 437)
# The welcome's start button halfway through its slide (its panel comes from the right in 24
# frames; at rest the button is centred at (100, 310)), and a point left of the panel then.
SLIDE_FRAMES = 12
START_WHILE_SLIDING = (262, 310)
PANEL_NOT_YET_THERE = (80, 230)

BACK_EVENT = 'LogEvent [Theme Select]:{"Button_Name":"Back_Button"}'
PAUSE_EVENT = 'LogEvent [Relax Game Play]:{"Button_Name":"Pause_Button"}'
SETTINGS_ENTERED = "LogEvent [Setting Select Screen]:{"


def tap(point, frames=40):
    return ["tap %d %d" % point, "wait %d" % frames]


def to_settings():
    return pd.POLICY_SHOWN + tap(ACCEPT_POLICY) + ["expect-log LogEvent [Main Menu Screen]"] + \
        tap(MAIN_SETTINGS) + ["expect-log " + SETTINGS_ENTERED]


def theme_preview(program, work):
    steps = to_settings() + tap(SETTINGS_THEMES) + [
        "expect-log LogEvent [Themes Select Screen]",
        # The list's arrow strips fade in a second after entry; let them settle.
        "wait 80",
        "tap %d %d" % THIRD_THEME_ROW, "wait 60",
        "shot preview.png",
        "tap %d %d" % BACK_BUTTON, "wait 40",
        "shot after_tap.png",
        "tap %d %d" % PREVIEW_CLOSE, "wait 40",
        "tap %d %d" % BACK_BUTTON, "wait 40",
        "expect-log " + BACK_EVENT, "wait 40",
    ]
    status, log = pd.run(program, os.path.join(work, "data"), steps, work, "theme_preview")
    if status != 0:
        return "the script failed (status %d); see %s" % (status, work)
    before = pd.Shot(os.path.join(work, "preview.png"))
    after = pd.Shot(os.path.join(work, "after_tap.png"))
    if before.rows != after.rows:
        return "a tap where the hidden back button sits changed the screen"
    if log.count(BACK_EVENT) != 1:
        return "the themes list's back button answered %d times; once, after Close, expected" \
            % log.count(BACK_EVENT)
    if log.count(SETTINGS_ENTERED) != 2:
        return "the settings were entered %d times; twice expected" % log.count(SETTINGS_ENTERED)
    return None


def sliding_dialog(program, work):
    steps = to_settings() + tap(SETTINGS_TUTORIAL) + [
        "expect-log LogEvent [Tutorial Mode Select Screen]",
        "tap %d %d" % TUTORIAL_CHALLENGE,
        "expect-log tutorialInStep mode[0] step[0]",
        "shot shown.png",
        "wait %d" % SLIDE_FRAMES,
        "shot sliding.png",
        "tap %d %d" % START_WHILE_SLIDING,
        "expect-log tutorialInStep mode[0] step[1]",
    ]
    status, _ = pd.run(program, os.path.join(work, "data"), steps, work, "sliding_dialog")
    if status != 0:
        return "the welcome's start button did not answer during its slide (status %d)" % status
    # The tap was made mid-slide: the panel had not yet reached the left part of its place.
    shown = pd.Shot(os.path.join(work, "shown.png")).mean(*PANEL_NOT_YET_THERE)
    sliding = pd.Shot(os.path.join(work, "sliding.png")).mean(*PANEL_NOT_YET_THERE)
    if pd.colour_distance(shown, sliding) > 6:
        return "the panel was already home when the button was tapped"
    return None


def pause_restart(program, work):
    steps = pd.POLICY_SHOWN + tap(ACCEPT_POLICY) + ["expect-log LogEvent [Main Menu Screen]"] + \
        tap(MAIN_PLAY) + tap(MODE_RELAX, 120) + tap(SKIP_TUTORIAL, 90) + tap(PAUSE) + [
            "expect-log key = MENUDIALOG"] + tap(PAUSE_RESTART) + [
            "expect-log key = RESTARTDIALOG"] + tap(QUESTION_YES) + tap(PAUSE)
    status, log = pd.run(program, os.path.join(work, "data"), steps, work, "pause_restart")
    if status != 0:
        return "the script failed (status %d)" % status
    if log.count(PAUSE_EVENT) != 2:
        return "the pause button answered %d times; twice expected (once before the restart, " \
            "once after)" % log.count(PAUSE_EVENT)
    return None


CASES = {"theme-preview": theme_preview, "sliding-dialog": sliding_dialog,
         "pause-restart": pause_restart}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--keep", help="work in this folder and keep it (screenshots, logs)")
    args = parser.parse_args()
    work = pd.work_folder(args.keep, "parvolux-modal-")
    failure = CASES[args.case](os.path.abspath(args.program), work)
    if failure:
        print("%s: %s (work folder %s)" % (args.case, failure, work))
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print("%s: as expected" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
