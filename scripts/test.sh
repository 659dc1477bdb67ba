#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest; then checks that the
# core and the command-line tool also build as Release. Warnings are errors here (CI runs
# this); TESSERA_WERROR=OFF relaxes that for a local run.
set -euo pipefail
cd "$(dirname "$0")/.."
export TESSERA_WERROR="${TESSERA_WERROR:-ON}"
bash scripts/install-deps.sh
# Layering and formatting first: they take seconds and say exactly what to fix.
bash scripts/check-structure.sh
bash scripts/build.sh
BUILD_DIR="${TESSERA_BUILD_DIR:-build}"
# More jobs than cores: many printer tests wait on one-second line time-outs.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 300
# Every documented build type must build; the libraries and tessera-cli are enough to catch
# optimiser-only failures without doubling the time of a run.
RELEASE_DIR="${TESSERA_RELEASE_DIR:-build-release}"
cmake -S . -B "$RELEASE_DIR" -DCMAKE_BUILD_TYPE=Release -DTESSERA_BUILD_GUI=OFF \
  -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF -DTESSERA_WERROR="$TESSERA_WERROR"
cmake --build "$RELEASE_DIR" -j"$(nproc)" --target tessera-cli tessera-printer
