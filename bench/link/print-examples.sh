#!/usr/bin/env bash
# Prints each example template through tessera-cli against a virtual printer on a paced
# line (SPEED, default 9600 baud) and reports the wall time against the line time of the
# bytes, both ways.
#   SPEED=115200 bash bench/link/print-examples.sh [BIN_DIR_OF_CLI] [BIN_DIR_OF_PRINTER]
# Both default to build/bin. The line time counts every byte the program sent (command
# lines with their line ends) and every byte of the printer's answers, from the monitor
# log, at 10 bit times each; the wire is full duplex, so the larger direction bounds it.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/../.."
CLI_BIN="${1:-build/bin}"
PRINTER_BIN="${2:-build/bin}"
SPEED="${SPEED:-9600}"
WORK="$(mktemp -d /tmp/tessera-print-bench-XXXXXX)"
trap 'kill "$PRINTER_PID" 2>/dev/null || true; wait "$PRINTER_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
export TESSERA_CONFIG_DIR="$WORK/config"
mkdir -p "$WORK/config" "$WORK/labels"
"$PRINTER_BIN/tessera-printer" --link "$WORK/printer" --output "$WORK/labels" --dip 10000000 \
  --speed "$SPEED" >"$WORK/printer.log" 2>&1 &
PRINTER_PID=$!
for _ in $(seq 50); do [ -e "$WORK/printer" ] && break; sleep 0.1; done

# The examples' stored graphics, any two-colour picture will do.
for graphic in NVLOGO EAC; do
  "$CLI_BIN/tessera-cli" printer upload-graphic fuzz/corpus/pcx/mono-100-wide-14-bpl.pcx \
    --name "$graphic" --device "$WORK/printer" --speed "$SPEED" >/dev/null
done

# Values for every variable prompt each example asks, each within its declared length.
values_for() {
  case "$(basename "$1")" in
    product-label.txt) VARS=(--var ORDER-1 --var 12 --var 1) ;;
    *) VARS=(--var "Someone" --var "Somewhere 1" --var 183038 --var 1) ;;
  esac
}

printf '%-20s %6s %8s %8s %10s %10s %7s\n' template lines sent answered line_s wall_s ratio
for template in data/examples/*.txt; do
  lines=$(grep -c . "$template")
  values_for "$template"
  start=$(date +%s.%N)
  "$CLI_BIN/tessera-cli" print "$template" --device "$WORK/printer" --speed "$SPEED" -v \
    "${VARS[@]}" >"$WORK/out.txt" 2>"$WORK/log.txt" || { cat "$WORK/log.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  # Command> lines get one CR LF from the exchange; Commands> (upload) lines too.
  bytes=$(grep -aE '^Commands?>' "$WORK/log.txt" | sed -E 's/^Commands?>//' |
    awk '{ n += length($0) + 2 } END { print n + 0 }')
  # An answer's own line ends are CR LF; the monitor's lines end in a bare LF.
  answered=$(python3 - "$WORK/log.txt" <<'PY'
import re, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
print(sum(len(m) for m in re.findall(r'(?m)^Answer>((?:[^\n]|(?<=\r)\n)*)', text)))
PY
)
  awk -v t="$(basename "$template")" -v l="$lines" -v b="$bytes" -v a="$answered" \
    -v s="$start" -v e="$end" -v speed="$SPEED" 'BEGIN {
      line = (b > a ? b : a) * 10 / speed; wall = e - s;
      printf "%-20s %6d %8d %8d %10.3f %10.3f %7.1f\n", t, l, b, a, line, wall, wall / line }'
done
