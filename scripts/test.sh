#!/usr/bin/env bash
# Sets up the machine, builds Korvane and runs every test with ctest.
#   --asan   AddressSanitizer + UBSan build (build-asan/)
#   --tsan   ThreadSanitizer build (build-tsan/)
# Further arguments go to ctest (for example -R Engine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build
sanitize=""
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --asan) build=build-asan; sanitize=address ;;
    --tsan) build=build-tsan; sanitize=thread ;;
    *) ctest_args+=("$arg") ;;
  esac
done

bash scripts/setup.sh
bash scripts/format.sh --check
bash scripts/check_layers.sh

# Qt is not instrumented for ThreadSanitizer, which reports races inside it: no GUI there.
cmake -S . -B "$build" -G Ninja -DKORVANE_SANITIZE="$sanitize" \
  -DKORVANE_BUILD_BENCH="$([ -z "$sanitize" ] && echo ON || echo OFF)" \
  -DKORVANE_BUILD_UI="$([ "$sanitize" = thread ] && echo OFF || echo ON)" >/dev/null
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# What PipeWire's own libraries keep (see tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mutex misuse reports come from Xlib's own display locks (see tests/tsan.supp).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:report_mutex_bugs=0:suppressions=$root/tests/tsan.supp"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}" 2>&1 | tee ctest.log
exit "${PIPESTATUS[0]}"
