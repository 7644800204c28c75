#!/bin/bash
# Lookups on the bundled manuals: a keyword on the command line found in
# the database started on (the tour), found only in another one (the
# guide), and found nowhere (the tour's not-found page); Esc from a found
# topic comes back to the index with its link selected; Goto / Topic Search
# finding a topic here and one in the other database.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

# lookup_starts KEYWORD TITLE SHORT-NAME: mirvo /M=tour KEYWORD opens at
# the page TITLE of the database SHORT-NAME, without the title page.
lookup_starts() {
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start mirvo /M=tour "$1"
  e2e_wait_title "┤$2├"
  e2e_wait_short_name "$3"
  e2e_screen | grep -qF "Press any key to continue..." && e2e_fail "$1: the title page showed"
}


# In the tour's own index ("Links in columns"), a quoted phrase, case ignored.
lookup_starts "\"links in\"" "Links in columns" "Tour"
# Esc returns to the index, with the found link under the link cursor.
e2e_send Escape
e2e_wait_title "┤Topics├"
e2e_tmux capture-pane -p -e -t e2e | grep -qP "\x1b\[[0-9;]*47m ?Links in columns" ||
  e2e_fail "the link cursor is not on the found topic"
e2e_send Escape
sleep 0.1
e2e_wait_title "┤Contents├"
e2e_send F10
e2e_wait_exit 0

# Only the guide's index has "Scroll bar".
lookup_starts scroll "Scroll bar" "Guide"
e2e_send F10
e2e_wait_exit 0

# Nowhere: the tour's not-found page.
lookup_starts xyzzy "Not found" "Tour"
e2e_wait_for "Nothing found"
e2e_send F10
e2e_wait_exit 0

# Goto / Topic Search in the guide: a topic of its own, then one that only
# the tour has, from which Esc comes back to the guide's home page.
e2e_tmux kill-session -t e2e >/dev/null 2>&1
e2e_start mirvo /M=help
e2e_wait_title "┤Using the Mirvo viewer├"
e2e_topic_search pict
e2e_wait_title "┤Picture pages├"
e2e_wait_short_name "Guide"
e2e_topic_search "links in c"
e2e_wait_title "┤Links in columns├"
e2e_wait_short_name "Tour"
e2e_send Escape
sleep 0.1
e2e_wait_title "┤Using the Mirvo viewer├"
e2e_wait_short_name "Guide"
e2e_send F10
e2e_wait_exit 0
e2e_pass
