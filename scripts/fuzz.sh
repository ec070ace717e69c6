#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer + UBSan, build-fuzz/) and runs
# each target for a while: the project file reader, then one run per registered action tag.
#   scripts/fuzz.sh [seconds per target, default 120] [project|actions|TAG ...]
# New inputs collect in build-fuzz/corpus/, crashes in build-fuzz/artifacts/. Seeds come from
# tests/fuzz_corpus/ (add any crashing input there once it is mended: the tests replay it).
# The alias manager and the MIDI router keep what every load adds until the program ends (and
# some of their work grows with it), so each target runs in fork mode: short jobs in fresh
# processes. For the same reason no input frees all it allocated, and the per-input leak
# check, which would scan the heap every time, is off (the tests' AddressSanitizer build
# checks leaks at exit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=120
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
only=("$@")

bash scripts/setup.sh
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DKORVANE_SANITIZE=address \
  -DKORVANE_BUILD_FUZZERS=ON -DKORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target project_file_fuzzer action_text_fuzzer

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"
corpus=tests/fuzz_corpus
status=0

wanted() {
  [ ${#only[@]} -eq 0 ] && return 0
  local item
  for item in "${only[@]}"; do [ "$item" = "$1" ] || [ "$item" = "$2" ] && return 0; done
  return 1
}

# run NAME PROGRAM TAG SEED_FOLDER... : one libFuzzer run, its new inputs kept per target
run() {
  local name=$1 program=$2 tag=$3
  shift 3
  local work="$build/corpus/$name"
  mkdir -p "$work"
  local seeds=()
  for dir in "$@"; do [ -d "$dir" ] && seeds+=("$dir"); done
  echo "== $name (${seconds}s)"
  if ! env KORVANE_FUZZ_TAG="$tag" "$build/tests/fuzz/$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -fork=1 -detect_leaks=0 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    -dict=tests/fuzz/$program.dict "$work" "${seeds[@]}" 2>"$build/$name.log"; then
    echo "   FOUND A PROBLEM: see $build/$name.log and $build/artifacts/"
    status=1
  fi
  grep -E "^#[0-9]+: cov" "$build/$name.log" | tail -1 | sed 's/^/   /'
}

if wanted project project; then
  run project project_file_fuzzer "" "$corpus/project" tests/data/projects
fi
while IFS= read -r tag; do
  folder=${tag// /_}
  if wanted actions "$tag"; then
    run "action-$folder" action_text_fuzzer "$tag" "$corpus/actions/$folder"
  fi
done < <(KORVANE_FUZZ_LIST_TAGS=1 "$build/tests/fuzz/action_text_fuzzer" 2>/dev/null)
exit $status
