#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang-14 (ASan + UBSan) in
# build-fuzz and runs each one for a fixed time, starting from its committed
# corpus and regression inputs. Usage: run-fuzz.sh [seconds-per-target]
# (default 20). A crash, leak, sanitizer report, timeout or out-of-memory
# fails the script; the input that caused it is left in
# build-fuzz/fuzz-artifacts/<target>/ and belongs, once the fault is fixed, in
# tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [seconds-per-target]" >&2
  exit 2
fi
jobs=$(nproc)

./scripts/install-deps.sh

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WARNINGS_AS_ERRORS=ON -DVELMORA_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build-fuzz -j "$jobs" --target fuzz_targets

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The file parsers read and write a temporary file per input: keep those in
# memory where the machine offers it.
scratch_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch=$(mktemp -d "$scratch_root/velmora-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

failed=()
for source in tests/fuzz/*Fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  name=${name%Fuzzer}
  work="build-fuzz/fuzz-corpus/$name"
  artifacts="build-fuzz/fuzz-artifacts/$name/"
  mkdir -p "$work" "$artifacts" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"
  echo "=== fuzz_$name for ${seconds}s"
  # New inputs go to the first folder (the build tree's working corpus); the
  # committed corpus and regressions are only read.
  if ! "build-fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts" \
       "$work" "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; then
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that found a fault: ${failed[*]} (inputs in build-fuzz/fuzz-artifacts/)" >&2
  exit 1
fi
echo "every fuzz target ran ${seconds}s without a finding"
