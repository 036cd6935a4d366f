#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time and tells what each found:
#
#   fuzz/run_all.sh [-b BUILD] [-s SEEDS] [-t SECONDS] [-c CORES] [-o OUT] [TARGET...]
#
# BUILD: the fuzz build (default: the checkout's build/fuzz; configured as fuzz/CMakeLists.txt's head says,
# with -DCMAKE_BUILD_TYPE=RelWithDebInfo, when it has not been; its fuzz programs and its packed bundle are
# brought up to date first). SEEDS: fuzz/make_seeds.py's folder (written when missing; default
# build/fuzz-seeds). SECONDS: each target's run (default 300). CORES: a taskset list such as "0,1,14" or
# "2-5" (default: every core this process may use). OUT: a folder a target for its corpus, log and
# findings (default build/fuzz-runs/<UTC time>). TARGETs (fuzz_json, ...): only those; without, every
# fuzz_* program the build makes (the targets with sources of their own, one per row of
# fuzz/ReplyScreens.h).
# One target runs on each core at a time, pinned to it, on a copy of its seeds of its own (OUT/NAME/corpus),
# with the command line fuzz/CMakeLists.txt and docs/testing.md give it (plan below: dictionary, seeds,
# environment, limits); leak detection stays on, and an undefined-behaviour report ends a run as a crash.
# Then a line a target: its name, the seconds it ran, the runs, inputs a second, coverage (cov) and
# features (ft) of libFuzzer's last stat line, and its finding (none, or crash / leak / timeout / oom and
# the input libFuzzer wrote); the same table goes to OUT/summary.txt. Exits 1 when a target found
# something, 2 on a wrong call or a failed build.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
fail() {
  echo "run_all.sh: $*" >&2
  exit 2
}
usage() {
  sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//' >&2
  echo "see the head of $0" >&2
  exit 2
}

build=$top/build/fuzz seeds=$top/build/fuzz-seeds seconds=300 cores="" out=""
while getopts "b:s:t:c:o:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    s) seeds=$OPTARG ;;
    t) seconds=$OPTARG ;;
    c) cores=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
if [[ ! $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "run_all.sh: -t takes whole seconds" >&2
  usage
fi
seconds=$((10#$seconds))
[[ -n $cores ]] || cores=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
core_list=()
for part in ${cores//,/ }; do
  if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]] && ((BASH_REMATCH[1] <= BASH_REMATCH[2])); then
    for ((c = BASH_REMATCH[1]; c <= BASH_REMATCH[2]; c++)); do core_list+=("$c"); done
  elif [[ $part =~ ^[0-9]+$ ]]; then
    core_list+=("$part")
  else
    echo "run_all.sh: -c takes a core list such as 0,1,14 or 2-5, not \"$cores\"" >&2
    usage
  fi
done
((${#core_list[@]} > 0)) || usage
cores=$(IFS=,; echo "${core_list[*]}")
[[ -n $out ]] || out=$top/build/fuzz-runs/$(date -u +%Y%m%d-%H%M%S)
build=$(realpath -m "$build") seeds=$(realpath -m "$seeds") out=$(realpath -m "$out")

# The build: configured when it has not been, then its fuzz programs and the bundle made.
if [[ ! -f $build/CMakeCache.txt ]]; then
  CC=clang CXX=clang++ taskset -c "$cores" cmake -S "$top" -B "$build" -G Ninja -DKESTROVE_FUZZ=ON \
    -DKESTROVE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
fi
mapfile -t made < <(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[a-z0-9_]*\): phony$/\1/p' |
  sort -u)
((${#made[@]} > 0)) || fail "$build makes no fuzz target (configured without KESTROVE_FUZZ?)"
taskset -c "$cores" cmake --build "$build" -j "${#core_list[@]}" --target "${made[@]}" bundle || exit 2
all=()
for name in "${made[@]}"; do
  if [[ -x $build/fuzz/$name && -f $build/fuzz/$name ]]; then all+=("$name"); fi
done
bundle=$build/bundle
[[ -d $bundle/asset ]] || fail "no packed bundle in $bundle"
targets=()
if (($# > 0)); then
  for name in "$@"; do
    [[ " ${all[*]} " == *" $name "* ]] || fail "$build makes no target $name"
    targets+=("$name")
  done
else
  targets=("${all[@]}")
fi

# The seeds: fuzz/make_seeds.py's folder, written whole or not at all.
if [[ ! -d $seeds ]]; then
  rm -rf "$seeds.part"
  python3 "$top/fuzz/make_seeds.py" "$seeds.part" >/dev/null || fail "make_seeds.py failed"
  mv "$seeds.part" "$seeds"
fi

# A target's command line: flags (libFuzzer's), asan (ASAN_OPTIONS beyond leak detection) and sources
# (its seeds, read by the preparation below).
plan() {
  local name=$1 short=${1#fuzz_}
  short=${short#reply_}
  flags=(-rss_limit_mb=2048 -timeout=20) asan="" sources=()
  if [[ -d $seeds/$short ]]; then sources+=("dir:$seeds/$short"); fi
  if [[ -d $top/fuzz/regressions/${1#fuzz_} ]]; then sources+=("dir:$top/fuzz/regressions/${1#fuzz_}"); fi
  case $name in
    fuzz_session) flags=(-rss_limit_mb=512 -timeout=5) sources+=("hex:$top/tests/fixtures/session") ;;
    fuzz_symbol_library_file)
      flags=(-rss_limit_mb=512 -timeout=5) asan=quarantine_size_mb=16
      sources+=("dir:$top/tests/fl/symbol-library-cases") ;;
    fuzz_symbol_library)
      flags=(-rss_limit_mb=512 -timeout=5) asan=quarantine_size_mb=16
      sources+=("inflate:$top/tests/fl/symbol-library-cases") ;;
    fuzz_art_library | fuzz_art_factory)
      if [[ $name == fuzz_art_factory ]]; then flags=(-rss_limit_mb=1024 -timeout=10); fi
      sources+=("file:$bundle/asset/media/starlingswf/png/art_sample/art_sample.bytes") ;;
    fuzz_particle_xml | fuzz_pex_emitter)
      if [[ $name == fuzz_particle_xml ]]; then flags+=("-dict=$top/fuzz/dicts/xml.dict"); fi
      sources+=("find:$top/content/bundle/asset/media/particle:*.pex") ;;
    fuzz_texture_atlas)
      flags+=("-dict=$top/fuzz/dicts/xml.dict")
      sources+=("find:$top/tests/fixtures/atlas:*.xml" "find:$bundle/asset:*.xml") ;;
    fuzz_png) flags+=("-dict=$top/fuzz/dicts/picture.dict") ;;
    fuzz_picture)
      flags+=("-dict=$top/fuzz/dicts/picture.dict")
      sources+=("find:$bundle/asset/media:*.png" "find:$bundle/asset/media:*.jpg"
        "find:$bundle/asset/media:*.atf") ;;
    fuzz_atf)
      flags+=("-dict=$top/fuzz/dicts/picture.dict")
      sources+=("file:$bundle/asset/media/atfiOs/common_bg.atf") ;;
    fuzz_zip)
      flags+=("-dict=$top/fuzz/dicts/zip.dict")
      sources+=("file:$bundle/asset/media/alljson.zip" "file:$bundle/asset/media/allsound.zip") ;;
    fuzz_mp3) flags+=("-dict=$top/fuzz/dicts/mp3.dict") sources+=("find:$bundle:*.mp3") ;;
    fuzz_manifest) sources+=("file:$bundle/asset/md5.json") ;;
    fuzz_player_records) sources+=("replies:alldecks,allcards" "dir:$seeds/card_library") ;;
    fuzz_battle_records) sources+=("battle-records:$top/testserver/scenarios/battles") ;;
    fuzz_battle_channel) sources+=("battle-commands:$top/testserver/scenarios/battles") ;;
    fuzz_mail_awards) flags+=(-max_len=4000000) sources+=(mails) ;;
    fuzz_http_replies) flags=(-entropic=0 -max_len=1048576 -rss_limit_mb=3072 -timeout=30) ;;
    fuzz_table_rows)
      flags=(-entropic=0 -max_len=1048576 -rss_limit_mb=3072 -timeout=60)
      sources+=("tables:$top/content/json") ;;
    fuzz_reply_arena_draw | fuzz_reply_arena_draw_elite | fuzz_reply_arena_deck | fuzz_reply_arena_reward)
      sources+=("dir:$seeds/arena_draft" "dir:$seeds/arena_draw" "glob:$top/testserver/scenarios/*.json") ;;
    fuzz_reply_*) sources+=("glob:$top/testserver/scenarios/*.json") ;;
  esac
}

# Writes the seeds of the sources into the corpus folder, a file each, named by its content's SHA-1.
prepare() {
  python3 - "$top" "$@" <<'PY'
import fnmatch, glob, hashlib, json, os, sys, zlib

top, corpus, sources = sys.argv[1], sys.argv[2], sys.argv[3:]


def put(data):
    data = data if isinstance(data, bytes) else data.encode()
    with open(os.path.join(corpus, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def files(folder, pattern="*"):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if fnmatch.fnmatch(name, pattern):
                yield os.path.join(root, name)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def steps(folder):
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        yield path, json.loads(read(path)).get("steps", [])


def pushes(step):
    push = step.get("push")
    return [] if push is None else push if isinstance(push, list) else [push]


def replies(value, keys):
    """Every "reply" inside value that holds one of keys."""
    if isinstance(value, dict):
        reply = value.get("reply")
        if isinstance(reply, dict) and keys & set(reply):
            yield reply
        for v in value.values():
            yield from replies(v, keys)
    elif isinstance(value, list):
        for v in value:
            yield from replies(v, keys)


for source in sources:
    kind, _, arg = source.partition(":")
    if kind == "dir":
        for path in files(arg):
            put(read(path))
    elif kind == "file":
        if os.path.isfile(arg):
            put(read(arg))
    elif kind == "glob":
        for path in sorted(glob.glob(arg)):
            if os.path.isfile(path):
                put(read(path))
    elif kind == "find":
        folder, _, pattern = arg.rpartition(":")
        for path in files(folder, pattern):
            put(read(path))
    elif kind == "hex":  # the session fixtures' byte strings
        def hexes(v):
            if isinstance(v, dict):
                if isinstance(v.get("hex"), str):
                    yield v["hex"]
                for x in v.values():
                    yield from hexes(x)
            elif isinstance(v, list):
                for x in v:
                    yield from hexes(x)
        for path in files(arg, "*.json"):
            for h in hexes(json.loads(read(path))):
                put(bytes.fromhex(h))
    elif kind == "inflate":  # the JSON inside zlib streams that hold at most 1 MiB
        for path in files(arg):
            stream = zlib.decompressobj()
            try:
                data = stream.decompress(read(path), 1 << 20)
            except zlib.error:
                continue
            if stream.eof:
                put(data)
    elif kind == "tables":  # one {"NAME": rows} a table
        for path in files(arg, "*.json"):
            name = os.path.basename(path)[:-5]
            put(json.dumps({name: json.loads(read(path))}, ensure_ascii=False))
    elif kind == "battle-commands":  # a battle's commands in turn, one input a battle
        for path, all_steps in steps(arg):
            bodies = [p.get("body") for s in all_steps for p in pushes(s)
                      if p.get("route", "battle.onBattleCommand") == "battle.onBattleCommand"]
            if bodies:
                put(json.dumps(bodies, ensure_ascii=False))
    elif kind == "battle-records":  # every command and reply of the battles alone
        for path, all_steps in steps(arg):
            for s in all_steps:
                if "reply" in s:
                    put(json.dumps(s["reply"], ensure_ascii=False))
                for p in pushes(s):
                    put(json.dumps(p.get("body"), ensure_ascii=False))
    elif kind == "replies":  # the scenarios' replies that hold one of the keys
        for path in files(os.path.join(top, "testserver", "scenarios"), "*.json"):
            for reply in replies(json.loads(read(path)), set(arg.split(","))):
                put(json.dumps(reply, ensure_ascii=False))
    elif kind == "mails":  # the test server's seeded mails: the list, each mail alone, each award text
        sys.path.insert(0, os.path.join(top, "testserver"))
        from mail_service import seed_mails
        mails = seed_mails()
        put(json.dumps(mails, ensure_ascii=False))
        for mail in mails:
            put(json.dumps([mail], ensure_ascii=False))
            put(mail["content"])
    else:
        sys.exit("run_all.sh: no seed source " + source)
PY
}

# Runs one target on one core; its exit status and seconds go to OUT/NAME/status.
run_target() {
  local name=$1 core=$2 dir=$out/$1 rc=0 start
  plan "$name"
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  if ! prepare "$dir/corpus" "${sources[@]}" 2>"$dir/log"; then
    echo "seeds 0" >"$dir/status"
    return 0
  fi
  start=$(date +%s)
  # A whole run that outlasts its time by far (a hang outside an input) is stopped.
  (cd "$dir" && exec env KESTROVE_SOURCE_DIR="$top" KESTROVE_BUNDLE_DIR="$bundle" \
    ASAN_OPTIONS="detect_leaks=1${asan:+:$asan}" UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    timeout -k 30 $((seconds * 2 + 300)) taskset -c "$core" "$build/fuzz/$name" "${flags[@]}" \
    -max_total_time="$seconds" -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$dir/" corpus \
    >/dev/null 2>"$dir/log") &
  echo $! >"$dir/pid"
  wait $! || rc=$?
  rm -f "$dir/pid"
  echo "$rc $(($(date +%s) - start))" >"$dir/status"
}

# Each core's worker takes the next target off the queue until none is left.
next_target() {
  local i
  {
    flock 9
    i=$(<"$out/.queue")
    echo $((i + 1)) >"$out/.queue"
  } 9>>"$out/.queue.lock"
  ((i < ${#targets[@]})) && echo "${targets[i]}"
}
worker() {
  local name
  while name=$(next_target); do run_target "$name" "$1"; done
}

mkdir -p "$out"
echo 0 >"$out/.queue"
echo "run_all.sh: ${#targets[@]} targets, ${seconds} s each, on cores $cores; output in $out" >&2
pids=()
# Stopped: the workers, and the runs (timeout passes the signal on to its fuzzer).
# shellcheck disable=SC2317  # called by the trap
stop() {
  kill "${pids[@]}" 2>/dev/null || true
  local f
  for f in "$out"/*/pid; do [[ -f $f ]] && kill "$(<"$f")" 2>/dev/null; done
  exit 2
}
trap stop INT TERM
for core in "${core_list[@]:0:${#targets[@]}}"; do
  worker "$core" &
  pids+=($!)
done
wait "${pids[@]}" || true
trap - INT TERM
rm -f "$out/.queue" "$out/.queue.lock"

# The table: libFuzzer's last stat line ("#RUNS ... cov: N ft: N ... exec/s: N") and the input it wrote.
found=0
printf '%-34s %7s %10s %9s %8s %8s  %s\n' target seconds runs inputs/s cov ft finding >"$out/summary.txt"
for name in "${targets[@]}"; do
  dir=$out/$name
  read -r rc secs <"$dir/status" || rc=2 secs=-
  stat=$(grep -a -E '^#[0-9]+[[:space:]].*cov: ' "$dir/log" | tail -n 1 || true)
  runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$stat")
  speed=$(sed -n 's/.*exec\/s: \([0-9]*\).*/\1/p' <<<"$stat")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$stat")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$stat")
  unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$dir/log" | grep -v '/slow-unit-' | tail -n 1 ||
    true)
  if [[ $rc == seeds ]]; then
    finding="not run: its seeds were not written (see $dir/log)"
  elif [[ -n $unit ]]; then
    kind=$(basename "$unit")
    finding="${kind%%-*} $unit"
  elif ((rc == 124 || rc == 137)); then
    finding="timeout (the whole run, stopped; see $dir/log)"
  elif ((rc != 0)); then
    finding="crash (exit $rc, no input written; see $dir/log)"
  elif grep -q -a 'disabled leak detection' "$dir/log"; then
    finding="none (libFuzzer turned its leak check off)"
  else
    finding=none
  fi
  if [[ $finding != none* ]]; then found=1; fi
  printf '%-34s %7s %10s %9s %8s %8s  %s\n' "$name" "$secs" "${runs:--}" "${speed:--}" "${cov:--}" \
    "${ft:--}" "$finding" >>"$out/summary.txt"
done
cat "$out/summary.txt"
exit $found
