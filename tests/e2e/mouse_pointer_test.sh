#!/bin/bash
# The mouse pointer shows once the terminal has reported the mouse, where
# the mouse is; before that, no pointer cell stands on the screen.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

line() { e2e_tmux capture-pane -p -e -t e2e | sed -n "$1p"; }

e2e_start mirvo /Q /M=tour
e2e_wait_for "F1:Help"
menu_bar=$(line 1)
row5=$(line 5)
# The pointer's first place is the window's top row, second column.
e2e_bytes $'\e[<35;10;5M'
deadline=$((SECONDS + E2E_DEADLINE))
while [ "$(line 5)" = "$row5" ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the pointer did not show where the mouse is"
  sleep 0.05
done
[ "$(line 1)" = "$menu_bar" ] || e2e_fail "a pointer stood on the menu bar before the mouse was used"
e2e_send F10
e2e_wait_exit 0
e2e_pass
