#!/usr/bin/env bash
# Installs what is missing, builds the client and the sample content, starts the local test server
# and runs the client against it. Arguments are passed to the client (see README.md); without
# arguments it opens its window when there is a display (log in by device, create a role, see the
# wake-up scene); else it runs headless on fresh storage as the returning device "demo-returning",
# enters the game, where the home screen shows (gaming.png) and the server holds an open duel for it
# (testserver/scenarios/battles/open-duel-watch.json): the recovery question is confirmed and the battle
# plays to its end gate and result screen, which the back button leaves; screenshots go to
# build/release/shots/ and the run ends once the home screen shows again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
storage=${KESTROVE_STORAGE:-$top/build/release/storage}
mkdir -p "$storage"

# The local test server stops by itself when this script ends (its standard input closes).
# Its players (logins, roles) are kept in build/release/players.json from run to run.
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https \
  --scenario "$top/testserver/scenarios/game-init.json" --state "$top/build/release/players.json"; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")
echo "local test server on 127.0.0.1:$port"
# The resource server offers the newer table archive of the sample content.
python3 - "$port" "$top/build/release/remote" <<'PY'
import json, sys, urllib.request
body = {"folder": sys.argv[2], "flags": {"media/alljson.zip": {"update": 1}}, "version": "2"}
urllib.request.urlopen("http://127.0.0.1:%s/__resources" % sys.argv[1], json.dumps(body).encode(), timeout=20)
PY

args=("$@")
if [[ ${#args[@]} -eq 0 ]]; then
  if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    args=()
  else
    shots="$top/build/release/shots"
    storage="$top/build/release/storage-headless"
    rm -rf "$storage" && mkdir -p "$storage" "$shots"
    # The session side plays the open duel from the recovery check on.
    python3 - "$port" "$top/testserver/scenarios/battles/open-duel-watch.json" <<'PY'
import sys, urllib.request
with open(sys.argv[2], "rb") as f:
    urllib.request.urlopen("http://127.0.0.1:%s/__session/script" % sys.argv[1], f.read(), timeout=20)
PY
    # The returning player has seen the first guide step: the home screen shows before the duel resumes.
    python3 - "$port" <<'PY'
import json, sys, urllib.request
body = {"uid": "2001", "guides": {"first_in": 1}}
urllib.request.urlopen("http://127.0.0.1:%s/__guides" % sys.argv[1], json.dumps(body).encode(), timeout=20)
PY
    args=(--headless --run-for 90000 --set deviceId=demo-returning
          --screenshot "0:$shots/splash.png"
          --screenshot "on:loginInByMobileButton:$shots/login.png" --at on:loginInByMobileButton:tap:loginInByMobileButton
          --screenshot "on:MainSceneStarling:$shots/gaming.png" --screenshot "on:confirmBtn:$shots/recovery.png"
          --at on:confirmBtn:tap:confirmBtn --screenshot "on:CModuleBattleReady:$shots/gate.png"
          --screenshot "on:BattleView:$shots/battle.png" --screenshot "on:myBigLife:$shots/endgate.png"
          --screenshot "on:backToHallBtn:$shots/result.png" --at on:backToHallBtn:tap:backToHallBtn
          --screenshot "on:MainSceneStarling:$shots/back.png" --at on:MainSceneStarling:close)
    echo "headless: the returning device \"demo-returning\" resumes an open duel; screenshots in $shots/"
  fi
fi
build/release/kestrove --bundle "$top/build/release/bundle" --storage "$storage" \
  --set server.updateHost=127.0.0.1 --set server.updatePort="$port" --set server.gateHost=127.0.0.1 \
  --set server.gatePort="$port" --set server.authHost=127.0.0.1 --set server.authPort="$port" \
  --set server.errorLogHost=127.0.0.1 --set server.errorLogPort="$port" \
  --set menu.makerPageUrl="http://127.0.0.1:$port/maker" \
  --set login.qqAuthorizeUrl="http://127.0.0.1:$port/cgi-bin/oauth2/authorize" \
  --set login.weiboAuthorizeUrl="http://127.0.0.1:$port/oauth2/authorize" --set webView.follow=true \
  --set login.qqRedirectUri="http://127.0.0.1:$port/qq/back" \
  --set login.weiboRedirectUri="http://127.0.0.1:$port/weibo/back" "${args[@]}"
