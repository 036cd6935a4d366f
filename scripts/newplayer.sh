#!/usr/bin/env bash
# Plays the road of a brand-new player headless: builds like scripts/run.sh, starts the local test server
# on a fresh world (build/newplayer/world.db) and runs the client as a new device with the guide-following
# player (--follow): it logs in, names its role, and follows every guide and the road's steps until the
# player reaches level 10 (or FOLLOW_UNTIL: a module, state or shown object's name, or "level:N"), within
# 30 minutes (a --run-for of the caller's replaces it). The client's loop runs 8 times faster than the
# wall clock (run.clockRate; a --set of the caller's replaces it): the same frames and steps, the road to
# level 10 in about 7 minutes, most of it the battles' own scenes; the follower's stall limit stays 20 s
# of the wall clock at any rate. Screenshots of each module entered go to build/newplayer/shots/, each with
# the record of its frame, the run's log to build/newplayer/out. Every screenshot then goes through the
# tests' screen check (kestrove-screencheck): its reports are printed, and any report fails the script.
# Prints last: "N screenshots checked, R reports", the home features entered and "level L reached, G of T guides completed, S stalls".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF >/dev/null
cmake --build build/release -j "${KESTROVE_JOBS:-$(nproc)}"
cmake --build build/release -j "${KESTROVE_JOBS:-$(nproc)}" --target kestrove-screencheck
home="$top/build/newplayer"
rm -rf "$home" && mkdir -p "$home/storage" "$home/shots"
state="$home/world.db"

# The local test server stops by itself when this script ends (its standard input closes).
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https --state "$state"; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")
echo "local test server on 127.0.0.1:$port; the road's log in $home/out"
python3 - "$port" "$top/build/release/remote" <<'PY'
import json, sys, urllib.request
body = {"folder": sys.argv[2], "flags": {"media/alljson.zip": {"update": 1}}, "version": "2"}
urllib.request.urlopen("http://127.0.0.1:%s/__resources" % sys.argv[1], json.dumps(body).encode(), timeout=20)
PY

code=0
"$top/build/release/kestrove" --headless --bundle "$top/build/release/bundle" --storage "$home/storage" \
  --set server.updateHost=127.0.0.1 --set server.updatePort="$port" --set server.gateHost=127.0.0.1 \
  --set server.gatePort="$port" --set server.authHost=127.0.0.1 --set server.authPort="$port" \
  --set server.errorLogHost=127.0.0.1 --set server.errorLogPort="$port" \
  --set server.webServiceBase="http://127.0.0.1:$port/" --set server.resourceBase="http://127.0.0.1:$port/res/" \
  --set deviceId="newplayer-$$" --set clock.start=10:00 --set follow.shots="$home/shots" \
  --set run.screenDump=true \
  --set follow.until="${FOLLOW_UNTIL:-level:10}" --set run.clockRate=8 --run-for 1800000 --follow "$@" >"$home/out" 2>"$home/err" || code=$?
grep -a "follow: stall: " "$home/out" || true
checked=0
"$top/build/release/kestrove-screencheck" "$home/shots" || checked=$?
grep -a -o "follow: home features entered: .*" "$home/out" | tail -1 | sed 's/^follow: //' || true
summary=$(grep -a -o "follow: level .*" "$home/out" | tail -1 | sed 's/^follow: //')
echo "${summary:-level 0 reached, 0 of ? guides completed, 1 stalls (the client ended with $code and no summary)}"
[[ $code -eq 0 && $checked -eq 0 ]]
