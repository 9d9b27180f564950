#!/usr/bin/env bash
# Builds everything with the sanitizers on and runs the whole test suite; then cross-builds the
# Windows programs with MinGW-w64 and runs their tests, and the font tools end to end, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh wine64 g++-mingw-w64-x86-64-posix googletest hershey-fonts-data
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
bash tests/windows/font_pipeline.sh build/windows/bin build/dev/bin
