#!/usr/bin/env bash
# Runs the headless program unattended with a project that is not there (loopback devices, a
# configuration folder of its own): it must report the project and keep running, then end on
# the signal with status 0 and with its settings saved, the project still among them. With
# --windows the program runs with its windows, on Qt's offscreen platform, and must not fall
# back to headless; with --no-display it is not told to run headless but its display does not
# answer (DISPLAY names a server that is not there), and it must say that it runs headless.
# Usage: run_daemon_stop.sh PROGRAM SIGNAL [--windows|--no-display]
set -uo pipefail
program=$1
signal=$2
mode=(--headless)
expect_headless_notice=
case ${3:-} in
  --windows)
    mode=()
    export QT_QPA_PLATFORM=offscreen
    ;;
  --no-display)
    mode=()
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export DISPLAY=:987
    expect_headless_notice=1
    ;;
esac
dir=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL $pid 2>/dev/null; rm -rf "$dir"' EXIT
source "$(dirname "$0")/program_run.sh"
use_own_home "$dir"
project=$dir/moved.kvpj
settings="$XDG_CONFIG_HOME/Velk Software/Velk's Korvane Pro/$(basename "$program").ini"

# timeout passes the signal on to the program, and ends a program that does not stop.
timeout 60 "$program" "${mode[@]}" --midi-backend loopback --loopback-in Keys \
  --loopback-out Synth "$project" >/dev/null 2>"$dir/err" &
pid=$!
if ! wait_for 'grep -qs "Project file does not exist" "$dir/err"'; then
  echo "the missing project was not reported:" >&2
  cat "$dir/err" >&2
  exit 1
fi
if ! kill -0 $pid 2>/dev/null; then
  echo "the program ended instead of running on" >&2
  exit 1
fi
kill -"$signal" $pid
expect_orderly_end "SIG$signal" "$dir/err" "$settings" "$project"
if [[ ${3:-} == --windows ]] && grep -q "running headless" "$dir/err"; then
  echo "the program ran headless instead of with its windows:" >&2
  cat "$dir/err" >&2
  exit 1
fi
if [[ -n $expect_headless_notice ]] && ! grep -q "running headless" "$dir/err"; then
  echo "the program did not say that it runs headless:" >&2
  cat "$dir/err" >&2
  exit 1
fi
