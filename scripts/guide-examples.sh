#!/usr/bin/env bash
# Extracts the example files of the guide "Writing a filter" (docs/writing-a-filter.md): every
# code block that follows a line of the form (blank lines may stand between)
#     File `src/FilterName.cpp`:
#     File `Content/Shader/Name/Name.frag`:
# is the whole of that file. The build compiles the sources into the test plug-in ReadmeExamples
# and stages the shaders with the content, so the guide's examples are compiled and run as printed.
#   guide-examples.sh --list <guide.md>                  the files' paths, one a line
#   guide-examples.sh <guide.md> <source dir> <engine root>
# A source goes to <source dir>/src/, a shader to <engine root>/Content/...; a file whose bytes are
# unchanged is not rewritten, so an edit elsewhere in the guide recompiles nothing.
set -euo pipefail

LIST=0
if [ "${1:-}" = "--list" ]; then
  LIST=1
  shift
fi
GUIDE=${1:?the guide expected}
if [ "$LIST" -eq 0 ]; then
  SOURCE_DIR=${2:?source directory expected}
  ENGINE_ROOT=${3:?engine root expected}
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Each block into $WORK/<n>; the manifest lists "<n> <first line of the block> <File line> <path>".
awk -v work="$WORK" -v guide="$GUIDE" '
  function fail(message) { printf "%s:%d: %s\n", guide, NR, message > "/dev/stderr"; failed = 1; exit 1 }
  state == 0 && /^File `[^`]+`:$/ {
    path = $0; sub(/^File `/, "", path); sub(/`:$/, "", path)
    fileLine = NR; state = 1; next
  }
  state == 1 && $0 == "" { next }
  state == 1 {
    if ($0 !~ /^```[a-z]*$/) fail("a File line must be followed by a code block")
    ++count; file = work "/" count; printf "" > file
    print count, NR + 1, fileLine, path > (work "/manifest")
    state = 2; next
  }
  state == 2 {
    if ($0 == "```") { close(file); state = 0; next }
    print > file
  }
  END {
    if (failed) exit 1
    if (state == 1) fail("a File line without its code block")
    if (state == 2) fail("a code block without its closing fence")
  }
' "$GUIDE"

if [ ! -s "$WORK/manifest" ]; then
  echo "$GUIDE: no example files (File \`...\`: lines followed by a code block)" >&2
  exit 1
fi

declare -A seen
while read -r number line fileLine path; do
  if ! [[ "$path" =~ ^src/[A-Za-z0-9_]+\.cpp$ || "$path" =~ ^Content/Shader/[A-Za-z0-9_]+/[A-Za-z0-9_]+\.(vert|frag|comp|glsl)$ ]]; then
    echo "$GUIDE:$fileLine: \"$path\" is neither src/<Name>.cpp nor Content/Shader/<Folder>/<Name>.<vert|frag|comp|glsl>" >&2
    exit 1
  fi
  if [ -n "${seen[$path]:-}" ]; then
    echo "$GUIDE:$fileLine: \"$path\" is printed twice" >&2
    exit 1
  fi
  seen[$path]=1
  if [ "$LIST" -eq 1 ]; then
    echo "$path"
    continue
  fi
  if [[ "$path" == src/* ]]; then
    target=$SOURCE_DIR/$path
    # A compiler message about the example names the guide's line.
    { echo "#line $line \"$(cd "$(dirname "$GUIDE")" && pwd)/$(basename "$GUIDE")\""; cat "$WORK/$number"; } > "$WORK/$number.out"
  else
    target=$ENGINE_ROOT/$path
    cp "$WORK/$number" "$WORK/$number.out"
  fi
  mkdir -p "$(dirname "$target")"
  cmp -s "$WORK/$number.out" "$target" || cp "$WORK/$number.out" "$target"
done < "$WORK/manifest"
