#!/usr/bin/env bash
# The program with its windows (run under with_display.sh), the loopback back end and an example
# project: the replayed events must come out translated, with their log lines. Then a second
# Korvane, headless, asks it to shut down through its window message action; it must end with
# status 0 and its settings saved.
# Usage: run_gui_shutdown.sh PROGRAM
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
dir=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL $pid 2>/dev/null; rm -rf "$dir"' EXIT
source "$here/program_run.sh"
use_own_home "$dir"
settings="$XDG_CONFIG_HOME/Velk Software/Velk's Korvane Pro/$(basename "$program").ini"
mkdir -p "$(dirname "$settings")"
# Nobody is there to answer the quit question.
printf '[Current]\r\nDontAskForClose=1\r\n' >"$settings"

# The long linger keeps it running until it is asked to shut down.
timeout 90 "$program" --verbose --loopback-in Controller --loopback-out Synth \
  --replay "$examples/knob_to_cc.events.txt" --replay-linger 80000 \
  "$examples/knob_to_cc.kvpj" >"$dir/out" 2>"$dir/err" &
pid=$!
if ! wait_for 'diff -q "$here/knob_to_cc.expected" "$dir/out" >/dev/null'; then
  echo "the translated messages did not come out:" >&2
  diff -u "$here/knob_to_cc.expected" "$dir/out" >&2
  cat "$dir/err" >&2
  exit 1
fi
if ! grep -q "OUT 0.0: MIDI B1 07 3F" "$dir/err"; then
  echo "the log line of the last message is missing:" >&2
  cat "$dir/err" >&2
  exit 1
fi
if grep -q "running headless" "$dir/err"; then
  echo "the program ran headless instead of with its windows" >&2
  exit 1
fi

if ! "$program" --headless --loopback-in Trigger --no-save-settings \
  --replay "$here/shutdown_request.events.txt" "$here/shutdown_request.kvpj" >/dev/null \
  2>"$dir/sender"; then
  echo "the second program failed:" >&2
  cat "$dir/sender" >&2
  exit 1
fi
expect_orderly_end "the shutdown request" "$dir/err" "$settings" "$examples/knob_to_cc.kvpj"
