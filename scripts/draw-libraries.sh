#!/usr/bin/env bash
# Draws the graph of the game's libraries into docs/libraries.png: CMake's --graphviz output of a
# configure-only tree (no tests, programs or outside libraries), cut to the edges that no longer path
# implies (graphviz's tred), laid out by dot (Debian: graphviz).
#   scripts/draw-libraries.sh [OUT.png]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/docs/libraries.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GRAPH_NAME "libraries")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_MODULE_LIBS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS TRUE)
set(GRAPHVIZ_OBJECT_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
OPTIONS
cmake -S "$top" -B "$work" -G Ninja -DKESTROVE_TESTS=OFF -DKESTROVE_PCH=OFF --graphviz="$work/libraries.dot" >/dev/null
# Without the legend; the libraries' own names without the common prefix, the platform stand-in in a
# colour of its own; the foundations at the bottom.
awk '/^subgraph clusterLegend/ { legend = 1 } !legend { print } legend && /^}/ { legend = 0 }' "$work/libraries.dot" |
  sed -E -e 's/^(digraph[^{]*\{)/\1\n  graph [rankdir = TB, ranksep = 0.45, nodesep = 0.12];\n  node [fontname = "DejaVu Sans", fontsize = 11, style = filled, fillcolor = "#e4ecf4"];\n  edge [color = "#607080", arrowsize = 0.6];/' \
    -e 's/label = "kestrove_(rt|fl|gpu|tw|ctl|ext)", shape = [a-z]+/label = "\1", shape = box, fillcolor = "#f4dde2"/' \
    -e 's/label = "kestrove_([a-z_]+)", shape = [a-z]+/label = "\1", shape = box/' | tred >"$work/reduced.dot"
dot -Tpng -Gdpi=80 "$work/reduced.dot" -o "$out"
echo "$out"
