#!/bin/bash
# F11 and F12 reach the viewer: a database's buttons on those keys work
# (the keyboard is read as the enhanced keyboard it is).
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP
cat >"$work/keys.mvs" <<'SOURCE'
@title Keys
@button "F11:Far" key F11 -> Far page
@button "F12:Near" key F12 -> Near page
@page Start page
@as home
Press F11 or F12.
@page Far page
Reached by F11.
@page Near page
Reached by F12.
SOURCE
"$MIRVO_BIN/mirvoc" -q "$work/keys.mvs" -o "$work/keys.qdb" 2>/dev/null ||
  e2e_fail "mirvoc could not compile the fixture"

E2E_ENV="MIRVOINIT=$work/ MIRVO_DATA_DIR=$work/"
e2e_start mirvo "/M=$work/keys.qdb"
e2e_viewer_on "Start page"
e2e_send F11
e2e_viewer_on "Far page"
e2e_send F12
e2e_viewer_on "Near page"
e2e_send F10
e2e_wait_exit 0
e2e_pass
