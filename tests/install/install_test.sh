#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs: the program in
# bin/, its bundle in share/parvolux, the desktop entry, the AppStream metadata, the manual page
# and the icon in every size, each where the desktop looks and accepted by its validator; then
# starts the installed program headless from another folder, with no --bundle, and checks it
# drew its frames from the installed bundle.
set -euo pipefail
build_dir="$1"
app_id="$2"
prefix="$(mktemp -d)"
data="$(mktemp -d)"
trap 'rm -rf "$prefix" "$data"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

desktop="share/applications/$app_id.desktop"
metainfo="share/metainfo/$app_id.metainfo.xml"
manual="share/man/man6/parvolux.6"
icons=share/icons/hicolor
sizes=(16 24 32 48 64 128 256 512)
for f in bin/parvolux share/parvolux/puzzles.db share/parvolux/images/hd/common-0.plist \
         "$desktop" "$metainfo" "$manual" "$icons/scalable/apps/parvolux.svg"; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# Each icon has the size its folder names.
for size in "${sizes[@]}"; do
  png="$prefix/$icons/${size}x${size}/apps/parvolux.png"
  [ -e "$png" ] || { echo "missing after install: $png"; exit 1; }
  got="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")"
  [ "$got" = "${size}x${size}" ] || { echo "$png is $got, not ${size}x${size}"; exit 1; }
done
grep -q '^Exec=parvolux$' "$prefix/$desktop"
grep -q '^Icon=parvolux$' "$prefix/$desktop"
# The metadata names the entry and the program's own version.
version="$("$prefix/bin/parvolux" --version)"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/$metainfo"
grep -q "<release version=\"${version#parvolux }\"" "$prefix/$metainfo" ||
  { echo "$metainfo has no release of $version"; exit 1; }
grep -q "^\.TH PARVOLUX 6 .*\"Parvolux ${version#parvolux }\"" "$prefix/$manual" ||
  { echo "$manual is not of $version"; exit 1; }
# Every option the program lists is in the manual page.
for option in $("$prefix/bin/parvolux" --help | grep -oE '^  --[a-z-]+'); do
  grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$prefix/$manual" ||
    { echo "$manual does not describe $option"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/$desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/$metainfo"
fi
if command -v man >/dev/null; then
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/$manual" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || { echo "$manual: $warnings"; exit 1; }
fi

cd "$data"
"$prefix/bin/parvolux" --headless --verbose --frames 120 --data-dir "$data/home" \
  --screenshot "$data/shot.png" > "$data/log.txt" 2>&1 || { cat "$data/log.txt"; exit 1; }
[ -s "$data/shot.png" ] || { echo "no screenshot"; cat "$data/log.txt"; exit 1; }
if grep -q "$build_dir/bundle" "$data/log.txt"; then
  echo "the installed program read the build tree's bundle"; exit 1
fi
echo "installed and started from $prefix"
