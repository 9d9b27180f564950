#!/usr/bin/env bash
# Fetches the open single-line fonts that the importer's and exporter's tests and the demo work on,
# from Debian's packages, unpacked, not installed: LibreCAD's fonts (librecad-data: fonts/*.lff)
# and Inkscape's extensions (inkscape: the SVG fonts in svg_fonts/ and the Hershey Text extension,
# which sets text in an SVG font). They land in build/font-sources/ (or the folder given):
#   librecad/*.lff   inkscape/extensions/{hershey.py,inkex/,svg_fonts/*.svg}
# Safe to run again: it fetches only what is missing. Without a package source, it says so and ends
# 0; the tests that need the fonts then skip with that reason.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=${1:-$PWD/build/font-sources}
mkdir -p "$dest"
[ -f "$dest/librecad/standard.lff" ] && [ -f "$dest/inkscape/extensions/hershey.py" ] && exit 0

work=$(mktemp -d "$dest/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt-get download writes as the _apt user where it can: a folder it may write to.
chmod 777 "$work"
if ! (cd "$work" && apt-get download -qq librecad-data inkscape >/dev/null 2>&1); then
  if [ "$(id -u)" -eq 0 ]; then apt-get update -qq >/dev/null 2>&1 || true; fi
  if ! (cd "$work" && apt-get download -qq librecad-data inkscape >/dev/null 2>&1); then
    echo "fetch_font_sources: librecad-data and inkscape could not be fetched from the package sources" >&2
    exit 0
  fi
fi
for deb in "$work"/*.deb; do dpkg -x "$deb" "$work/root"; done
rm -rf "$dest/librecad" "$dest/inkscape"
mkdir -p "$dest/inkscape"
mv "$work/root/usr/share/librecad/fonts" "$dest/librecad"
mv "$work/root/usr/share/inkscape/extensions" "$dest/inkscape/extensions"
echo "fetch_font_sources: $(ls "$dest/librecad" | grep -c '\.lff$') LibreCAD fonts and" \
  "$(ls "$dest/inkscape/extensions/svg_fonts" | grep -c '\.svg$') SVG fonts in $dest" >&2
