#!/usr/bin/env bash
# Renders the main window with an example project, the log window and the error window to PNG
# files under a private X server, for review and for the README: build/shots/, or the folder in
# KORVANE_SHOT_DIR. Not a test: look at the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target shots
