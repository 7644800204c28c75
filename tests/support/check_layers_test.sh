#!/bin/sh
# scripts/check-layers on a small tree: it passes an include that points
# down, and fails (naming the file) an include that points up.
set -eu
python=$1
check=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/ui" "$tree/src/viewer" "$tree/apps"
printf '# Code\n\n    layers: ui viewer apps\n' > "$tree/README.md"
printf '#include "ui/screen.h"\n' > "$tree/src/viewer/page.cpp"
printf 'mirvo_layer(viewer mirvo_ui)\n' > "$tree/src/viewer/CMakeLists.txt"
"$python" "$check" "$tree" || { echo "FAIL: a downward include was refused"; exit 1; }
printf '#include "viewer/page.h"\n' > "$tree/src/ui/screen.cpp"
if output=$("$python" "$check" "$tree"); then
  echo "FAIL: an upward include passed"
  exit 1
fi
case "$output" in
  *"src/ui/screen.cpp:1: ui includes viewer"*) ;;
  *) echo "FAIL: the offence is not named: $output"; exit 1 ;;
esac
rm "$tree/src/ui/screen.cpp"
printf 'mirvo_layer(ui mirvo_viewer)\n' > "$tree/src/ui/CMakeLists.txt"
if "$python" "$check" "$tree" > /dev/null; then
  echo "FAIL: an upward link line passed"
  exit 1
fi
echo "PASS"
