#!/usr/bin/env bash
# Whole-process times of writing pictures: tessera-cli render-pcx and render-page against
# netpbm (pcxtoppm | pnmtopng) and ImageMagick (convert) on the same 1000 x 1000 one-bit
# picture, in the same run, with the size of each PNG.
#   bash bench/image/picture-output.sh [BIN_DIR_OF_CLI] [RUNS]
# BIN_DIR defaults to build-release/bin; give an older build's folder to compare.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/../.."
BIN="${1:-build-release/bin}"
RUNS="${2:-20}"
WORK="$(mktemp -d /tmp/tessera-picture-bench-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

# A dithered photograph-like picture with text, the hardest kind of two-colour picture to
# compress (a fixed seed, so every run writes the same picture).
convert -seed 7 -size 1000x1000 plasma:grey-black -colorspace gray -blur 0x8 -auto-level \
  -fill black -draw "circle 500,500 500,350" -fill white -pointsize 48 \
  -draw "text 60,120 'NORVIK TESSERA 1000 x 1000'" -monochrome pbm:"$WORK/picture.pbm"
ppmtopcx "$WORK/picture.pbm" >"$WORK/picture.pcx" 2>/dev/null

run() {  # name, output file, command...
  local name="$1" out="$2"
  shift 2
  local start end
  start=$(date +%s.%N)
  for _ in $(seq "$RUNS"); do "$@" >/dev/null; done
  end=$(date +%s.%N)
  awk -v n="$name" -v s="$start" -v e="$end" -v r="$RUNS" -v b="$(stat -c %s "$out")" \
    'BEGIN { printf "%-34s %9.2f ms %9d bytes\n", n, (e - s) * 1000 / r, b }'
}

printf '%s runs each; ms per run (whole process), PNG size\n' "$RUNS"
run "tessera-cli render-pcx" "$WORK/cli.png" \
  "$BIN/tessera-cli" render-pcx "$WORK/picture.pcx" -o "$WORK/cli.png"
run "pcxtoppm | pnmtopng" "$WORK/netpbm.png" \
  sh -c "pcxtoppm '$WORK/picture.pcx' | pnmtopng >'$WORK/netpbm.png' 2>/dev/null"
run "convert (ImageMagick)" "$WORK/magick.png" \
  convert "$WORK/picture.pcx" "$WORK/magick.png"
for template in data/examples/*.txt; do
  run "tessera-cli render-page $(basename "$template" .txt)" "$WORK/page.png" \
    "$BIN/tessera-cli" render-page "$template" -o "$WORK/page.png"
done
