#!/usr/bin/env bash
# Start-up time: starts the packed Release client headless RUNS times (20 by default) against the local
# test server, each on a fresh storage folder with the content update done (the server offers no newer
# file) and no stored token, and takes the time from just before the exec to the first composed frame
# and to the login screen's first frame, which the client logs ("first frame composed, ... at T ms since
# 1970" and "login screen first frame at T ms since 1970, VmRSS N kB"). Prints each run, then the
# minimum, median and maximum of both times (goals: first frame under 100 ms, login screen under
# 200 ms) and the median resident memory at the login screen (goal under 150 MB).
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

firsts=()
times=()
rss=()
for ((i = 1; i <= runs; ++i)); do
  storage="$work/storage-$i"
  mkdir -p "$storage"
  start=$(date +%s%N)
  "$build/kestrove" --headless --bundle "$build/bundle" --storage "$storage" \
    --set server.updatePort="$port" --set server.gatePort="$port" --set server.authPort="$port" \
    --set server.errorLogPort="$port" --run-for 20000 --at on:loginInByMobileButton:close >"$work/out" 2>/dev/null
  first=$(grep -m1 -o 'first frame composed, [0-9.]* ms after main, at [0-9.]* ms since 1970' "$work/out") ||
    { echo "run $i: the client logged no first frame" >&2; exit 1; }
  line=$(grep -m1 -o 'login screen first frame at [0-9.]* ms since 1970, VmRSS [0-9]* kB' "$work/out") ||
    { echo "run $i: the client logged no login screen frame" >&2; exit 1; }
  firstAt=$(sed -E 's/.*, at ([0-9.]+) ms.*/\1/' <<<"$first")
  at=$(sed -E 's/.* at ([0-9.]+) ms.*/\1/' <<<"$line")
  kb=$(sed -E 's/.*VmRSS ([0-9]+) kB/\1/' <<<"$line")
  firstMs=$(awk -v a="$firstAt" -v s="$start" 'BEGIN { printf "%.1f", a - s / 1e6 }')
  ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", a - s / 1e6 }')
  firsts+=("$firstMs")
  times+=("$ms")
  rss+=("$kb")
  printf 'run %2d: first frame %s ms, login screen %s ms, VmRSS %s kB\n' "$i" "$firstMs" "$ms" "$kb"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
smallest() { printf '%s\n' "$@" | sort -g | head -n1; }
largest() { printf '%s\n' "$@" | sort -g | tail -n1; }
printf 'over %d runs:\n' "$runs"
printf '  start-up to the first frame:      min %s ms, median %s ms, max %s ms (goal under 100 ms)\n' \
  "$(smallest "${firsts[@]}")" "$(median "${firsts[@]}")" "$(largest "${firsts[@]}")"
printf '  start-up to the login screen:     min %s ms, median %s ms, max %s ms (goal under 200 ms)\n' \
  "$(smallest "${times[@]}")" "$(median "${times[@]}")" "$(largest "${times[@]}")"
printf '  VmRSS at the login screen:        median %s kB = %.1f MB (goal under 150 MB)\n' \
  "$(median "${rss[@]}")" "$(awk -v k="$(median "${rss[@]}")" 'BEGIN { print k / 1024 }')"
