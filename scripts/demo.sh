#!/usr/bin/env bash
# Installs what is needed, builds, and runs the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${TESSERA_BUILD_DIR:-build}"
OUT="$PWD/out"
mkdir -p "$OUT"
# Until the designer window exists: render the example text with the printer font.
"$BUILD_DIR/bin/tessera-cli" render-text --font 1 --output "$OUT/hello-font1.png" \
  "$(printf 'Hello, \xcc\xe8\xf0')"
echo "Rendered the example text to $OUT/hello-font1.png"
