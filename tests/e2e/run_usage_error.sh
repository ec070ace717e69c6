#!/usr/bin/env bash
# Runs the program on a command line it must refuse: exit status 2 and a message on stderr.
# Usage: run_usage_error.sh PROGRAM EXPECTED_MESSAGE ARGUMENTS...
set -uo pipefail
program=$1
expected=$2
shift 2
errors=$("$program" --headless "$@" 2>&1 >/dev/null)
status=$?
if [[ $status -ne 2 ]]; then
  echo "exit status $status, not 2" >&2
  exit 1
fi
if [[ $errors != *"$expected"* ]]; then
  echo "the message lacks \"$expected\": $errors" >&2
  exit 1
fi
