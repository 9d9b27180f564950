#!/usr/bin/env bash
# FNTIMPORT on about 10 MB of each kind it reads, timed as a ratio to copying the same file with cp.
# Target: at most 4x for both.
# - A Hershey font file (every font of Debian's hershey-fonts-data, over and over: some 180,000
#   glyphs). Every glyph is read, checked and converted, as for any file; the font keeps the first
#   223 (codes 32 to 254), and the warning about the rest is not shown.
# - A LibreCAD font file (Debian's LibreCAD fonts one after another, fetched by
#   scripts/fetch_font_sources.sh, up to the first glyph past the size). Every line is read and
#   checked; the glyphs of code page 1252 and those they are composed of are converted, read again
#   where the first read passed them over.
# Uses the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
size=${1:-10000000}
bash scripts/setup.sh hershey-fonts-data
bash scripts/fetch_font_sources.sh
cmake --preset release >/dev/null
cmake --build --preset release --target FNTIMPORT >/dev/null
bin=$PWD/build/release
lff=$PWD/build/font-sources/librecad
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/BENCH.jhf"
while [ "$(stat -c %s "$work/BENCH.jhf")" -lt "$size" ]; do
  cat /usr/share/hershey-fonts/*.jhf >>"$work/BENCH.jhf"
done
cd "$work"
cp_us=$(best_us cp BENCH.jhf COPY.jhf)
tool_us=$(best_us "$bin/bin/FNTIMPORT" BENCH.jhf 2>/dev/null)
ratio_report "FNTIMPORT, Hershey, $(grep -c '^ *[0-9]' BENCH.jhf) glyphs" "$(stat -c %s BENCH.jhf)" "$cp_us" "$tool_us" 4
instr_report "$(stat -c %s BENCH.jhf)" "$bin/bin/FNTIMPORT" BENCH.jhf

if [ -f "$lff/standard.lff" ]; then
  # The fonts one after another, ended at the first glyph past the size.
  for f in "$lff"/*.lff; do
    cat "$f"
    echo
  done >ALL.lff
  awk -v max="$size" '{ n += length($0) + 1 } n > max && /^\[/ { exit } { print }' ALL.lff >BENCH.lff
  cp_us=$(best_us cp BENCH.lff COPY.lff)
  tool_us=$(best_us "$bin/bin/FNTIMPORT" BENCH.lff 2>/dev/null)
  echo
  ratio_report "FNTIMPORT, LibreCAD, $(grep -c '^\[' BENCH.lff) glyphs" "$(stat -c %s BENCH.lff)" "$cp_us" "$tool_us" 4
  instr_report "$(stat -c %s BENCH.lff)" "$bin/bin/FNTIMPORT" BENCH.lff
else
  echo "FNTIMPORT, LibreCAD: no LibreCAD fonts in build/font-sources (scripts/fetch_font_sources.sh could not fetch them)"
fi
