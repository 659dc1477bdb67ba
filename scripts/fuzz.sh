#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan) and runs it for a while.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# TARGET is the name of fuzz/TARGET.cpp (csv, batch_plan, label_check, spooler_job,
# printer_graphic, settings, template, pcx, printer_answers, printer_commands).
# The run starts from the seeds in fuzz/corpus/TARGET and keeps what it finds interesting in
# $FUZZ_BUILD_DIR/corpus/TARGET (the seeds in the repository stay as they are); a failing
# input is written to $FUZZ_BUILD_DIR/artifacts/TARGET/. Exit status: libFuzzer's (0 clean).
# Needs clang and libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2
if [ ! -f "fuzz/$TARGET.cpp" ]; then
  echo "$0: no fuzz target fuzz/$TARGET.cpp; there are: $(cd fuzz && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi
command -v clang++ >/dev/null || { echo "$0: clang++ is missing: apt-get install clang libclang-rt-14-dev" >&2; exit 2; }
BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  LAUNCHER=()
  command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSERA_BUILD_FUZZ=ON -DTESSERA_BUILD_GUI=OFF -DTESSERA_BUILD_TESTS=OFF \
    -DTESSERA_BUILD_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD" -j"${FUZZ_JOBS:-2}" --target "fuzz_$TARGET"
CORPUS="$BUILD/corpus/$TARGET"
ARTIFACTS="$BUILD/artifacts/$TARGET"
mkdir -p "$CORPUS" "$ARTIFACTS"
SEEDS=()
[ -d "fuzz/corpus/$TARGET" ] && SEEDS=("fuzz/corpus/$TARGET")
exec "$BUILD/bin/fuzz_$TARGET" "$CORPUS" "${SEEDS[@]}" -max_total_time="$SECONDS_TO_RUN" \
  -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="$ARTIFACTS/" "$@"
