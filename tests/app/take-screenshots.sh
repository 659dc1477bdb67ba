#!/usr/bin/env bash
# Drives the designer in a virtual X display and takes the screenshots of the help
# document and the README: a label drawn with the mouse, its command text, the
# communication setup finding the virtual printer, and the terminal talking to it.
#
#   xvfb-run -a -s "-screen 0 1024x700x24" tests/app/take-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(cd "${1:-build}" && pwd)/bin"
OUT="$(mkdir -p "${2:-docs/images}" && cd "${2:-docs/images}" && pwd)"
WORK=$(mktemp -d /tmp/rkXXXX)  # short: the path shows in the setup dialog
export TESSERA_CONFIG_DIR="$WORK/config"
cd "$WORK"
"$BIN/tessera-printer" --link "$WORK/rk31" --store "$WORK/store" >"$WORK/printer.log" 2>&1 &
PRINTER=$!
"$BIN/tessera" &
APP=$!
trap 'kill $APP $PRINTER 2>/dev/null || true; rm -rf "$WORK"' EXIT
sleep 2

source "$HERE/screenshot-support.sh"
tool() { xdotool mousemove $((WX + $1)) $((WY + 71)) click 1; sleep 0.3; }  # drawing tool bar

# Name the form, then draw a frame, a rule, a text and a barcode.
xdotool mousemove $((WX + 283)) $((WY + 35)) click --repeat 3 1; sleep 0.2
xdotool type --delay 30 "SHIPPING"
tool 305; drag 8 8 376 280   # box
tool 271; drag 24 96 360 96  # line
tool 338; click 32 32        # text
tool 371; click 40 128       # barcode
click 36 36  # select the text, so that its handles show
import -window "$W" "$OUT/gui-draw.png"
xdotool mousemove $((PX + 57)) $((PY - 30)) click 1; sleep 0.5  # the "Edit" tab
import -window "$W" "$OUT/gui-edit.png"
xdotool mousemove $((PX + 10)) $((PY - 30)) click 1; sleep 0.5  # back to "Draw"

# Communication setup: COM2 is the virtual printer; the probe finds it.
xdotool mousemove $((WX + 124)) $((WY + 35)) click 1; sleep 1.5
D=$(xdotool search --name "Communication Setup" | head -1)
eval "$(xdotool getwindowgeometry --shell "$D")"
DX=$X DY=$Y
xdotool mousemove $((DX + 150)) $((DY + 155)) click 1; sleep 0.3
xdotool type --delay 20 "$WORK/rk31"
xdotool mousemove $((DX + 55)) $((DY + 238)) click 1
sleep 12  # every port and speed before COM2 at 9600 waits for its one-second time-out
import -window "$D" "$OUT/gui-comm-setup.png"
xdotool mousemove $((DX + 215)) $((DY + 50)) click 1; sleep 0.5
xdotool key Down Return; sleep 0.3
xdotool mousemove $((DX + 163)) $((DY + 354)) click 1; sleep 1

# The terminal, with the listing and the printer's identity.
xdotool mousemove $((WX + 157)) $((WY + 35)) click 1; sleep 2
T=$(xdotool search --name "Label Printer Terminal" | head -1)
xdotool windowfocus "$T" || true; sleep 0.3
xdotool type --delay 30 "FI"; xdotool key Return; sleep 1.5
xdotool type --delay 30 "O"; xdotool key Return; sleep 1.5
import -window "$T" "$OUT/gui-terminal.png"
xdotool key Escape; sleep 0.5

# Store the label in the printer and list what the printer holds.
xdotool mousemove $((WX + 507)) $((WY + 35)) click 1; sleep 3
xdotool mousemove $((WX + 92)) $((WY + 35)) click 1; sleep 3
xdotool mousemove $((WX + 70)) $((WY + 98)) click 1; sleep 0.5  # the new form's node
import -window "$W" "$OUT/gui-inventory.png"

# Zoomed in around the barcode with Ctrl+wheel; the status bar shows the pointer, the
# selected text and the zoom.
xdotool windowsize "$W" 940 620; sleep 0.5  # room for the whole status bar
xdotool windowfocus "$W" || true; sleep 0.3
click 48 140  # the barcode
xdotool mousemove $((PX + 120)) $((PY + 150)); sleep 0.2
xdotool keydown ctrl; xdotool click 4; sleep 0.3; xdotool click 4; sleep 0.3; xdotool keyup ctrl
xdotool mousemove $((PX + 122)) $((PY + 152)); sleep 0.5
import -window "$W" "$OUT/gui-zoom.png"
xdotool key ctrl+0; sleep 0.3

# Saved in place, then as a copy: both head the recent files of the File menu.
xdotool key ctrl+s; sleep 1.5
xdotool key ctrl+a; xdotool type --delay 20 "$WORK/shipping.txt"; xdotool key Return; sleep 1
xdotool windowfocus "$W" || true; sleep 0.3  # no window manager gives it back
xdotool key ctrl+shift+s; sleep 1.5
xdotool key ctrl+a; xdotool type --delay 20 "$WORK/shipping-copy.txt"; xdotool key Return; sleep 1
xdotool windowfocus "$W" || true; sleep 0.3
xdotool mousemove $((WX + 18)) $((WY + 10)) click 1; sleep 0.5  # File
xdotool key Down Down Down Right; sleep 0.5                      # Open Recent
import -window root -crop 640x240+"$WX"+"$WY" +repage "$OUT/gui-file-menu.png"
xdotool key Escape Escape; sleep 0.3
echo "Screenshots written to $OUT"
