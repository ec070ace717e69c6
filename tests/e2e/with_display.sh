#!/usr/bin/env bash
# Runs a command with a private X server (Xvfb) as its display and stops the server after it,
# passing on the command's exit status. Usage: with_display.sh COMMAND ARGUMENTS...
set -euo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb ended before it was ready" >&2; exit 1; }
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "Xvfb was not ready within 20 seconds" >&2; exit 1; }
status=0
DISPLAY=":$(tr -d '[:space:]' <"$dir/display")" "$@" || status=$?
exit "$status"
