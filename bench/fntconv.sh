#!/usr/bin/env bash
# FNTCONV converting a generated digitized font of one million data lines into shape text, timed
# as a ratio to copying the same file with cp. Target: at most 4x. Uses the release build. Only
# the conversion is timed: a SHPCOMP that does nothing stands in the work folder, where FNTCONV
# looks first.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
lines=${1:-1000000}
cmake --preset release >/dev/null
cmake --build --preset release --target FNTCONV gen_user_font >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/bench/gen_user_font" "$lines" >"$work/BENCH.fnt"
cp /bin/true "$work/SHPCOMP"
cd "$work"
cp_us=$(best_us cp BENCH.fnt COPY.fnt)
tool_us=$(best_us "$bin/bin/FNTCONV" BENCH 6)
ratio_report "FNTCONV, $lines data lines" "$(stat -c %s BENCH.fnt)" "$cp_us" "$tool_us" 4
instr_report "$(stat -c %s BENCH.fnt)" "$bin/bin/FNTCONV" BENCH 6
