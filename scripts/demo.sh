#!/usr/bin/env bash
# The main job on the shipped samples: builds the font tools and compiles the sample shape text
# into a vector font, in build/demo/ (the samples themselves stay untouched).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
bin=$PWD/build/release/bin
work=$PWD/build/demo
rm -rf "$work" && mkdir -p "$work"
cp samples/SAMPLE.shp "$work/"
cd "$work"

echo "== SHPCOMP SAMPLE"
"$bin/SHPCOMP" SAMPLE
echo "== SAMPLE.chr ($(stat -c %s SAMPLE.chr) bytes)"
od -A d -t x1 SAMPLE.chr
