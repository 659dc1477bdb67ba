#!/usr/bin/env bash
# A new user's walk-through, recorded as screenshots: the designer attached to the virtual
# printer on COM1, the example shipping label (every element kind), stored in the printer,
# listed, printed with the values asked for, and the printed label itself.
#
#   xvfb-run -a -s "-screen 0 1024x700x24" tests/commands/walkthrough.sh BUILD_DIR OUT_DIR
set -euo pipefail
SOURCE="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="$(cd "${1:-build}" && pwd)/bin"
OUT="$(mkdir -p "${2:-docs/images}" && cd "${2:-docs/images}" && pwd)"
WORK=$(mktemp -d /tmp/walkXXXX)
export TESSERA_CONFIG_DIR="$WORK/config"
cd "$WORK"
shot() { sleep 0.5; import -window "$1" "$OUT/walkthrough-$2.png"; }
wait_for() {  # a window with this title; the upload before the first value takes a while
  for _ in $(seq 400); do
    xdotool search --name "$1" 2>/dev/null | head -1 && return 0
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  return 1
}

# The printer: stored objects and printed labels in the work folder; COM1 leads to it.
"$BIN/tessera-printer" --link "$WORK/rk31" --store "$WORK/store" --output "$WORK/labels" \
  --dip 10000000 >"$WORK/printer.log" 2>&1 &
PRINTER=$!
trap 'kill ${APP:-} $PRINTER 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -e "$WORK/rk31" ] && break; sleep 0.1; done
"$BIN/tessera-cli" printer ports --set 1 "$WORK/rk31" >/dev/null

# The label's logo: a two-colour PCX picture, previewed from the current folder and
# stored in the printer under the name the label uses.
convert -size 96x40 xc:white -fill black -draw "rectangle 4,4 91,35" -fill white \
  -draw "rectangle 10,10 85,29" -fill black -draw "rectangle 20,16 75,23" pbm:- |
  ppmtopcx >NVLOGO.PCX 2>/dev/null
"$BIN/tessera-cli" printer upload-graphic NVLOGO.PCX --port 1 >/dev/null

cp "$SOURCE/data/examples/shipping-label.txt" .
"$BIN/tessera" shipping-label.txt &
APP=$!
W=$(wait_for "Norvik Tessera")
sleep 2
eval "$(xdotool getwindowgeometry --shell "$W")"
WX=$X WY=$Y
xdotool windowfocus "$W" || true
shot "$W" 1-design

# Store it: "&Draw" menu, "&Save template to printer".
xdotool key alt+d; sleep 0.4; xdotool key s; sleep 3
shot "$W" 2-stored
# What the printer holds now (F5), with the new form selected.
xdotool key F5; sleep 3
xdotool mousemove $((WX + 70)) $((WY + 98)) click 1; sleep 0.5
shot "$W" 3-inventory

# Print: the print dialog, then one value dialog per variable and counter of the label.
xdotool key ctrl+p
P=$(wait_for "^Print$")
shot "$P" 4-print-dialog
xdotool windowfocus "$P" 2>/dev/null || true; xdotool key Return
first=1
for value in "Ivan Petrov" "Storgata 1, Oslo" "0155" "1"; do
  V=$(wait_for "Set Values")
  sleep 0.3
  xdotool windowfocus "$V" 2>/dev/null || true
  xdotool type --delay 20 "$value"
  if [ $first = 1 ]; then shot "$V" 5-value-dialog; first=0; fi
  xdotool key Return
done
for _ in $(seq 120); do [ -e "$WORK/labels/label-000001.png" ] && break; sleep 0.5; done
sleep 2
shot "$W" 6-printed
cp "$WORK/labels/label-000001.png" "$OUT/walkthrough-7-printed-label.png"
echo "Walk-through written to $OUT/walkthrough-*.png"
