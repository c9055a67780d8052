#!/usr/bin/env bash
# Builds the benchmarks (plain RelWithDebInfo tree, the one run-tests.sh
# uses) and runs them once: one table of figures, each measured side by side
# with its raw reference in the same run. Build output goes to
# <build>/benchmark-build.log and is shown only when the build fails.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Init).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VELMORA_BENCH_BUILD_DIR:-build}
jobs=${VELMORA_BENCH_JOBS:-6}

./scripts/install-deps.sh >/dev/null
mkdir -p "$dir"
log="$dir/benchmark-build.log"
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WARNINGS_AS_ERRORS=ON \
         -DVELMORA_BUILD_TESTS=ON -DVELMORA_BUILD_BENCHMARKS=ON &&
       cmake --build "$dir" -j "$jobs" --target velmora_benchmarks; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exec "$dir/bench/velmora_benchmarks" "$@"
