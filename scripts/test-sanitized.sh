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
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVO_SANITIZE=ON \
    "${launcher[@]}"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"

ASAN_COMMON=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0:use_tls=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ASAN_OPTIONS=$ASAN_COMMON ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 -j "$(nproc)" -LE gl "$@" ||
  status=$?
# Mesa's llvmpipe compiles shaders with LLVM, which frees with a delete of another form than the
# one it allocated with (inside the driver, not our code). The suppression file covers leaks only,
# so the GL tests alone run without that one check.
ASAN_OPTIONS=$ASAN_COMMON:alloc_dealloc_mismatch=0 ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1200 \
  -j "$(nproc)" -L gl "$@" || status=$?
exit $status
