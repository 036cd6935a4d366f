#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it on the bundled sample content.
# Arguments are passed to the client (see README.md); without a display it runs headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVE_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
storage=${KESTROVE_STORAGE:-$top/build/release/storage}
mkdir -p "$storage"
args=("$@")
[[ ${#args[@]} -eq 0 ]] && args=(--headless --run-for 3000)
exec build/release/kestrove --bundle "$top/build/release/bundle" --storage "$storage" "${args[@]}"
