#!/bin/bash
# The viewer on the bundled tour: the title page, any key, the home page;
# following links with Tab, the arrows, letters and Enter; Esc back to the
# exact link and scroll position; a long page with PgDn and End; browsing
# with + and -; a resize in the middle; F10 ends with status 0.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25


# viewer_cursor_on TEXT: waits until the link TEXT carries the link cursor
# (the dialog colour, a light grey background).
viewer_cursor_on() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_tmux capture-pane -p -e -t e2e | grep -qP "\x1b\[[0-9;]*47m ?\Q$1\E"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the link cursor is not on \"$1\""
    sleep 0.05
  done
}

# viewer_keys KEY...: one key at a time, as a person types.
# An Esc with another key close behind it reads as Alt and that key, as on
# any terminal, so a key after Esc waits past the escape time.
viewer_keys() {
  local key
  for key in "$@"; do
    e2e_tmux send-keys -t e2e "$key"
    [ "$key" = Escape ] && sleep 0.1
  done
}

e2e_start mirvo /M=tour
e2e_wait_for "M I R V O   T O U R"
e2e_wait_for "Press any key to continue..."
viewer_keys Space
e2e_viewer_on Contents
viewer_cursor_on "Links and pages"

viewer_keys Tab
viewer_cursor_on "Spans and colours"
viewer_keys Enter
e2e_viewer_on "Spans and colours"
viewer_keys Escape
e2e_viewer_on Contents
viewer_cursor_on "Spans and colours"

viewer_keys Down Down
viewer_cursor_on "Pictures"
viewer_keys Left
viewer_cursor_on "A long page"
viewer_keys Right Enter
e2e_viewer_on Pictures
viewer_keys Escape
viewer_cursor_on "Pictures"

# Letters: the next link starting with that letter.
viewer_keys a
viewer_cursor_on "A long page"
viewer_keys Enter
e2e_viewer_on "A long page"
viewer_keys PgDn
e2e_wait_for "15  Home and End jump to the first"
viewer_keys End
e2e_wait_for "53  The end of the long page"
viewer_cursor_on "back to the top"
viewer_keys Enter
e2e_viewer_on Contents
viewer_keys Escape
e2e_viewer_on "A long page"
e2e_wait_for "53  The end of the long page"
viewer_cursor_on "back to the top"

# A resize keeps the page, the scroll position and the link.
e2e_tmux resize-window -t e2e -x 100 -y 30
# The border spans the 100 columns, the page keeps its end in view.
e2e_wait_match "^┌─{42}┤A long page├─{41}┬─┐$"
e2e_wait_for "53  The end of the long page"
e2e_wait_match "^└─{96}┴─┘$"
viewer_cursor_on "back to the top"

# Browsing.
viewer_keys +
e2e_viewer_on Pictures
viewer_keys -
e2e_viewer_on "A long page"

viewer_keys F10
e2e_wait_exit 0
e2e_pass
