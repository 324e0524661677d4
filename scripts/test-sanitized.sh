#!/usr/bin/env bash
# Builds a tree of its own (build-sanitized/) with clang and the address, leak and
# undefined-behaviour sanitizers, and runs the whole test suite in it. Any finding fails its
# test; only leaks inside system libraries are suppressed (scripts/lsan-suppressions.txt).
# Arguments go to ctest (for example -R <regex>).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_SANITIZED_BUILD_DIR:-$ROOT/build-sanitized}
bash "$ROOT/scripts/setup.sh" --packages-only clang libclang-rt-14-dev

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVO_SANITIZE=ON
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0:use_tls=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 -j "$(nproc)" "$@"
