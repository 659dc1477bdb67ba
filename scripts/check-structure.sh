#!/usr/bin/env bash
# Checks what the compiler does not: each library includes only the libraries below it
# (the core ones no Qt header either), and the sources are formatted with the repository's
# .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

# Folder, then the folders its headers may come from (its own included).
layers=(
  "src/platform platform"
  "src/image image platform"
  "src/render render platform"
  "src/model model render image platform"
  "src/print print model render image platform"
  "src/editor editor print model render image platform"
  "src/link link image platform"
  "src/commands commands link print model render image platform"
  "src/cupsfilter cupsfilter commands link print model render image platform"
  "emulator emulator print model render image platform"
  "src/qtsupport qtsupport platform"
  "src/dialogs dialogs qtsupport commands editor link print model render image platform"
)
for row in "${layers[@]}"; do
  read -r folder allowed <<<"$row"
  pattern="^($(tr ' ' '|' <<<"$allowed"))/"
  # GUI pieces that live beside the core (widgets/) belong to the GUI library.
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")
    if [[ $header == */* && ! $header =~ $pattern ]]; then
      echo "$file includes $header: $folder may include only ${allowed// /, }" >&2
      status=1
    fi
  done < <(grep -rHE '^#include "' "$folder" --include='*.h' --include='*.cpp' --exclude-dir=widgets || true)
  [[ $folder == src/qtsupport || $folder == src/dialogs ]] && continue
  if grep -rlE '^#include <Q' "$folder" --include='*.h' --include='*.cpp' --exclude-dir=widgets; then
    echo "the core folder $folder includes a Qt header (above)" >&2
    status=1
  fi
done

if command -v clang-format >/dev/null; then
  mapfile -t sources < <(find src tests emulator bench fuzz -name '*.h' -o -name '*.cpp' | sort)
  if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "clang-format finds differences: run clang-format -i on the files above" >&2
    status=1
  fi
else
  echo "clang-format is not installed; the format check is skipped" >&2
fi
exit $status
