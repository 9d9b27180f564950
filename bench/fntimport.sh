#!/usr/bin/env bash
# FNTIMPORT converting a Hershey font file of about 10 MB (every font of Debian's hershey-fonts-data,
# over and over: some 180,000 glyphs) into a vector font, timed as a ratio to copying the same file
# with cp. Target: at most 4x. Every glyph is read, checked and converted, as for any file; the font
# keeps the first 223 (codes 32 to 254), and the warning about the rest is not shown. Uses the
# release build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
size=${1:-10000000}
bash scripts/setup.sh hershey-fonts-data
cmake --preset release >/dev/null
cmake --build --preset release --target FNTIMPORT >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/BENCH.jhf"
while [ "$(stat -c %s "$work/BENCH.jhf")" -lt "$size" ]; do
  cat /usr/share/hershey-fonts/*.jhf >>"$work/BENCH.jhf"
done
cd "$work"
cp_us=$(best_us cp BENCH.jhf COPY.jhf)
tool_us=$(best_us "$bin/bin/FNTIMPORT" BENCH.jhf 2>/dev/null)
ratio_report "FNTIMPORT, $(grep -c '^ *[0-9]' BENCH.jhf) glyphs" "$(stat -c %s BENCH.jhf)" "$cp_us" "$tool_us" 4
