#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each for the given number of
# seconds (default 60) on its seed corpus. New inputs go to build/fuzz/corpus/<target>/; a crash
# stops the run and leaves its input in build/fuzz/findings/ to be kept as a regression case.
#   fuzz/run.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
# clang with its sanitizer and libFuzzer runtimes, beyond what the build needs
bash scripts/setup.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
bin=$PWD/build/fuzz/fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_shape_text fuzz_user_font fuzz_hershey fuzz_open_fonts fuzz_adjust_font fuzz_settings fuzz_app_url fuzz_process_message fuzz_media_route)
mkdir -p build/fuzz/findings
for t in "${targets[@]}"; do
  work=build/fuzz/corpus/$t
  mkdir -p "$work"
  echo "== $t (${seconds}s)"
  # The first corpus folder takes new inputs; the committed seeds stay as they are.
  "$bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$t-" \
      -max_len=65536 -timeout=10 "$work" "fuzz/corpus/$t" 2>&1 | grep -E '^(stat::|#[0-9]+ *DONE|==[0-9]+==ERROR|SUMMARY|Done)' || true
  if ls build/fuzz/findings/"$t"-* >/dev/null 2>&1; then
    echo "fuzz: $t found a failing input:" build/fuzz/findings/"$t"-* >&2
    exit 1
  fi
done
