#!/bin/bash
# Switching databases on small fixtures made by mirvoc: a database without a
# home page is refused with a box and the current one stays (chosen from the
# file list, or met by a lookup), and after a lookup that fails everywhere
# the frame names the database whose not-found page shows.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP

tour='@title Tour\n@shortname Long tour\n@page Tour home\n@as home\n{Nowhere -> !lookup}\n'
tour+='@page Topics\n@as index\n{Kettle -> Kettle}\n@page Kettle\nA kettle.\n'
tour+='@page Not here\n@as not-found\nTour has no such topic.\n'
e2e_compile "$work/one/tour" "$tour"
e2e_compile "$work/one/glass" '@title Glass\n@page Glass topics\n@as index\n{Tea -> Tea}\n@page Tea\nTea in glass.\n'
pond='@title Pond\n@shortname Pond\n@button "Ducks" key F2 -> @home\n@page Pond home\n@as home\nWater.\n'
pond+='@page Pond topics\n@as index\n{Frog -> Frog}\n@page Frog\nA frog.\n'
pond+='@page Pond lacks it\n@as not-found\nPond has no such topic.\n'
e2e_compile "$work/two/tour" "$tour"
e2e_compile "$work/two/pond" "$pond"
mkdir -p "$work/none"

# Chosen from the file list: refused with a box; the tour stays current.
E2E_ENV="MIRVOPATH=$work/one MIRVOINIT=$work/ MIRVO_DATA_DIR=$work/none/"
e2e_start mirvo /M=tour
e2e_wait_title "┤Tour home├"
e2e_send F9
e2e_wait_title "┤<< File List >>├"
glass_row=$(e2e_screen | grep -nF "   Glass" | cut -d: -f1)
tour_row=$(e2e_screen | grep -nF "√  Tour" | cut -d: -f1)
[ -n "$glass_row" ] && [ -n "$tour_row" ] || e2e_fail "the file list lacks a database"
[ "$glass_row" -gt "$tour_row" ] && e2e_send Down || e2e_send Up
e2e_send Enter
e2e_wait_for "'Glass' has no home page."
e2e_send Enter
e2e_wait_title "┤<< File List >>├"
e2e_wait_for "√  Tour"
e2e_send Escape
e2e_wait_title "┤Tour home├"
e2e_wait_short_name "Long tour" "Help +"

# Met by a lookup: Glass has the topic but no home page, so it is not
# opened; the tour's not-found page shows and F2 goes home in the tour.
e2e_topic_search tea
e2e_wait_title "┤Not here├"
e2e_send F2
e2e_wait_title "┤Tour home├"
e2e_send F10
e2e_wait_exit 0

# A link-text lookup that fails everywhere leaves the pond (tried last)
# current: its not-found page shows under its own menu bar.
E2E_ENV="MIRVOPATH=$work/two MIRVOINIT=$work/ MIRVO_DATA_DIR=$work/none/"
e2e_tmux kill-session -t e2e >/dev/null 2>&1
e2e_start mirvo /M=tour
e2e_wait_title "┤Tour home├"
e2e_send Enter
e2e_wait_title "┤Pond lacks it├"
e2e_wait_short_name "Pond" "Help +"
e2e_screen | tail -n 1 | grep -qF "Ducks" || e2e_fail "the button bar is not the pond's"
e2e_send F2
e2e_wait_title "┤Pond home├"
e2e_send F10
e2e_wait_exit 0
e2e_pass
