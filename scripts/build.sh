#!/usr/bin/env bash
# Configures (once) and builds the project into ./build.
# TESSERA_WERROR=ON (as CI sets it) turns compiler warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${TESSERA_BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ -n "${TESSERA_WERROR:-}" ]; then
  cmake -S . -B "$BUILD_DIR" -DTESSERA_WERROR="$TESSERA_WERROR" >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
