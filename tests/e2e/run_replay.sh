#!/usr/bin/env bash
# Runs the program on a replay and compares what it prints with the expected lines and its exit
# status with the expected one (default 0).
# Usage: run_replay.sh [--status N] PROGRAM EXPECTED_FILE ARGUMENTS...
set -euo pipefail
expected_status=0
if [[ $1 == --status ]]; then
  expected_status=$2
  shift 2
fi
program=$1
expected=$2
shift 2
status=0
actual=$("$program" --headless "$@") || status=$?
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  echo "the replay printed other lines than $expected" >&2
  exit 1
fi
if [[ $status -ne $expected_status ]]; then
  echo "exit status $status, not $expected_status" >&2
  exit 1
fi
