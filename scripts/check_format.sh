#!/usr/bin/env bash
# Checks that every C++ file in the repository is laid out as .clang-format says; names each one
# that is not. `clang-format -i FILE...` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is missing (bash scripts/setup.sh)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*\.\(cpp\|h\)' | sort -u |
    sed 's/^/check_format: not laid out as .clang-format says: /' >&2
  exit 1
fi
echo "check_format: ${#files[@]} files laid out as .clang-format says"
