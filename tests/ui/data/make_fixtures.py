#!/usr/bin/env python3
"""Writes the UI tests' small bundle: a language list with three string tables (Latin, Thai,
CJK), a theme list with three theme files, the remote defaults that order them and two
one-frame theme sheets. Run from this folder:
    python3 make_fixtures.py
The sheet textures are made by ImageMagick:
    convert -size 8x8 xc:'#C03020' PNG32:theme-classic.png
    convert -size 8x8 xc:'#2040C0' PNG32:theme-wood.png
"""
import plistlib
import os


def write(path, value):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as out:
        plistlib.dump(value, out, fmt=plistlib.FMT_XML, sort_keys=True)


write("localizes.plist", {
    "Path": "strings",
    "Localizes": [
        {"ID": "0", "Name": "English", "Suffix": "en", "LocalizeFileName": "english"},
        {"ID": "1", "Name": "ไทย", "Suffix": "th", "LocalizeFileName": "thai"},
        "not a language",
        {"ID": "0", "Name": "English again", "Suffix": "en2", "LocalizeFileName": "none"},
        {"ID": "2", "Name": "日本語", "Suffix": "ja", "LocalizeFileName": "japanese"},
    ],
})
write("strings/english.plist", {
    "game_tap_continue": "Tap to continue",
    "menu_play": "Play",
    "menu_settings": "Settings",
    "text_stat1": "%d puzzles solved",
    "dlg_ok": "OK",
    "credits_line1": "Only in English",
})
write("strings/english.ios.plist", {
    "menu_play": "Play now",
})
write("strings/thai.plist", {
    "game_tap_continue": "แตะเพื่อดำเนินการต่อ",
    "menu_play": "เล่น",
    "menu_settings": "การตั้งค่า",
    "text_stat1": "แก้ไขแล้ว %s ปริศนา",
    "dlg_ok": "ตกลง",
})
write("strings/japanese.plist", {
    "game_tap_continue": "タップして続ける",
    "menu_play": "プレイ",
    "menu_settings": "設定",
    "text_stat1": "%d 問解きました",
    "dlg_ok": "了解",
    "menu_sound": "",
})

write("themes.plist", {
    "NewThemesIDs": ["1", "7"],
    "Path": "themes",
    "Themes": ["classic.plist", "wood.plist", "missing.plist", "bright.plist"],
})
write("themes/classic.plist", {
    "ID": "0",
    "Name": "Classic",
    "Resources": ["theme-classic.plist"],
    "Color": ["90", "58", "26"],
})
write("themes/wood.plist", {
    "ID": "1",
    "Name": "Wood",
    "Resources": ["theme-wood.plist"],
    "Color": "#1A2B3C",
    "HintGuide": "wood",
    "NavigateButton": "wd",
    "GameButton": "wd",
    "GameButtonOverlay": "wdo",
})
write("themes/bright.plist", {
    "ID": "2",
    "Name": "bright",
    "Color": "10,20,30",
})
# The bundle's remote defaults decide which themes are offered, and in what order.
write("RemoteConfigDefaults.plist", {
    "THEMES": "Wood,Classic,Bright,Marble",
})


def sheet(name, frame):
    write(name + ".plist", {
        "frames": {frame: {
            "frame": "{{0,0},{8,8}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{8,8}}",
            "sourceSize": "{8,8}",
        }},
        "metadata": {"format": 2, "textureFileName": name + ".png", "size": "{8,8}"},
    })


sheet("theme-classic", "classic_block")
sheet("theme-wood", "wood_block")
