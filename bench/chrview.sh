#!/usr/bin/env bash
# CHRVIEW drawing the sheet of a generated font of about 20 MB (the adjustment tools' benchmark
# font), the SVG written to a file, timed as a ratio to cp of the same font. Target: at most 5x.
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
