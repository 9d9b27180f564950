#!/usr/bin/env bash
# CHRVIEW drawing the sheet of a generated font of about 20 MB (the adjustment tools' benchmark
# font), the SVG written to a file, timed as a ratio to cp of the same font. Target: at most 5x.
# Then a 3 KB font of nested subshapes (33 to 40 each call the next six times, 41 holds 2990
# vectors) set as texts of 50 and 500 of its character 33: every character stops at the cap on its
# pen commands, so the time grows with the text and the peak memory does not (target: the same).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
size=${1:-20000000}
cmake --preset release >/dev/null
cmake --build --preset release --target CHRVIEW adjust_gen_font >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/bench/adjust_gen_font" "$size" >"$work/BENCH.chr"
cd "$work"
cp_us=$(RUNS=${RUNS:-5} best_us cp BENCH.chr COPY.chr)
tool_us=$(RUNS=${RUNS:-5} best_us "$bin/bin/CHRVIEW" BENCH.chr -o BENCH.svg)
ratio_report "CHRVIEW sheet, $(stat -c %s BENCH.svg)-byte SVG" "$(stat -c %s BENCH.chr)" "$cp_us" "$tool_us" 5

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
  us=$(RUNS=${RUNS:-5} best_us "$bin/bin/CHRVIEW" NEST.chr --text "$text" 2>/dev/null)
  peak=""
  if [ -x /usr/bin/time ]; then
    peak=", peak $(/usr/bin/time -f %M "$bin/bin/CHRVIEW" NEST.chr --text "$text" 2>&1 >/dev/null | tail -n 1) KB"
  fi
  awk -v n="$n" -v us="$us" -v peak="$peak" 'BEGIN { printf "CHRVIEW --text of %d capped characters: %.1f ms%s\n", n, us / 1000, peak }'
done
