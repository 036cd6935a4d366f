#!/usr/bin/env bash
# Installs what is missing, checks that no include climbs a layer, builds the instrumented test build
# (-Werror, ASan + UBSan) and runs every test. "scripts/test.sh clang" does the same with clang 14,
# in build/clang.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
t0=$(date +%s)
scripts/setup.sh
# Includes that climb a layer, link lines that differ from the includes and folders nested outside their
# family fail here, before the build spends time on them.
python3 scripts/check-layers.py
python3 scripts/check-links.py
python3 scripts/check-folders.py
jobs=$(nproc)
build=build/test werror=ON
if [[ "${1:-}" == clang ]]; then
  build=build/clang
  export CC=clang-14 CXX=clang++-14
fi
# Line tables (-g1) are all that the sanitizers' reports need; full debug information costs a fifth of
# the build's time. -O1: the optimiser's warnings (maybe-uninitialized, array-bounds) are errors in the
# libraries and the program too, as they are in an optimised build (the tests' own sources stay at -O0,
# tests/CMakeLists.txt), and the instrumented code runs faster.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVE_WERROR=$werror -DKESTROVE_SANITIZE=ON \
  -DKESTROVE_TESTS=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" >/dev/null
t1=$(date +%s)
cmake --build "$build" -j "$jobs"
t2=$(date +%s)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Two lanes: the client-process runs (label "process") mostly wait on timers, so several of them run at
# once beside the other tests, which get every core; the process lane's log is printed when both end.
process_log="$build/process-lane.log"
ctest --test-dir "$build" --output-on-failure -L process -j $((jobs * 3)) >"$process_log" 2>&1 &
process_lane=$!
status=0
ctest --test-dir "$build" --output-on-failure -LE process -j "$jobs" || status=$?
wait "$process_lane" || status=$?
echo "--- client-process lane ---"
cat "$process_log"
t3=$(date +%s)
echo "set-up $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s, total $((t3 - t0)) s"
exit $status
