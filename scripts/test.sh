#!/usr/bin/env bash
# Sets up, builds and runs every test (pure and X/GL) with CTest under one Xvfb.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${ULVO_BUILD_DIR:-$ROOT/build}
bash "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/start-xvfb.sh"
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
