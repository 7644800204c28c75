#!/bin/bash
# A bookmark on the bundled tour: Ctrl+F3 on a scrolled page (the first
# bookmark makes the configuration file, which the viewer says), leaving,
# starting again, and Alt+3 back at the same page and scroll position;
# Esc then returns to the page that was left.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

e2e_start_tour
e2e_tour_long_page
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

e2e_next_case
e2e_start_tour
e2e_send M-3
e2e_wait_title "┤A long page├"
[ "$(e2e_screen | sed -n 3p)" = "$first_row" ] || e2e_fail "not at the scroll position: $(e2e_screen | sed -n 3p)"
e2e_send Escape
sleep 0.1
e2e_wait_title "┤Contents├"
e2e_send F10
e2e_wait_exit 0
e2e_pass
