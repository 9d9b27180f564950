#!/usr/bin/env bash
# Checks the code's layout, builds everything with the sanitizers on and runs the whole test suite, then the web engine's
# end-to-end tests on the release build; then cross-builds the
# Windows programs with MinGW-w64 and runs their tests, and the font tools end to end, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
# python3-lxml, -cssselect and -numpy: Inkscape's Hershey Text, which a test runs on an exported font.
bash scripts/setup.sh wine64 g++-mingw-w64-x86-64-posix googletest hershey-fonts-data \
  python3-lxml python3-cssselect python3-numpy
# LibreCAD's and Inkscape's single-line fonts, unpacked into build/font-sources/ for the tests.
bash scripts/fetch_font_sources.sh
bash scripts/check_format.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev

# The end-to-end tests on the web engine: its web processes load the framework library and the web
# host module, which cannot be sanitizer builds, so they run on the release build.
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset web

cmake --preset windows >/dev/null
# The Wine server that the Windows tests keep running ends with them.
trap 'bash scripts/wine-run.sh --stop' EXIT
cmake --build --preset windows
ctest --preset windows
bash tests/windows/font_pipeline.sh build/windows/bin build/dev/bin
