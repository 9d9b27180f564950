#!/usr/bin/env bash
# CHRVIEW drawing the sheet of a generated font of about 20 MB (the adjustment tools' benchmark
# font) and of 4 and 16 times that, the SVG written to a file. Each size reports the time as a ratio
# to cp of the SVG it writes (target: at most 3x), the peak memory (target: the same few MiB at
# every size) and the time per MB of font against the first size (target: linear, about 1).
# Then a 3 KB font of nested subshapes (33 to 40 each call the next six times, 41 holds 2990
# vectors) set as texts of 50 and 500 of its character 33: every character stops at the cap on its
# pen commands, so the time grows with the text and the peak memory does not (target: the same).
# RUNS (default 3) runs of each, the best counted; SIZES overrides the font sizes in bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
size=${1:-20000000}
sizes=${SIZES:-"$size $((4 * size)) $((16 * size))"}
cmake --preset release >/dev/null
cmake --build --preset release --target CHRVIEW adjust_gen_font >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
peak_kb() {
  if [ -x /usr/bin/time ]; then /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; else echo "?"; fi
}
first_us_per_mb=""
for s in $sizes; do
  "$bin/bench/adjust_gen_font" "$s" >BENCH.chr
  font_bytes=$(stat -c %s BENCH.chr)
  tool_us=$(RUNS=${RUNS:-3} best_us "$bin/bin/CHRVIEW" BENCH.chr -o BENCH.svg)
  cp_us=$(RUNS=${RUNS:-3} best_us cp BENCH.svg COPY.svg)
  rm -f COPY.svg
  peak=$(peak_kb "$bin/bin/CHRVIEW" BENCH.chr -o BENCH.svg)
  us_per_mb=$(awk -v us="$tool_us" -v b="$font_bytes" 'BEGIN { printf "%.1f", us / (b / 1e6) }')
  first_us_per_mb=${first_us_per_mb:-$us_per_mb}
  awk -v b="$font_bytes" -v svg="$(stat -c %s BENCH.svg)" -v t="$tool_us" -v c="$cp_us" -v p="$peak" \
    -v u="$us_per_mb" -v f="$first_us_per_mb" 'BEGIN {
    printf "CHRVIEW sheet of a %.0f-byte font: %.0f-byte SVG\n", b, svg
    printf "  tool %8.1f ms, cp of the SVG %8.1f ms, ratio %5.2f (target <= 3)\n", t / 1000, c / 1000, t / c
    printf "  peak %s KB; %.0f us per MB of font, %.2f of the first size'"'"'s (target: linear, about 1)\n", p, u, u / f }'
  [ -n "${counted:-}" ] || { instr_report "$font_bytes" "$bin/bin/CHRVIEW" BENCH.chr -o BENCH.svg; counted=1; }
  rm -f BENCH.chr BENCH.svg
done

# The font of nested subshapes: records of code, byte count and advance (500), little-endian.
nested_font() {
  printf 'Zorvane font file. version 01.00.\x1a'
  printf '\x00\x04\x00\x00\x00\x14\x07\x00\x00'  # the header: ascent 20, descent 7
  local code
  for code in $(seq 33 40); do
    printf "\\x$(printf %02x "$code")\\x0d\\x00\\xf4\\x01"
    printf "\\x07\\x$(printf %02x $((code + 1)))%.0s" 1 2 3 4 5 6
    printf '\x00'
  done
  printf '\x29\xaf\x0b\xf4\x01'  # 41: 2991 bytes
  printf '\x12\x1e%.0s' $(seq 1495)
  printf '\x00'
}
nested_font >NEST.chr
for n in 50 500; do
  text=$(printf '!%.0s' $(seq "$n"))
  us=$(RUNS=${RUNS:-3} best_us "$bin/bin/CHRVIEW" NEST.chr --text "$text" 2>/dev/null)
  peak=", peak $(peak_kb "$bin/bin/CHRVIEW" NEST.chr --text "$text") KB"
  awk -v n="$n" -v us="$us" -v peak="$peak" 'BEGIN { printf "CHRVIEW --text of %d capped characters: %.1f ms%s\n", n, us / 1000, peak }'
done
