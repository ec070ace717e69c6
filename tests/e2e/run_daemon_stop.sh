#!/usr/bin/env bash
# Runs the headless program unattended with a project that is not there (loopback devices, a
# configuration folder of its own): it must report the project and keep running, then end on
# the signal with status 0 and with its settings saved, the project still among them.
# Usage: run_daemon_stop.sh PROGRAM SIGNAL
set -uo pipefail
program=$1
signal=$2
dir=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL $pid 2>/dev/null; rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME=$dir/config
project=$dir/moved.kvpj
settings="$XDG_CONFIG_HOME/Velk Software/Velk's Korvane Pro/$(basename "$program").ini"

# Polls the condition for at most 30 s.
wait_for() {
  for ((i = 0; i < 300; i++)); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# timeout passes the signal on to the program, and ends a program that does not stop.
timeout 60 "$program" --headless --midi-backend loopback --loopback-in Keys \
  --loopback-out Synth "$project" >/dev/null 2>"$dir/err" &
pid=$!
if ! wait_for 'grep -q "Project file does not exist" "$dir/err"'; then
  echo "the missing project was not reported:" >&2
  cat "$dir/err" >&2
  exit 1
fi
if ! kill -0 $pid 2>/dev/null; then
  echo "the program ended instead of running on" >&2
  exit 1
fi
kill -"$signal" $pid
wait $pid
status=$?
pid=
if [[ $status -ne 0 ]]; then
  echo "exit status $status after SIG$signal, not 0:" >&2
  cat "$dir/err" >&2
  exit 1
fi
if ! grep -qxF "CurrentProject=$project"$'\r' "$settings"; then
  echo "the settings were not saved with the project:" >&2
  cat "$settings" >&2
  exit 1
fi
