#!/usr/bin/env bash
# The main job on the shipped samples, in build/demo/ (the samples themselves stay untouched):
# builds the programs (not the tests or benchmarks), compiles the sample shape text, converts the
# sample digitized font into shape text and on into a vector font, then widens that font, changes
# its line spacing and its size with the sample installation (answers given on standard input), and
# draws the result; then converts Debian's Hershey stroke fonts with FNTIMPORT and draws them,
# imports a LibreCAD font with umlauts into code page 1252, exports it as a single-line SVG font with
# FNTEXPORT and draws a German text in it. Then the web host: the stand-in CAD application opens the
# sample welcome and 3D viewer pages in the browser engine (WebKitGTK; a virtual display when there
# is none), whose web processes run MorviaWebHost's render side, and exchanges messages and native
# events with them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh hershey-fonts-data
# LibreCAD's fonts (and Inkscape's), unpacked into build/font-sources/.
bash scripts/fetch_font_sources.sh
cmake --preset release >/dev/null
cmake --build --preset release --target programs
bin=$PWD/build/release/bin
work=$PWD/build/demo
rm -rf "$work" && mkdir -p "$work"
cp samples/SAMPLE.shp samples/USERFONT.fnt "$work/"
cd "$work"

echo "== SHPCOMP SAMPLE"
"$bin/SHPCOMP" SAMPLE
echo "== SAMPLE.chr ($(stat -c %s SAMPLE.chr) bytes)"
od -A d -t x1 SAMPLE.chr

echo "== FNTCONV USERFONT 8 (runs SHPCOMP USERFONT)"
"$bin/FNTCONV" USERFONT 8
echo "== USERFONT.shp"
cat USERFONT.shp
echo "== USERFONT.chr ($(stat -c %s USERFONT.chr) bytes)"
od -A d -t x1 USERFONT.chr

export MORVIA=$PWD/../../samples/install
echo "== FNTSPACE USERFONT, spacing 2"
echo 2 | "$bin/FNTSPACE" USERFONT
echo "== FNTLINE USERFONT, line spacing +50%"
echo 0.5 | "$bin/FNTLINE" USERFONT
echo "== FNTSIZE USERFONT, size 100 -> 150"
printf '100\n150\n' | "$bin/FNTSIZE" USERFONT
echo "== USERFONT.chr after FNTSPACE, FNTLINE and FNTSIZE ($(stat -c %s USERFONT.chr) bytes)"
od -A d -t x1 USERFONT.chr

echo "== CHRVIEW USERFONT.chr -o USERFONT.svg (and a line of text as USERFONT-text.svg)"
"$bin/CHRVIEW" USERFONT.chr -o USERFONT.svg
"$bin/CHRVIEW" USERFONT.chr --text 'AHOW-1\nWHO' -o USERFONT-text.svg
echo "   $work/USERFONT.svg, $work/USERFONT-text.svg"

hershey=/usr/share/hershey-fonts
echo "== FNTIMPORT $hershey/rowmans.jhf ROMANS (the Roman simplex of Debian's hershey-fonts-data)"
"$bin/FNTIMPORT" "$hershey/rowmans.jhf" ROMANS
"$bin/CHRVIEW" ROMANS.chr -o ROMANS.svg
"$bin/CHRVIEW" ROMANS.chr --text 'Hershey Roman simplex\nconverted by FNTIMPORT' -o ROMANS-text.svg
echo "   $work/ROMANS.svg, $work/ROMANS-text.svg"
# The sheet in docs/hershey-sheet.svg: a row of markers, then capitals A-P and small letters a-p of
# the Roman, Script, Gothic and Greek fonts (one glyph a line, from code 32: lines 34-49 and 66-81
# are codes 65-80 and 97-112); 15 markers, so that each font fills two whole rows after the
# line-feed cell.
{
  awk 'NR >= 34 && NR <= 48' "$hershey/markers.jhf"
  for font in rowmans scripts gothgbt greeks; do
    awk '(NR >= 34 && NR <= 49) || (NR >= 66 && NR <= 81)' "$hershey/$font.jhf"
  done
} >HERSHEY.jhf
echo "== FNTIMPORT HERSHEY.jhf (five fonts in one), CHRVIEW HERSHEY.chr -o hershey-sheet.svg"
"$bin/FNTIMPORT" HERSHEY.jhf
"$bin/CHRVIEW" HERSHEY.chr -o hershey-sheet.svg
echo "   $work/hershey-sheet.svg"

librecad=$root/build/font-sources/librecad
if [ -f "$librecad/standard.lff" ]; then
  echo "== FNTIMPORT standard.lff STANDARD (LibreCAD's ISO 3098 font, code page 1252: umlauts and sharp s)"
  "$bin/FNTIMPORT" "$librecad/standard.lff" STANDARD
  echo "== FNTEXPORT STANDARD.chr (a single-line SVG font, for pen plotters and Inkscape's Hershey Text)"
  "$bin/FNTEXPORT" STANDARD.chr
  sed -n '5,8p' STANDARD.svg | cut -c1-120
  # The text in the font's own code page, 1252, as the CAD product would hand it over.
  "$bin/CHRVIEW" STANDARD.chr --text 'Zürich Äpfel\nÖl Übel ß' -o STANDARD-text.svg
  echo "   $work/STANDARD.svg, $work/STANDARD-text.svg"
else
  echo "== LibreCAD's fonts could not be fetched (scripts/fetch_font_sources.sh): FNTIMPORT of a LibreCAD font left out"
fi

echo
cd "$root"
bash scripts/web_demo.sh
