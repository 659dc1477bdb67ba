#!/bin/sh
# Batch print of the shipping example against the paced virtual printer, the two ways a
# label can get its values: in place (what `print --data` does) and through the stored
# form's variable prompts. Reports bytes per label and wall time against line time.
#   bench/batch/batch-print.sh [BUILD_DIR] [ROWS] [SPEED]
set -eu
BUILD=${1:-build}
ROWS=${2:-100}
SPEED=${3:-9600}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=$(cd "$BUILD/bin" && pwd)
TEMPLATE=$ROOT/data/examples/shipping-label.txt
WORK=$(mktemp -d)
PRINTER_PID=
cleanup() {
  [ -n "$PRINTER_PID" ] && kill "$PRINTER_PID" 2>/dev/null && wait "$PRINTER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# A two-colour 64x64 PCX stands in for the logo the template prints.
mkdir -p "$WORK/store" "$WORK/labels"
python3 - "$WORK/store/graphic-4E564C4F474F.pcx" <<'PY'
import struct, sys
w = h = 64
bpl = w // 8
header = struct.pack('<BBBBHHHHHH', 10, 5, 1, 1, 0, 0, w - 1, h - 1, 203, 203)
header += bytes([0, 0, 0, 255, 255, 255]) + bytes(42) + bytes([0, 1]) + struct.pack('<HH', bpl, 1)
header += bytes(128 - len(header))
body = bytearray()
for y in range(h):
    for x in range(bpl):
        b = 0xFF if (x + y // 8) % 2 else 0x00
        body += bytes([0xC1, b]) if b >= 0xC0 else bytes([b])
open(sys.argv[1], 'wb').write(header + bytes(body))
PY

python3 - "$WORK/rows.csv" "$ROWS" <<'PY'
import csv, sys
with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f)
    w.writerow(['Получатель', 'Адрес', 'Индекс'])
    for i in range(int(sys.argv[2])):
        w.writerow([f'Иванов И. И. {i}', f'Мурманск, ул. Ленина, д. {i}', f'{183000 + i}'])
PY

"$BIN/tessera-printer" --link "$WORK/rk31" --store "$WORK/store" --output "$WORK/labels" \
  --speed "$SPEED" >"$WORK/printer.log" 2>&1 &
PRINTER_PID=$!
for _ in $(seq 50); do [ -e "$WORK/rk31" ] && break; sleep 0.1; done
LINK="--device $WORK/rk31 --speed $SPEED"
MAP="Адрес=Адрес доставки"
START="Номер отправления=1"

"$BIN/tessera-cli" print "$TEMPLATE" --data "$WORK/rows.csv" --map "$MAP" --start "$START" --emit "$WORK/job.bin" 2>/dev/null
JOB_BYTES=$(wc -c <"$WORK/job.bin")

now() { date +%s.%N; }
T0=$(now)
# shellcheck disable=SC2086
"$BIN/tessera-cli" print "$TEMPLATE" --data "$WORK/rows.csv" --map "$MAP" --start "$START" $LINK 2>"$WORK/progress.log"
T1=$(now)
PRINTED=$(ls "$WORK/labels" | wc -l)

# The other way: the form stored once, then per label "FR", the prompts and "P".
PROMPT_LABELS=3
# shellcheck disable=SC2086
"$BIN/tessera-cli" store "$TEMPLATE" $LINK >/dev/null
T2=$(now)
for i in $(seq "$PROMPT_LABELS"); do
  # shellcheck disable=SC2086
  "$BIN/tessera-cli" print-form SHIP100 $LINK --var "Иванов И. И. $i" \
    --var "Мурманск, ул. Ленина, д. $i" --var "18300$i" --var "$i" >/dev/null
done
T3=$(now)

python3 - "$JOB_BYTES" "$ROWS" "$T0" "$T1" "$PRINTED" "$SPEED" "$T2" "$T3" "$PROMPT_LABELS" <<'PY'
import sys
job, rows, t0, t1, printed, speed, t2, t3, prompt_labels = sys.argv[1:]
job, rows, printed, speed, prompt_labels = int(job), int(rows), int(printed), int(speed), int(prompt_labels)
wall = float(t1) - float(t0)
line = job * 10 / speed
print(f"values in place: {rows} rows, {printed} labels printed")
print(f"  bytes per label   {job / rows:.0f}")
print(f"  line time         {line:.1f} s ({line / rows * 1000:.0f} ms a label)")
print(f"  wall time         {wall:.1f} s ({wall / rows * 1000:.0f} ms a label)")
print(f"  wall / line time  {wall / line:.2f}")
prompt = (float(t3) - float(t2)) / prompt_labels
print(f"stored form with variable prompts: {prompt * 1000:.0f} ms a label "
      f"({prompt / (wall / rows):.1f}x the in-place label)")
if printed != rows:
    sys.exit(f"expected {rows} labels, the printer printed {printed}")
PY
