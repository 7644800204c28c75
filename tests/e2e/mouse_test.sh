#!/bin/bash
# A click at a known cell reaches the mouse driver: pressed, then released,
# at column 20, row 7 (counted from 0).
. "$(dirname "$0")/e2e_common.sh" || exit 1

e2e_start mirvo-keys
e2e_wait_for "Press Esc twice to leave"
[ "$(e2e_pane '#{mouse_sgr_flag}')" = 1 ] || e2e_fail "SGR mouse reports are not on"
e2e_bytes $'\e[<0;21;8M'
e2e_wait_last "mouse=" "20,7,1"
e2e_bytes $'\e[<0;21;8m'
e2e_wait_last "mouse=" "20,7,0"
e2e_bytes $'\e[<2;50;30M'
e2e_wait_last "mouse=" "49,29,2"
e2e_pass
