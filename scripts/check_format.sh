#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format says, and names each
# one that is not. `clang-format -i FILE...` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is missing (bash scripts/setup.sh)" >&2; exit 1; }
# The source folders, whether or not this is a git checkout (a fresh machine may have no git).
mapfile -t files < <(find platform webhost fonttools examples tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ "${#files[@]}" -gt 0 ] || { echo "check_format: no C++ files found" >&2; exit 1; }
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*\.\(cpp\|h\)' | sort -u |
    sed 's/^/check_format: not laid out as .clang-format says: /' >&2
  exit 1
fi
echo "check_format: ${#files[@]} files laid out as .clang-format says"
