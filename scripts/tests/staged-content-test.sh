#!/usr/bin/env bash
# The content staging (cmake/UlvoStageContent.cmake): shader files become links to the repository's
# files, so that a shader saved in the repository is the one the editor reads; every other file is
# a copy. A copy or a stale link staged before is replaced by the link; staging again changes nothing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

expect() { # <what> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}

stage() {
  cmake -DSOURCE="$WORK/Content" -DDESTINATION="$WORK/Staged/Content" -P "$ROOT/cmake/UlvoStageContent.cmake"
}

mkdir -p "$WORK/Content/Shader/Pass" "$WORK/Content/Samples" "$WORK/Staged/Content/Shader/Pass"
for file in Pass/Pass.vert Pass/Pass.frag Pass/Pass.comp Pass/Pass.geom Common.glsl; do
  echo "// $file" > "$WORK/Content/Shader/$file"
done
echo "<root/>" > "$WORK/Content/Samples/Sample.xml"
# What an earlier build left: a copy of one shader and a link of another to a file elsewhere.
echo "// old copy" > "$WORK/Staged/Content/Shader/Pass/Pass.vert"
echo "// elsewhere" > "$WORK/Elsewhere.frag"
ln -s "$WORK/Elsewhere.frag" "$WORK/Staged/Content/Shader/Pass/Pass.frag"
stage

for file in Pass/Pass.vert Pass/Pass.frag Pass/Pass.comp Pass/Pass.geom Common.glsl; do
  staged="$WORK/Staged/Content/Shader/$file"
  expect "$file is a link to the repository's file" \
    test "$(readlink "$staged")" = "$WORK/Content/Shader/$file"
done
expect "a sample is a copy" test -f "$WORK/Staged/Content/Samples/Sample.xml" -a ! -L "$WORK/Staged/Content/Samples/Sample.xml"
expect "the copy holds the sample" cmp -s "$WORK/Content/Samples/Sample.xml" "$WORK/Staged/Content/Samples/Sample.xml"

# A shader saved in the repository is what the staged tree reads, without staging again.
echo "// saved" > "$WORK/Content/Shader/Pass/Pass.frag"
expect "a saved shader reads through the staged link" grep -q saved "$WORK/Staged/Content/Shader/Pass/Pass.frag"

before=$(find "$WORK/Staged" -printf '%p %y %l %T@\n' | sort)
stage
expect "staging again changes nothing" test "$before" = "$(find "$WORK/Staged" -printf '%p %y %l %T@\n' | sort)"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
