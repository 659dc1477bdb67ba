# Sourced by the screenshot scripts once the designer runs: finds its window (WX, WY, WW,
# WH), the page's origin on screen (PX, PY) and gives click and drag in page dots.
# Needs WORK (a scratch folder).
W=$(xdotool search --name "Norvik Tessera" | head -1)
eval "$(xdotool getwindowgeometry --shell "$W")"
WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
xdotool windowfocus "$W" || true
import -window root "$WORK/full.png"
# The page's origin on screen, found from its red print-width marker at x = 383.
read -r PX PY < <(python3 - "$WORK/full.png" <<'PY'
import subprocess, sys
path = sys.argv[1]
w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
raw = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
cols = {}
for y in range(h):
    for x in range(w):
        i = (y * w + x) * 3
        if raw[i] == 255 and raw[i + 1] == 0 and raw[i + 2] == 0:
            cols.setdefault(x, []).append(y)
x = max(cols, key=lambda k: len(cols[k]))
print(x - 383, min(cols[x]))
PY
)
click() { xdotool mousemove $((PX + $1)) $((PY + $2)); sleep 0.2; xdotool click 1; sleep 0.3; }
drag() {
  xdotool mousemove $((PX + $1)) $((PY + $2)); sleep 0.2; xdotool mousedown 1; sleep 0.1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((PX + $1 + ($3 - $1) * i / 8)) $((PY + $2 + ($4 - $2) * i / 8)); sleep 0.05
  done
  xdotool mouseup 1; sleep 0.3
}
