#!/usr/bin/env bash
# Runs the program on a replay and compares what it prints with the expected lines.
# Usage: run_replay.sh PROGRAM EXPECTED_FILE ARGUMENTS...
set -euo pipefail
program=$1
expected=$2
shift 2
actual=$("$program" --headless "$@")
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  echo "the replay printed other lines than $expected" >&2
  exit 1
fi
