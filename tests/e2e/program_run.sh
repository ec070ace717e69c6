# Sourced by the scripts that run the program on its own and stop it: a configuration folder
# of its own, polling, and the checks of an orderly end. The script keeps the program's process
# id in `pid`.

# Settings go below $1, and so do the sample presets a windowed start installs (its documents
# folder).
use_own_home() {
  export XDG_CONFIG_HOME=$1/config
  mkdir -p "$XDG_CONFIG_HOME"
  echo "XDG_DOCUMENTS_DIR=\"$1/documents\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
}

# Polls the condition for at most 30 s.
wait_for() {
  for ((i = 0; i < 300; i++)); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the program to end after $1 (what asked it to stop); it must end with status 0 and
# with the settings file $3 naming the project $4. $2 is the program's error output.
expect_orderly_end() {
  local status
  wait "$pid"
  status=$?
  pid=
  if [[ $status -ne 0 ]]; then
    echo "exit status $status after $1, not 0:" >&2
    cat "$2" >&2
    exit 1
  fi
  if ! grep -qxF "CurrentProject=$4"$'\r' "$3"; then
    echo "the settings were not saved with the project:" >&2
    cat "$3" >&2
    exit 1
  fi
}
