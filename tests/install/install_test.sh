#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs: the program in
# bin/, its bundle in share/parvolux, the desktop entry and the icon; then starts the installed
# program headless from another folder, with no --bundle, and checks it drew its frames from
# the installed bundle.
set -euo pipefail
build_dir="$1"
prefix="$(mktemp -d)"
data="$(mktemp -d)"
trap 'rm -rf "$prefix" "$data"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for f in bin/parvolux share/parvolux/puzzles.db share/parvolux/images/hd/common-0.plist \
         share/applications/parvolux.desktop share/icons/hicolor/256x256/apps/parvolux.png \
         share/icons/hicolor/scalable/apps/parvolux.svg; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q '^Exec=parvolux$' "$prefix/share/applications/parvolux.desktop"
grep -q '^Icon=parvolux$' "$prefix/share/applications/parvolux.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/parvolux.desktop"
fi

cd "$data"
"$prefix/bin/parvolux" --headless --verbose --frames 120 --data-dir "$data/home" \
  --screenshot "$data/shot.png" > "$data/log.txt" 2>&1 || { cat "$data/log.txt"; exit 1; }
[ -s "$data/shot.png" ] || { echo "no screenshot"; cat "$data/log.txt"; exit 1; }
if grep -q "$build_dir/bundle" "$data/log.txt"; then
  echo "the installed program read the build tree's bundle"; exit 1
fi
echo "installed and started from $prefix"
