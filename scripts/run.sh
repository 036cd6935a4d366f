#!/usr/bin/env bash
# Installs what is missing, builds the client and the sample content, starts the local test server
# and runs the client against it. Arguments are passed to the client (see README.md); without
# arguments it opens its window when there is a display and plays as a new player of the world kept in
# build/release/world.db (log in by device, create a role; a second run continues the same player);
# `--player NAME` first plays the server's seeded player NAME instead (its device name, on storage of
# its own). Without a display it runs the headless tour (scripts/tour.steps) on fresh storage and a
# fresh world as the seeded device "tour": login, home, then the screens reachable from home, each
# screenshotted and left again, and the menu's quit back on the login screen, where the run ends;
# screenshots go to build/release/shots/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
storage=${KESTROVE_STORAGE:-$top/build/release/storage}
player=
if [[ ${1:-} == --player ]]; then
  [[ -n ${2:-} ]] || { echo "usage: scripts/run.sh --player NAME [client arguments]" >&2; exit 2; }
  player=$2
  shift 2
  storage=${KESTROVE_STORAGE:-$top/build/release/storage-player-$player}
fi
mkdir -p "$storage"
args=("$@")
[[ -n $player ]] && args=(--set "deviceId=$player" "${args[@]}")
tour=0
[[ $# -eq 0 && -z $player && -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && tour=1
# The world: every player the server holds, new or seeded, in one SQLite database kept from run to run.
state="$top/build/release/world.db"
scenario=()
if [[ $tour -eq 1 ]]; then
  # The tour starts from the seeded players each time.
  scenario=(--scenario "$top/testserver/scenarios/home.json")
  state="$top/build/release/tour-world.db"
  rm -f "$state"
fi

# The local test server stops by itself when this script ends (its standard input closes).
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https "${scenario[@]}" \
  --state "$state"; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")
echo "local test server on 127.0.0.1:$port"
# The resource server offers the newer table archive of the sample content.
python3 - "$port" "$top/build/release/remote" <<'PY'
import json, sys, urllib.request
body = {"folder": sys.argv[2], "flags": {"media/alljson.zip": {"update": 1}}, "version": "2"}
urllib.request.urlopen("http://127.0.0.1:%s/__resources" % sys.argv[1], json.dumps(body).encode(), timeout=20)
PY

if [[ $tour -eq 1 ]]; then
  shots="$top/build/release/shots"
  storage="$top/build/release/storage-headless"
  rm -rf "$storage" "$shots" && mkdir -p "$storage" "$shots"
  # The steps name their screenshots relative to the shots folder.
  cd "$shots"
  # A step may wait a battle's length (the entrusted story battle's result).
  args=(--headless --run-for 240000 --set run.maxWaitMs=90000 --set deviceId=tour --set clock.start=10:00
        --steps "$top/scripts/tour.steps")
  echo "headless: the tour of the device \"tour\"; screenshots in $shots/"
fi
"$top/build/release/kestrove" --bundle "$top/build/release/bundle" --storage "$storage" \
  --set server.updateHost=127.0.0.1 --set server.updatePort="$port" --set server.gateHost=127.0.0.1 \
  --set server.gatePort="$port" --set server.authHost=127.0.0.1 --set server.authPort="$port" \
  --set server.errorLogHost=127.0.0.1 --set server.errorLogPort="$port" \
  --set server.webServiceBase="http://127.0.0.1:$port/" --set server.resourceBase="http://127.0.0.1:$port/res/" \
  --set menu.makerPageUrl="http://127.0.0.1:$port/maker" \
  --set login.qqAuthorizeUrl="http://127.0.0.1:$port/cgi-bin/oauth2/authorize" \
  --set login.weiboAuthorizeUrl="http://127.0.0.1:$port/oauth2/authorize" --set webView.follow=true \
  --set login.qqRedirectUri="http://127.0.0.1:$port/qq/back" \
  --set login.weiboRedirectUri="http://127.0.0.1:$port/weibo/back" "${args[@]}"
