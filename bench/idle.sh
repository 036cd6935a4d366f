#!/usr/bin/env bash
# The windowed client at rest: starts a virtual X server (Xvfb, Debian's xvfb), the local test server
# with the seeded player "tour" and the packed Release client in a window on it, logs in by device, waits
# on the home screen until it has settled (SETTLE seconds after the home shows, 20 by default), then reads
# the client's CPU time (utime + stime of /proc/PID/stat) over SECONDS seconds (30 by default) and
# prints it as a share of one core (goal: under 1 % for an unchanged home).
#
# usage: bench/idle.sh BUILD_DIR [SECONDS] [SETTLE]   (BUILD_DIR holds kestrove, libkestrove-sdl.so and
#        bundle/, a Release build); run it on one core: taskset -c N bench/idle.sh build/rel
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: bench/idle.sh BUILD_DIR [SECONDS] [SETTLE]}
seconds=${2:-30}
settle=${3:-20}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  [[ -n "${client:-}" ]] && kill "$client" 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done

# The server stops when this script ends (its standard input closes).
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https \
  --scenario "$top/testserver/scenarios/home.json" --state "$work/players.json"; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")

mkdir -p "$work/storage"
DISPLAY=$display "$build/kestrove" --bundle "$build/bundle" --storage "$work/storage" \
  --set server.updatePort="$port" --set server.gatePort="$port" --set server.authPort="$port" \
  --set server.errorLogPort="$port" --set deviceId=tour --set clock.start=10:00 --set url.open= \
  --run-for $(((settle + seconds + 60) * 1000)) --at on:loginInByMobileButton:tap:loginInByMobileButton \
  >"$work/out" 2>&1 &
client=$!
for _ in $(seq 600); do grep -q '进入模块 CModuleMainSceneStarling\|MainSceneStarling' "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -q 'window opened' "$work/out" || { echo "the client opened no window:" >&2; tail -5 "$work/out" >&2; exit 1; }
sleep "$settle"
ticks() { awk '{print $14 + $15}' "/proc/$client/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle home in a window: %.2f s of CPU in %d s, %.2f %% of a core (goal: under 1 %%)\n", d / hz, s, 100 * d / hz / s }'
