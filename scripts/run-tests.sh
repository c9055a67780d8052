#!/usr/bin/env bash
# Builds the library and runs the whole test suite three times: a plain build,
# one under AddressSanitizer + UndefinedBehaviorSanitizer, and one under
# ThreadSanitizer (the suite has threaded code: enumeration, serial rigs,
# concurrent first use), then runs every fuzz target for a short time
# (scripts/run-fuzz.sh, clang-14). Warnings are errors. The benchmarks (bench/)
# are built with each tree but not run. Modes: all (default), plain, asan, tsan,
# fuzz [seconds-per-target], bench (scripts/run-benchmarks.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

run_suite() {
  local dir=$1 sanitize=$2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WARNINGS_AS_ERRORS=ON \
        -DVELMORA_SANITIZE="$sanitize"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

./scripts/install-deps.sh

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

only=${1:-all}
case "$only" in
  all) run_suite build "" ; run_suite build-asan address ; run_suite build-tsan thread ; ./scripts/run-fuzz.sh ;;
  plain) run_suite build "" ;;
  asan) run_suite build-asan address ;;
  tsan) run_suite build-tsan thread ;;
  bench) ./scripts/run-benchmarks.sh ;;
  fuzz) ./scripts/run-fuzz.sh "${2:-20}" ;;
  *) echo "usage: $0 [all|plain|asan|tsan|fuzz [seconds-per-target]|bench]" >&2; exit 2 ;;
esac
