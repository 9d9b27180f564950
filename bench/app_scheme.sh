#!/usr/bin/env bash
# The "app" scheme handler against plain reads of the same files (see app_scheme_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target app_scheme_bench >/dev/null
build/release/bench/app_scheme_bench "${RUNS:-7}"
