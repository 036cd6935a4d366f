#!/usr/bin/env bash
# Start-up to the login screen: starts the packed Release client headless RUNS times (20 by default)
# against the local test server, each on a fresh storage folder with the content update done (the
# server offers no newer file) and no stored token, and takes the time from just before the exec to the
# login screen's first frame, which the client logs ("login screen first frame at T ms since 1970,
# VmRSS N kB"). Prints each run, then the median time and the median resident memory at that frame
# (goals: under 300 ms, under 150 MB).
#
# usage: bench/startup.sh BUILD_DIR [RUNS]    (BUILD_DIR holds kestrove and bundle/, a Release build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}
runs=${2:-20}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The server stops when this script ends (its standard input closes).
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")

times=()
rss=()
for ((i = 1; i <= runs; ++i)); do
  storage="$work/storage-$i"
  mkdir -p "$storage"
  start=$(date +%s%N)
  "$build/kestrove" --headless --bundle "$build/bundle" --storage "$storage" \
    --set server.updatePort="$port" --set server.gatePort="$port" --set server.authPort="$port" \
    --set server.errorLogPort="$port" --run-for 20000 --at on:loginInByMobileButton:close >"$work/out" 2>/dev/null
  line=$(grep -m1 -o 'login screen first frame at [0-9.]* ms since 1970, VmRSS [0-9]* kB' "$work/out") ||
    { echo "run $i: the client logged no login screen frame" >&2; exit 1; }
  at=$(sed -E 's/.* at ([0-9.]+) ms.*/\1/' <<<"$line")
  kb=$(sed -E 's/.*VmRSS ([0-9]+) kB/\1/' <<<"$line")
  ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", a - s / 1e6 }')
  times+=("$ms")
  rss+=("$kb")
  printf 'run %2d: %s ms, VmRSS %s kB\n' "$i" "$ms" "$kb"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf 'start-up to the login screen over %d runs: median %s ms (goal under 300 ms), median VmRSS %s kB = %.1f MB (goal under 150 MB)\n' \
  "$runs" "$(median "${times[@]}")" "$(median "${rss[@]}")" "$(awk -v k="$(median "${rss[@]}")" 'BEGIN { print k / 1024 }')"
