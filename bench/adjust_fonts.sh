#!/usr/bin/env bash
# FNTSPACE and FNTLINE on a generated font of about 20 MB, their screen output sent to /dev/null,
# each timed as a ratio to copying the same file with cp. Target: at most 2x. Uses the release build.
#
# The tools flush the rewritten font to disk before it replaces the old one, which cp does not; the
# ratio to "cp, then sync the copy" is shown beside it for that reason.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-20000000}
runs=${RUNS:-7}
build=$PWD/build/release
cmake --preset release >/dev/null
cmake --build --preset release --target FNTSPACE FNTLINE adjust_gen_font >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/adjust_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/CAD"
cp -r samples/install/. "$work/CAD/"
"$build/bench/adjust_gen_font" "$size" >"$work/ORIGINAL.chr"
cd "$work"
export MORVIA=$work/CAD

# Best of several runs, in microseconds. Each run starts from a fresh copy of the font (not timed),
# which also keeps it in the page cache.
best() {
  local answer=$1; shift
  local best_us=""
  for _ in $(seq "$runs"); do
    cp ORIGINAL.chr BENCH.chr
    rm -f COPY.chr
    local t0 t1 us
    t0=$(date +%s%N); printf '%s\n' "$answer" | "$@" >/dev/null; t1=$(date +%s%N)
    us=$(( (t1 - t0) / 1000 ))
    if [ -z "$best_us" ] || [ "$us" -lt "$best_us" ]; then best_us=$us; fi
  done
  echo "$best_us"
}
cp_us=$(best "" cp BENCH.chr COPY.chr)
cpsync_us=$(best "" sh -c 'cp BENCH.chr COPY.chr && sync COPY.chr')
space_us=$(best 3 "$build/bin/FNTSPACE" BENCH)
line_us=$(best 0.5 "$build/bin/FNTLINE" BENCH)
bytes=$(stat -c %s ORIGINAL.chr)
awk -v c="$cp_us" -v cs="$cpsync_us" -v s="$space_us" -v l="$line_us" -v b="$bytes" 'BEGIN {
  printf "font: %d bytes\n", b
  printf "cp:            %8.1f ms\n", c/1000
  printf "cp + sync:     %8.1f ms\n", cs/1000
  printf "FNTSPACE:      %8.1f ms   ratio to cp %5.2f (target <= 2), to cp + sync %5.2f\n", s/1000, s/c, s/cs
  printf "FNTLINE:       %8.1f ms   ratio to cp %5.2f (target <= 2), to cp + sync %5.2f\n", l/1000, l/c, l/cs }'
