#!/usr/bin/env bash
# Sets up, builds and runs every test (pure and X/GL; each X/GL test on a private Xvfb) with CTest.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
bash "$ROOT/scripts/setup.sh"
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
