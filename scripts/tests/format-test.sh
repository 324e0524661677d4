#!/usr/bin/env bash
# The formatter, run over every C++ source of the tree, changes nothing: the code keeps the layout
# that .clang-format describes (event tables as blocks, long initialiser lists one per line).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
if ! command -v clang-format >/dev/null; then
  echo "FAILED: clang-format is missing (bash scripts/setup.sh --packages-only installs it)"
  exit 1
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git work tree: nothing to check"
  exit 0
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
status=0
clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/format-test.$$ || status=$?
if [ "$status" -ne 0 ]; then
  named='^[^ ].*: (error|warning):'
  if grep -qE "$named" /tmp/format-test.$$; then
    grep -E "$named" /tmp/format-test.$$ | cut -d: -f1 | sort -u | sed 's/^/needs formatting: /'
    echo "FAILED: run clang-format -i on the files above"
  else
    # The formatter itself failed (no file named): its own words and status, not a layout verdict.
    tail -20 /tmp/format-test.$$
    echo "FAILED: clang-format ended with status $status without naming a file"
  fi
  rm -f /tmp/format-test.$$
  exit 1
fi
rm -f /tmp/format-test.$$
echo "ok: ${#sources[@]} sources formatted"
