#!/usr/bin/env bash
# Formats the C++ sources with the repository's style; --check only reports.
# Files named after the options are formatted alone.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = "--check" ]; then check=true; shift; fi
if [ $# -gt 0 ]; then
  if $check; then exec clang-format --dry-run --Werror "$@"; fi
  exec clang-format -i "$@"
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' | sort -u)
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
[ ${#existing[@]} -eq 0 ] && exit 0
if $check; then
  clang-format --dry-run --Werror "${existing[@]}"
else
  clang-format -i "${existing[@]}"
fi
