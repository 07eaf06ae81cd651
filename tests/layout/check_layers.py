#!/usr/bin/env python3
"""Fails when a source file includes a header from a folder above its own.

The folder order lives here and nowhere else. A folder may include its own headers and those of
the folders listed before it; folders that share a rank stand side by side and include neither
each other nor anything above. SDL and EGL headers appear only in the Linux back-end.
Usage: check_layers.py [REPOSITORY]
"""
import os
import re
import sys

# Lowest first. Each entry is one rank: a folder, or several side by side.
ENGINE_ORDER = [
    ["engine/builtin"],      # images the build draws into the engine (generated)
    ["engine/foundation"],   # objects, values, maths, scheduler, events, actions' base
    ["engine/platform"],     # files, image decoding, the GL view, application, Linux back-end
    ["engine/renderer"],     # render commands, GL programs and state, textures
    ["engine/scene"],        # nodes, sprites, labels, menus, transitions, node actions
    ["engine/widgets", "engine/audio", "engine/network"],
    ["engine/runtime"],      # the director's frame loop and what it drives
]
GAME_ORDER = [
    ["game/puzzle"],         # the board, its codes and the solvers: no scene
    ["game/services"],       # stand-ins for the phone's services
    ["game/data"],           # the bundle's catalogues and the player's records
    ["game/ui"],             # the game's UI kit
    ["game/play"],           # the play screen, its dialogs and the tutorial
    ["game/screens"],        # the menus and their dialogs
    ["game/app"],            # start-up and the life cycle
]
# Programs outside the game may use the engine and only these game folders.
TOOLS_MAY_USE = ["game/puzzle", "game/data"]

CHECKED_ROOTS = ["engine", "game", "tools"]
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:engine|game)/[^"]+)"', re.MULTILINE)
# The window system's headers belong to the Linux back-end alone.
WINDOW_SYSTEM = re.compile(r'^\s*#\s*include\s*<((?:SDL|EGL/)[^>]*)>', re.MULTILINE)
WINDOW_SYSTEM_HOME = "engine/platform/linux/"


def rank_table():
    ranks = {}
    for rank, group in enumerate(ENGINE_ORDER + GAME_ORDER):
        for folder in group:
            ranks[folder] = rank
    return ranks


def folder_of(path, ranks):
    """The ranked folder a repository path belongs to (its deepest listed ancestor), or None."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in ranks:
            return candidate
    return None


def check(repo):
    ranks = rank_table()
    problems = []
    for root in CHECKED_ROOTS:
        for directory, _, names in os.walk(os.path.join(repo, root)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(directory, name), repo)
                with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for header in WINDOW_SYSTEM.findall(text):
                    if not path.startswith(WINDOW_SYSTEM_HOME):
                        problems.append(f"{path}: includes <{header}> outside {WINDOW_SYSTEM_HOME}")
                source = folder_of(path, ranks)
                if path.startswith(("engine/", "game/")) and source is None:
                    problems.append(f"{path}: its folder has no place in the layer order")
                    continue
                for included in INCLUDE.findall(text):
                    target = folder_of(included, ranks)
                    if target is None:
                        problems.append(f"{path}: includes {included}, outside every layer")
                    elif root == "tools":
                        if target.startswith("game/") and target not in TOOLS_MAY_USE:
                            problems.append(f"{path}: a tool includes {included} ({target})")
                    elif target == source:
                        continue
                    elif ranks[target] > ranks[source]:
                        problems.append(f"{path}: includes {included}, above {source}")
                    elif ranks[target] == ranks[source]:
                        problems.append(f"{path}: includes {included}, beside {source}")
    return problems


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(repo))
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} includes break the layer order (tests/layout/check_layers.py)")
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
