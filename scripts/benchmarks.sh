#!/usr/bin/env bash
# Sets up and builds like test.sh, builds the benchmarks, then runs every benchmark program of the staged tree under an
# X server and prints every goal each one printed (ratio or growth, its target, MET or MISSED)
# and every reference growth (plainly linear work, timed beside growth goals, with no target) and
# every count of instructions (callgrind, printed beside a time),
# then the count of goals met and missed and the load average. Each program's whole output goes
# to build/benchmarks/<program>.txt. Honest numbers need an idle machine; every ratio is timed in
# alternating pairs, so a load that comes and goes falls on both sides alike.
#   benchmarks.sh [name filter (a grep pattern over the program names)]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
FILTER=${1:-.}
bash "$ROOT/scripts/setup.sh"
# The while loop's benchmark counts each side's instructions under callgrind.
bash "$ROOT/scripts/setup.sh" --packages-only valgrind
cmake --build "$BUILD_DIR" --target UlvoBenchmarks -j "$(nproc)"
BENCHMARKS="$BUILD_DIR/UlvoEngine/bin/Benchmarks"
OUTPUT="$BUILD_DIR/benchmarks"
mkdir -p "$OUTPUT"
SUMMARY="$OUTPUT/goals.txt"
: > "$SUMMARY"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for program in "$BENCHMARKS"/*; do
  name=$(basename "$program")
  [ -x "$program" ] || continue
  echo "$name" | grep -q -e "$FILTER" || continue
  echo "== $name"
  # The programs write their pictures and files into the current directory. The editor's pace is
  # measured on a private X server: it moves the pointer, and its windows would cover the caller's.
  server=()
  [ "$name" = Editor_PaceBenchmark ] && server=(--private)
  if (cd "$BENCHMARKS" && "$ROOT/scripts/with-x.sh" "${server[@]}" "$program") > "$OUTPUT/$name.txt" 2>&1; then
    status=""
  else
    status=" (the program failed: see $OUTPUT/$name.txt)"
    echo "GOAL $name ran = 0 (target: at most 0): MISSED$status" >> "$OUTPUT/$name.txt"
  fi
  # Google Benchmark's colour codes may stand before a goal's line; they go first.
  # A reference line (plainly linear work timed beside growth goals) is listed with them.
  sed 's/\x1b\[[0-9;]*m//g' "$OUTPUT/$name.txt" | grep -e "^GOAL " -e "^REFERENCE " -e "^INSTRUCTIONS " |
    sed -e "s/^GOAL /$name: /" -e "s/^REFERENCE /$name: reference /" -e "s/^INSTRUCTIONS /$name: instructions /" |
    tee -a "$SUMMARY" || true
done
echo
met=$(grep -c ": MET$" "$SUMMARY" || true)
missed=$(grep -c ": MISSED" "$SUMMARY" || true)
echo "Goals met: $met, missed: $missed (all goals: $SUMMARY)"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
