#!/usr/bin/env bash
# Takes the screenshots with the shots program under a private X server, with a configuration
# folder of its own and the example project of preset switching on loopback devices.
# Usage: take_shots.sh SHOTS_PROGRAM DEFAULT_OUTPUT_FOLDER (KORVANE_SHOT_DIR, when set, wins)
set -euo pipefail
program=$1
out=${KORVANE_SHOT_DIR:-$2}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb bash "$root/tests/e2e/with_display.sh" \
  "$program" "$out" --midi-backend loopback --loopback-in Keys --loopback-out Synth \
  --no-save-settings "$root/examples/preset_switch.kvpj"
echo "Screenshots in $out:"
ls "$out"
