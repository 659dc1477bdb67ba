#!/usr/bin/env bash
# Takes the screenshot of the help document's section on logos from pictures: the image
# page of the upload with a PNG logo converted at a width and dithered.
#
#   xvfb-run -a -s "-screen 0 1024x700x24" tests/app/take-picture-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
BIN="$(cd "${1:-build}" && pwd)/bin"
OUT="$(mkdir -p "${2:-docs/images}" && cd "${2:-docs/images}" && pwd)"
WORK=$(mktemp -d /tmp/rkXXXX)
export TESSERA_CONFIG_DIR="$WORK/config"
cd "$WORK"
# A logo with a frame, black shapes and grey ones that dithering turns into patterns.
convert -size 400x160 xc:white -fill black -draw "roundrectangle 6,6 393,153 24,24" \
  -fill white -draw "roundrectangle 16,16 383,143 16,16" -fill gray60 \
  -draw "circle 90,80 90,36" -fill black -draw "polygon 170,120 230,40 290,120" \
  -fill gray30 -draw "rectangle 300,50 360,120" LOGO.png
"$BIN/tessera" &
APP=$!
trap 'kill $APP 2>/dev/null || true; rm -rf "$WORK"' EXIT
sleep 2
W=$(xdotool search --name "Norvik Tessera" | head -1)
eval "$(xdotool getwindowgeometry --shell "$W")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1; sleep 0.5
xdotool key ctrl+u; sleep 1
D=$(xdotool search --name "Properties" | head -1)
eval "$(xdotool getwindowgeometry --shell "$D")"
DX=$X DY=$Y DW=$WIDTH
at() { xdotool mousemove $((DX + $1)) $((DY + $2)); sleep 0.2; }
# "Select picture": the note on name lengths first, then the file dialog.
at 378 76; xdotool click 1; sleep 1
xdotool key Return; sleep 1
xdotool type --delay 20 "$WORK/LOGO.png"; xdotool key Return; sleep 1.5
# 240 dots wide (30 mm), greys dithered.
at 390 125; xdotool click --repeat 3 1; sleep 0.2
xdotool type --delay 30 "240"; xdotool key Tab; sleep 0.5
at 357 153; xdotool click 1; sleep 0.8
at 440 300
import -window "$D" "$OUT/dialog-properties-image.png"
