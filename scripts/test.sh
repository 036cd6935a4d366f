#!/usr/bin/env bash
# Installs what is missing, checks that no include climbs a layer, makes two builds and runs the tests
# on both:
#   - the optimised build, in the configuration scripts/run.sh makes (RelWithDebInfo, -Werror), with the
#     tests, in build/release-tests: the whole unit lane and the whole client-process lane;
#   - the instrumented build (-O0, ASan + UBSan, -Werror) in build/test: the whole unit lane and the
#     road runs (ctest label "road"; the new player's road to the first prologue battle's result).
# Every linked program of both is checked for unwind entries of zero length (scripts/check-unwind.py).
# "scripts/test.sh clang" does the same with clang 14, in build/clang and build/clang-release-tests.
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
san=build/test opt=build/release-tests
if [[ "${1:-}" == clang ]]; then
  san=build/clang opt=build/clang-release-tests
  export CC=clang-14 CXX=clang++-14
fi
# The tests' waits for a state (a client step's name, a server record, a display-tree condition) give up
# after a limit; a machine of few cores under load needs longer (docs/testing.md).
if [[ -z "${KESTROVE_WAIT_SCALE:-}" ]]; then
  KESTROVE_WAIT_SCALE=1
  ((jobs <= 4)) && KESTROVE_WAIT_SCALE=3
fi
export KESTROVE_WAIT_SCALE
# The optimised build is what people run: its optimiser's warnings (maybe-uninitialized, array-bounds)
# are errors here. Its debug information is line tables (-g1) where scripts/run.sh's build has -g: GCC's
# debug level changes no generated code (the objects' code is the same byte for byte), and a library's
# objects are a third the size and compile in about three quarters of the time. The instrumented build
# compiles at -O0, which halves its compile time; line tables (-g1) are all that the sanitizers' reports
# need. The instrumented build packs the sample content with
# the optimised build's pack tool (built first) instead of building an instrumented one, and of the
# client-process programs it compiles only the road runs' sources, the only ones of them it runs.
cmake -S . -B "$opt" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_WERROR=ON -DKESTROVE_TESTS=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
# The instrumented build is compiled with clang 14, whichever compiler makes the optimised one: at -O0
# under the sanitizers it compiles the same sources in about half of GCC's time (a test program's batch
# in 30 s against GCC's 48, a library's in 5.8 s against 9.3; the whole build in about half the
# CPU-seconds), and GCC's own warnings are errors in the optimised build. A build folder made with
# another compiler is made again from nothing.
if [[ -f "$san/CMakeCache.txt" ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$' "$san/CMakeCache.txt"; then
  rm -rf "$san"
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVE_WERROR=ON \
  -DKESTROVE_SANITIZE=ON -DKESTROVE_TESTS=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" \
  "-DKESTROVE_PACK_TOOL=$top/$opt/kestrove-pack" -DKESTROVE_PROCESS_ROADS_ONLY=ON >/dev/null
t1=$(date +%s)
cmake --build "$opt" -j "$jobs"
t2=$(date +%s)
python3 scripts/check-unwind.py "$opt"
# The instrumented build is made beside the optimised build's tests, at the lowest priority: it takes
# the time the tests leave and none they need. Its log is printed when it ends.
nice -n 19 cmake --build "$san" -j "$jobs" >"$san.build.log" 2>&1 &
sanbuild=$!

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# The client-process runs (label "process") mostly wait on timers: a run takes about a tenth of a core,
# so they run in a lane of their own, many at a time (six a core, at least twelve), beside the other
# tests, which get every core. The lane is as long as its longest run (the new player's road, started
# first): it goes on while the instrumented build ends and its tests run. A lane's log is printed when
# it ends.
# lane NAME BUILD CTEST-ARGS...: one lane in the background, its log in BUILD/NAME.log.
lanes=()
lane() {
  local name=$1 build=$2
  shift 2
  ctest --test-dir "$build" --output-on-failure "$@" >"$build/$name.log" 2>&1 &
  lanes+=("$!:$build/$name.log")
}
finish() {
  for entry in "${lanes[@]}"; do
    wait "${entry%%:*}" || status=$?
    echo "--- ${entry#*:} ---"
    cat "${entry#*:}"
  done
  lanes=()
}
process_jobs=$((jobs * 6))
((process_jobs >= 12)) || process_jobs=12
((process_jobs <= 48)) || process_jobs=48
lane process-lane "$opt" -L process -j "$process_jobs"
ctest --test-dir "$opt" --output-on-failure -LE process -j "$jobs" || status=$?
t3=$(date +%s)
built=0
wait "$sanbuild" || built=$?
echo "--- $san.build.log ---"
cat "$san.build.log"
if ((built != 0)); then
  echo "the instrumented build failed" >&2
  finish
  exit "$built"
fi
t4=$(date +%s)
python3 scripts/check-unwind.py "$san" || status=$?
# At -O0 under the sanitizers the client plays several times slower: its new player's road goes to the
# first prologue battle's result (the whole road runs on the optimised build).
export KESTROVE_ROAD_UNTIL=backToHallBtn
lane road-lane "$san" -L road -j "$jobs"
# The test server's own tests (Python, "...Python.") test no build: they ran with the optimised build's.
ctest --test-dir "$san" --output-on-failure -LE process -E 'Python\.' -j "$jobs" || status=$?
t5=$(date +%s)
finish
t6=$(date +%s)
echo "set-up $((t1 - t0)) s, optimised build $((t2 - t1)) s, optimised unit lane (the instrumented build" \
  "beside it) $((t3 - t2)) s, the instrumented build's rest $((t4 - t3)) s, instrumented unit lane" \
  "$((t5 - t4)) s, the lanes' rest $((t6 - t5)) s (the client-process lane began after the optimised" \
  "build), total $((t6 - t0)) s"
exit $status
