#!/usr/bin/env bash
# Checks that every include in src/ goes to its own layer or one below:
#   base <- midi <- engine <- actions <- app <- ui
# platform/*.h (the interfaces) sit beside base and may be used by any layer; platform's
# implementation folders use base and platform only, and only app and ui include them. Qt is
# for ui alone. Prints each violation as file:line and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

rank() {
  case "$1" in
    base) echo 0 ;;
    platform) echo 0 ;;
    midi) echo 1 ;;
    engine) echo 2 ;;
    actions) echo 3 ;;
    app) echo 4 ;;
    ui) echo 5 ;;
    *) echo 99 ;;
  esac
}

failed=0
while IFS=: read -r file line text; do
  from=${file%%/*}
  target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
  to=${target%%/*}
  [ "$to" = "$target" ] && continue  # a header of its own folder, by bare name
  ok=1
  if [ "$from" = platform ]; then
    # An interface header uses base and interfaces only; implementations also each other.
    rest=${file#platform/}
    target_rest=${target#platform/}
    if [ "$to" = platform ]; then
      [[ "$target_rest" == */* && "$rest" != */* ]] && ok=0
    elif [ "$to" != base ]; then
      ok=0
    fi
  elif [ "$to" = platform ]; then
    # Implementations are for app and ui, which put them together.
    target_rest=${target#platform/}
    if [[ "$target_rest" == */* ]] && [ "$(rank "$from")" -lt "$(rank app)" ]; then ok=0; fi
  elif [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
    ok=0
  fi
  if [ "$ok" = 0 ]; then
    echo "src/$file:$line: $from includes \"$target\" from a layer above it" >&2
    failed=1
  fi
done < <(grep -rn '^#include "' --include='*.h' --include='*.cpp' .  | sed 's#^\./##')
# Qt belongs to the windows: the core and the controller build without it.
while IFS=: read -r file line text; do
  echo "src/$file:$line: Qt outside src/ui: $text" >&2
  failed=1
done < <(grep -rnE '^#include <Q[A-Za-z]*(/|>)' --include='*.h' --include='*.cpp' \
  base midi engine actions app platform | sed 's#^\./##')
if [ "$failed" = 1 ]; then
  echo "Layer check failed: base <- midi <- engine <- actions <- app <- ui" >&2
  exit 1
fi
