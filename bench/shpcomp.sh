#!/usr/bin/env bash
# SHPCOMP on a generated shape text of about 10 MB, the trace sent to /dev/null, timed as a ratio to
# copying the same file with cp. Target: at most 3x. Uses the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-10000000}
runs=${RUNS:-11}
cmake --preset release >/dev/null
cmake --build --preset release --target SHPCOMP gen_shape_text >/dev/null
bin=$PWD/build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/bench/gen_shape_text" "$size" >"$work/BENCH.shp"
cd "$work"

# Best of several runs, in milliseconds; the input stays in the page cache after the first.
best() {
  local best_ms=""
  for _ in $(seq "$runs"); do
    local t0 t1 ms
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
  done
  echo "$best_ms"
}
cp_us=$(best cp BENCH.shp COPY.shp)
shp_us=$(best "$bin/bin/SHPCOMP" BENCH)
bytes=$(stat -c %s BENCH.shp)
awk -v c="$cp_us" -v s="$shp_us" -v b="$bytes" 'BEGIN {
  printf "shape text: %d bytes\ncp:      %8.1f ms\nSHPCOMP: %8.1f ms\nratio:   %8.2f (target <= 3)\n", b, c/1000, s/1000, s/c }'
