#!/usr/bin/env bash
# Installs what is needed, builds, and runs the designer attached to the built-in virtual
# printer (COM1 is mapped to it in a private settings store under out/demo/). Without a
# display it says so and renders the example templates to PNG instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR="${TESSERA_BUILD_DIR:-build}"
BIN="$PWD/$BUILD_DIR/bin"
DEMO="$PWD/out/demo"
mkdir -p "$DEMO/store" "$DEMO/labels" "$DEMO/config"

# A private settings store: the demo never touches the user's real profile.
export TESSERA_CONFIG_DIR="$DEMO/config"

# The first switch at 1 keeps the label length of stored and printed templates.
"$BIN/tessera-printer" --link "$DEMO/printer" --store "$DEMO/store" --output "$DEMO/labels" \
  --dip 10000000 >"$DEMO/printer.log" 2>&1 &
PRINTER_PID=$!
trap 'kill "$PRINTER_PID" 2>/dev/null || true; wait "$PRINTER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "$DEMO/printer" ] && break
  sleep 0.1
done
if [ ! -e "$DEMO/printer" ]; then
  echo "The virtual printer did not start; see $DEMO/printer.log" >&2
  exit 1
fi
"$BIN/tessera-cli" printer ports --set 1 "$DEMO/printer" >/dev/null
echo "Virtual printer on COM1 ($DEMO/printer); printed labels go to $DEMO/labels"

if [ -x "$BIN/tessera" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$BIN/tessera" "$@"
  exit 0
fi

if [ -x "$BIN/tessera" ]; then
  echo "No display (DISPLAY is not set): rendering the example templates to PNG instead."
fi
for template in data/examples/*.txt; do
  name="$(basename "$template" .txt)"
  "$BIN/tessera-cli" render-page "$template" --output "$DEMO/$name.png" >/dev/null
  echo "Rendered $template to $DEMO/$name.png"
done
"$BIN/tessera-cli" render-text --font 1 --output "$DEMO/hello-font1.png" "Hello, Мир" >/dev/null
echo "Rendered the example text to $DEMO/hello-font1.png"
