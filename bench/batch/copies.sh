#!/bin/sh
# One data row of the shipping example printed with many label sets (--copies) against the
# paced virtual printer: its counter must step from set to set. Reports the wall time and
# the labels that came out.
#   bench/batch/copies.sh [BUILD_DIR] [COPIES] [SPEED]
set -eu
BUILD=${1:-build}
COPIES=${2:-50}
SPEED=${3:-115200}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(cd "$BUILD/bin" && pwd)
WORK=$(mktemp -d)
PRINTER_PID=
cleanup() {
  [ -n "$PRINTER_PID" ] && kill "$PRINTER_PID" 2>/dev/null && wait "$PRINTER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
export TESSERA_CONFIG_DIR="$WORK/config"
mkdir -p "$WORK/labels"
# The example's logo: any two-colour PCX stands in for it.
"$BIN/tessera-printer" --link "$WORK/rk31" --store "$WORK/store" --output "$WORK/labels" \
  --speed "$SPEED" --dip 10000000 >"$WORK/printer.log" 2>&1 &
PRINTER_PID=$!
for _ in $(seq 50); do [ -e "$WORK/rk31" ] && break; sleep 0.1; done
LINK="--device $WORK/rk31 --speed $SPEED"
# shellcheck disable=SC2086
"$BIN/tessera-cli" printer upload-graphic "$ROOT/fuzz/corpus/pcx/mono-100-wide-14-bpl.pcx" \
  --name NVLOGO $LINK >/dev/null
printf 'Получатель,Адрес,Индекс,Номер отправления\nИванов,"Мурманск, ул. Ленина, д. 5",183038,1001\n' \
  >"$WORK/row.csv"
START=$(date +%s.%N)
# shellcheck disable=SC2086
"$BIN/tessera-cli" print "$ROOT/data/examples/shipping-label.txt" --data "$WORK/row.csv" \
  --map "Адрес=Адрес доставки" --copies "$COPIES" $LINK >/dev/null 2>"$WORK/err.txt" ||
  { cat "$WORK/err.txt" >&2; exit 1; }
END=$(date +%s.%N)
PRINTED=$(ls "$WORK/labels" | wc -l)
awk -v s="$START" -v e="$END" -v n="$PRINTED" -v c="$COPIES" -v sp="$SPEED" \
  'BEGIN { printf "--copies %d at %d baud: %d labels in %.2f s\n", c, sp, n, e - s }'
