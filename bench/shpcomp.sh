#!/usr/bin/env bash
# SHPCOMP on a generated shape text of about 10 MB, the trace sent to /dev/null, timed as a ratio to
# copying the same file with cp. Target: at most 3x. Uses the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
size=${1:-10000000}
cmake --preset release >/dev/null
cmake --build --preset release --target SHPCOMP gen_shape_text >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/bench/gen_shape_text" "$size" >"$work/BENCH.shp"
cd "$work"
cp_us=$(best_us cp BENCH.shp COPY.shp)
tool_us=$(best_us "$bin/bin/SHPCOMP" BENCH)
ratio_report "SHPCOMP, shape text" "$(stat -c %s BENCH.shp)" "$cp_us" "$tool_us" 3
instr_report "$(stat -c %s BENCH.shp)" "$bin/bin/SHPCOMP" BENCH
