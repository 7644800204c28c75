#!/bin/bash
# A bookmark on the bundled tour: Ctrl+F3 on a scrolled page (the first
# bookmark makes the configuration file, which the viewer says), leaving,
# starting again, and Alt+3 back at the same page and scroll position;
# Esc then returns to the page that was left.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

e2e_wait_title() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_screen | sed -n 2p | grep -qF -- "┤$1├"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the title border does not read $1"
    sleep 0.05
  done
}


start_tour() {
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start mirvo /M=tour
  e2e_wait_for "Press any key to continue..."
  e2e_send Space
  e2e_wait_title "Contents"
}

start_tour
e2e_send a
sleep 0.1
e2e_send Enter
e2e_wait_title "A long page"
e2e_send PgDn
e2e_wait_for "15  Home and End jump to the first"
first_row=$(e2e_screen | sed -n 3p)
e2e_send C-F3
e2e_wait_for "Configuration saved in:"
e2e_send Enter
sleep 0.1
[ -f "$E2E_HOME/.config/mirvo/MIRVO.INI" ] || e2e_fail "no configuration file"
grep -q "^bkmk3=[0-9]*,[1-9][0-9]*,A long page" "$E2E_HOME/.config/mirvo/MIRVO.INI" ||
  e2e_fail "no bookmark in: $(cat "$E2E_HOME/.config/mirvo/MIRVO.INI")"
e2e_send F10
e2e_wait_exit 0

start_tour
e2e_send M-3
e2e_wait_title "A long page"
[ "$(e2e_screen | sed -n 3p)" = "$first_row" ] || e2e_fail "not at the scroll position: $(e2e_screen | sed -n 3p)"
e2e_send Escape
sleep 0.1
e2e_wait_title "Contents"
e2e_send F10
e2e_wait_exit 0
e2e_pass
