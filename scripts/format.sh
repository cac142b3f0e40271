#!/usr/bin/env bash
# Formats Brindle's C++ files with the repo's .clang-format (Debian's clang-format).
#   bash scripts/format.sh           rewrites every file that differs
#   bash scripts/format.sh --check   rewrites nothing; lists the files that differ and fails
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[[ ${1:-} == --check ]] && check=true

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

if ! $check; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for file in "${files[@]}"; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done
if ((${#differ[@]})); then
  printf 'not formatted as .clang-format says (bash scripts/format.sh rewrites them):\n' >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
