#!/usr/bin/env bash
# Takes the screenshots of the help document's sections on undo, the page's keys, the
# clipboard and alignment: the designer in a virtual X display, driven by keys and mouse.
#
#   xvfb-run -a -s "-screen 0 1024x700x24" tests/app/take-edit-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BIN="$(cd "${1:-build}" && pwd)/bin"
OUT="$(mkdir -p "${2:-docs/images}" && cd "${2:-docs/images}" && pwd)"
WORK=$(mktemp -d /tmp/rkXXXX)
export TESSERA_CONFIG_DIR="$WORK/config"
cd "$WORK"
printf 'FS"SHELF"\r\nD9\r\nI1\r\nZT\r\nQ320,24\r\nR0,0\r\n%s\r\n%s\r\n%s\r\n%s\r\nFE\r\n' \
  'A24,24,0,3,1,1,N,"SHELF 12"' 'X56,96,2,200,160' 'A120,200,0,2,1,1,N,"Aisle 4"' \
  'B32,232,0,E30,2,3,48,B,"460700123456"' >shelf.txt
"$BIN/tessera" shelf.txt &
APP=$!
trap 'kill $APP 2>/dev/null || true; rm -rf "$WORK"' EXIT
sleep 2

source "$HERE/screenshot-support.sh"
key() { xdotool key "$@"; sleep 0.4; }
# The window with whatever menus are open over it.
shot() { import -window root -crop "${WW}x${WH}+${WX}+${WY}" +repage "$OUT/$1"; }

# Undo: move the box, then open the Edit menu, which names the step.
click 56 96
drag 56 96 88 120
xdotool mousemove $((PX + 300)) $((PY + 300))
key alt+e
shot gui-undo.png
key Escape

# Keys: Tab picks the next element, Shift+arrow moves it by a grid step.
click 300 300
key Tab Tab Tab
key shift+Right shift+Right
shot gui-keys.png

# Clipboard: the box copied and pasted one grid step further, as a new selection.
click 88 120
key ctrl+c ctrl+v
shot gui-paste.png
key ctrl+z

# Align: everything selected, the Align submenu open.
key ctrl+shift+a
key alt+e
key l  # "A&lign"
shot gui-align.png
key Return
shot gui-aligned.png
echo "Screenshots written to $OUT"
