#!/usr/bin/env bash
# Installs what is missing, builds the client and the sample content, starts the local test server
# and runs the client against it. Arguments are passed to the client (see README.md); without
# arguments it opens its window when there is a display, else it runs headless for a few seconds and
# writes screenshots (the start, and the exit question that the back key brings up).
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
coproc SERVER { exec python3 "$top/testserver/kestrove_server.py" --port 0 --no-https --state "$top/build/release/players.json"; }
read -r -t 20 ports <&"${SERVER[0]}" || { echo "the local test server did not start" >&2; exit 1; }
port=$(sed -E 's/.*"http": *([0-9]+).*/\1/' <<<"$ports")
echo "local test server on 127.0.0.1:$port"

args=("$@")
if [[ ${#args[@]} -eq 0 ]]; then
  if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    args=()
  else
    shots="$top/build/release"
    args=(--headless --run-for 3000 --screenshot "1000:$shots/screenshot-start.png" --at 1500:back
          --screenshot "2500:$shots/screenshot-question.png")
    echo "headless: screenshots in $shots/screenshot-start.png and $shots/screenshot-question.png"
  fi
fi
build/release/kestrove --bundle "$top/build/release/bundle" --storage "$storage" \
  --set server.updateHost=127.0.0.1 --set server.updatePort="$port" --set server.gateHost=127.0.0.1 \
  --set server.errorLogHost=127.0.0.1 --set server.errorLogPort="$port" "${args[@]}"
