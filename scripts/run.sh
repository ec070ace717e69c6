#!/usr/bin/env bash
# Sets up the machine, builds Korvane and starts it with the given arguments: with windows when a
# display is available, else headless (the program says so); --headless forces it (try:
# scripts/run.sh --headless --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target korvane >/dev/null
exec build/korvane "$@"
