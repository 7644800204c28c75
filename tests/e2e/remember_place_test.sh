#!/bin/bash
# Remembering where the reader was (manRememberPlace=1): the tour opened
# with /M=tour, a long page scrolled down, F10; the configuration file then
# holds the place, and a start with no database and no keyword opens the
# tour at that page and scroll position (Esc goes on to its home page). A
# start that names a database still begins at its title page, and with the
# option off a bare start does not come back to the place.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
config="$E2E_HOME/.config/mirvo"
mkdir -p "$config"

printf '[Viewer Global]\r\nmanRememberPlace=1\r\n' >"$config/MIRVO.INI"
e2e_start_tour
e2e_tour_long_page
first_row=$(e2e_screen | sed -n 3p)
e2e_send F10
e2e_wait_exit 0
grep -q "^manLastFile=/.*/tour.qdb" "$config/MIRVO.INI" &&
  grep -q "^manLastPage=[0-9]*,[1-9][0-9]*,A long page" "$config/MIRVO.INI" ||
  e2e_fail "no place in: $(cat "$config/MIRVO.INI")"

e2e_next_case
e2e_start mirvo
e2e_wait_title "┤A long page├"
[ "$(e2e_screen | sed -n 3p)" = "$first_row" ] ||
  e2e_fail "not at the scroll position: $(e2e_screen | sed -n 3p)"
e2e_send Escape
e2e_wait_title "┤Contents├"
e2e_send F10
e2e_wait_exit 0

# Named, the database starts as ever; the place it ends at is kept.
e2e_next_case
e2e_start_tour
e2e_send F10
e2e_wait_exit 0
grep -q "^manLastPage=[0-9]*,0,Contents" "$config/MIRVO.INI" ||
  e2e_fail "the place did not follow: $(cat "$config/MIRVO.INI")"

# Off, a bare start goes where it always did: the first database found,
# the bundled guide, at its home page.
e2e_next_case
sed -i 's/manRememberPlace=1/manRememberPlace=0/' "$config/MIRVO.INI"
e2e_start mirvo
e2e_wait_title "┤Using the Mirvo viewer├"
e2e_send F10
e2e_wait_exit 0
e2e_pass
