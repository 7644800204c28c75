#!/bin/bash
# Picture pages of the bundled tour on the terminal: the black-and-white
# picture drawn in block symbols with its title bar and key line, + on to
# the colour picture without leaving graphics, + again to a text page, and
# Esc back through both pictures to the page that led to them.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=30


viewer_cursor_on() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_tmux capture-pane -p -e -t e2e | grep -qP "\x1b\[[0-9;]*47m ?\Q$1\E"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the link cursor is not on \"$1\""
    sleep 0.05
  done
}

# picture_on NAME: waits for the picture page NAME: its name on a bar of
# full blocks on the top row.
picture_on() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_screen | head -n 1 | grep -qE "^█+$1█+$"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the picture page \"$1\" did not show"
    sleep 0.05
  done
}

# The picture itself: rows of the pane below the text hold half blocks.
picture_drawn() {
  e2e_screen | sed -n '3,28p' | grep -q '[▀▄▌▐]' || e2e_fail "no picture in block symbols"
}

viewer_keys() {
  local key
  for key in "$@"; do
    e2e_tmux send-keys -t e2e "$key"
    [ "$key" = Escape ] && sleep 0.1
  done
}

e2e_start mirvo /M=tour
e2e_wait_for "Press any key to continue..."
viewer_keys Space
e2e_viewer_on Contents
viewer_cursor_on "Links and pages"
viewer_keys p
viewer_cursor_on "Pictures"
viewer_keys Enter
e2e_viewer_on Pictures
viewer_cursor_on "The black-and-white picture"

viewer_keys Enter
picture_on "The black-and-white picture"
e2e_wait_for "A picture of two colours is stored in one plane."
e2e_wait_for "█ Press any key to continue... █"
picture_drawn

viewer_keys +
picture_on "The colour picture"
e2e_wait_for "The sixteen EGA colours"
picture_drawn

# The next page in browse order is a text page: the text mode is back.
viewer_keys +
e2e_viewer_on Commands

# Back: the colour picture, the black-and-white one, the Pictures page.
viewer_keys Escape
picture_on "The colour picture"
viewer_keys Escape
picture_on "The black-and-white picture"
viewer_keys Escape
e2e_viewer_on Pictures
viewer_cursor_on "The black-and-white picture"

viewer_keys F10
e2e_wait_exit 0
e2e_pass
