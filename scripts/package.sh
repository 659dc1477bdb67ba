#!/usr/bin/env bash
# Builds the Debian package (Release, with the designer) and prints its path on standard
# output; the build's own output goes to standard error.
# TESSERA_RELEASE_DIR picks the build folder (default build-release, which CI reuses).
set -euo pipefail
cd "$(dirname "$0")/.."
RELEASE_DIR="${TESSERA_RELEASE_DIR:-build-release}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$RELEASE_DIR" -DCMAKE_BUILD_TYPE=Release -DTESSERA_BUILD_GUI=ON \
  -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF -DTESSERA_WERROR="${TESSERA_WERROR:-OFF}" \
  "${launcher[@]}" >&2
cmake --build "$RELEASE_DIR" -j"$(nproc)" >&2
rm -f "$RELEASE_DIR"/norvik-tessera_*.deb
(cd "$RELEASE_DIR" && cpack -G DEB) >&2
package=$(ls "$RELEASE_DIR"/norvik-tessera_*.deb)
realpath "$package"
