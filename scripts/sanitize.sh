#!/usr/bin/env bash
# Builds the core and command tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer included) and runs them; any report fails the run.
#   scripts/sanitize.sh [GoogleTest options...]   e.g. --gtest_filter='Csv*' 
# The build goes to $SANITIZE_BUILD_DIR (default build-asan). The GUI tests are left out:
# they take long under the sanitizers here; run them with SANITIZE_GUI=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${SANITIZE_BUILD_DIR:-build-asan}"
GUI="${SANITIZE_GUI:-OFF}"
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_BUILD_GUI="$GUI" \
  -DTESSERA_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" \
  "${LAUNCHER[@]}" >/dev/null
TARGETS=(test_platform test_render test_image test_model test_editor test_link test_commands
  test_emulator)
[ "$GUI" = ON ] && TARGETS+=(test_app test_dialogs)
cmake --build "$BUILD" -j"${SANITIZE_JOBS:-$(nproc)}" --target "${TARGETS[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Each executable runs on its own, as CTest would run its tests (CTest itself would also list
# the tests of the executables not built here, as failures).
export TESSERA_CONFIG_DIR="$PWD/$BUILD/test-config" QT_QPA_PLATFORM=offscreen
failed=()
for t in "${TARGETS[@]}"; do
  echo "== $t"
  "$BUILD/bin/$t" --gtest_brief=1 "$@" || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "sanitize: failures or sanitizer reports in: ${failed[*]}" >&2
  exit 1
fi
echo "sanitize: ${TARGETS[*]} clean"
