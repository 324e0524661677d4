#!/usr/bin/env bash
# Judges the growth benchmarks' operations by instructions, which do not move with the machine's
# load: each operation runs once under callgrind at 10,000, 100,000 and 300,000 items (the
# programs' single-run mode, which counts the operation alone, without its set-up), and the cost
# per added item from 100,000 to 300,000 must be at most 1.1 times that from 10,000 to 100,000
# (a quadratic step gives about 4 times). Installs valgrind where it is missing, builds the two
# programs, prints each operation's counts and a "GOAL ... : MET|MISSED" line, and the counts of
# goals met and missed; fails when one is missed. The callgrind files go to build/linearity/.
#   linearity.sh [operation filter (a grep pattern over "<program> <operation>")]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
FILTER=${1:-.}
TARGET=1.1
SIZES=(10000 100000 300000)
bash "$ROOT/scripts/setup.sh" --packages-only valgrind
bash "$ROOT/scripts/setup.sh"
cmake --build "$BUILD_DIR" --target DiveDedav_GraphGrowthBenchmark GFXGraph_EditingGrowthBenchmark -j "$(nproc)"
BENCHMARKS="$BUILD_DIR/UlvoEngine/bin/Benchmarks"
OUTPUT="$BUILD_DIR/linearity"
mkdir -p "$OUTPUT"

PROGRAMS=(
  "DiveDedav_GraphGrowthBenchmark Build Clear DisconnectNewestFirst DisconnectRandomOrder ValidateAndSaveLoops"
  "GFXGraph_EditingGrowthBenchmark SelectAll UndoSelectAll DeleteAll UndoDeleteAll HitTestEmptySpotx100 AddPortsOneByOne"
)

# Runs the program's chosen operations once each at one size under callgrind, uninstrumented
# but for the operations; each operation's count lands in a dump of its own.
run() {
  local program=$1 size=$2 operations=$3
  rm -f "$OUTPUT/$program.$size.callgrind"*
  (cd "$BENCHMARKS" && "$ROOT/scripts/with-x.sh" valgrind --tool=callgrind --instr-atstart=no \
    --collect-atstart=no --callgrind-out-file="$OUTPUT/$program.$size.callgrind" "./$program" \
    "--single=$operations:$size") > "$OUTPUT/$program.$size.txt" 2>&1 ||
    echo "$program at $size items failed: see $OUTPUT/$program.$size.txt"
}

# The instructions of the operation at the size, from its dump; 0 when there is none.
count() {
  local program=$1 operation=$2 size=$3 dump total=""
  for dump in "$OUTPUT/$program.$size.callgrind".*; do
    [ -f "$dump" ] || continue
    if grep -q -x "desc: Trigger: Client Request: $operation" "$dump"; then
      total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$dump" | head -n 1)
    fi
  done
  echo "${total:-0}"
}

# The chosen operations of each program, as "<program> <operation,operation,...>".
runs=()
for entry in "${PROGRAMS[@]}"; do
  read -r program operations <<< "$entry"
  chosen=()
  for operation in $operations; do
    echo "$program $operation" | grep -q -e "$FILTER" && chosen+=("$operation")
  done
  [ ${#chosen[@]} -gt 0 ] && runs+=("$program $(IFS=,; echo "${chosen[*]}")")
done
# Every program at every size side by side: instruction counts do not depend on the load.
for entry in "${runs[@]}"; do
  read -r program list <<< "$entry"
  for size in "${SIZES[@]}"; do
    run "$program" "$size" "$list" &
  done
done
wait

met=0
missed=0
for entry in "${runs[@]}"; do
  read -r program list <<< "$entry"
  for operation in ${list//,/ }; do
    counts=()
    for size in "${SIZES[@]}"; do
      counts+=("$(count "$program" "$operation" "$size")")
    done
    read -r ratio verdict low high < <(awk -v a="${counts[0]}" -v b="${counts[1]}" -v c="${counts[2]}" \
      -v na="${SIZES[0]}" -v nb="${SIZES[1]}" -v nc="${SIZES[2]}" -v target="$TARGET" 'BEGIN {
        if (a <= 0 || b <= 0 || c <= 0) { print "0.000 MISSED ? ?"; exit }
        low = (b - a) / (nb - na); high = (c - b) / (nc - nb); ratio = low > 0 ? high / low : 0;
        printf "%.3f %s %.1f %.1f\n", ratio, (ratio > 0 && ratio <= target) ? "MET" : "MISSED", low, high }')
    echo "$program $operation: instructions ${counts[0]} at ${SIZES[0]}, ${counts[1]} at ${SIZES[1]}," \
      "${counts[2]} at ${SIZES[2]} items; per added item $low, then $high"
    status=""
    [ "$low" != "?" ] || status=" (a run failed or counted nothing: see $OUTPUT/$program.*.txt)"
    echo "GOAL $program $operation: instructions per added item from ${SIZES[1]} to ${SIZES[2]} / from" \
      "${SIZES[0]} to ${SIZES[1]} = $ratio (target: at most $TARGET): $verdict$status"
    if [ "$verdict" = MET ]; then met=$((met + 1)); else missed=$((missed + 1)); fi
  done
done
echo
echo "Goals met: $met, missed: $missed"
[ "$missed" -eq 0 ]
