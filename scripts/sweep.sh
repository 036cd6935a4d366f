#!/usr/bin/env bash
# The failure sweep: the client run headless against the local test server once per (screen, fault),
# each of the five faults injected on every request of the screen (tests/sweep/sweep_table.py lists the
# screens and their routes, tests/sweep/faults.py the faults), several runs at a time. Writes the table
# screen x fault -> pass or the checks that failed to build/sweep/table.md (each run's log, steps and
# screenshots in build/sweep/SCREEN-FAULT/). Exit code 0 when every run passes.
#   scripts/sweep.sh [--jobs N] [--faults errcode,noreply,empty,types,drop] [SCREEN...]
# KESTROVE_BUILD names a built tree to use (default build/release, built here like scripts/run.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${KESTROVE_BUILD:-}
if [[ -z $build ]]; then
  build="$top/build/release"
  scripts/setup.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kestrove bundle
fi
# A sanitized build's leak report at exit is no finding of the sweep.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
exec python3 "$top/tests/sweep/sweep.py" --build "$build" "$@"
