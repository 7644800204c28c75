#!/bin/bash
# The viewer on the bundled guide, which has no title page: it opens at its
# home page; links are followed with the arrows and Enter, Esc comes back
# to the same link; the permanent home entry brings the home page back
# once more, and the Esc after it leaves the viewer.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

viewer_cursor_on() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_tmux capture-pane -p -e -t e2e | grep -qP "\x1b\[[0-9;]*47m ?\Q$1\E"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the link cursor is not on \"$1\""
    sleep 0.05
  done
}
# An Esc with another key close behind it reads as Alt and that key, as on
# any terminal, so a key after Esc waits past the escape time.
viewer_keys() {
  local key
  for key in "$@"; do
    e2e_tmux send-keys -t e2e "$key"
    [ "$key" = Escape ] && sleep 0.1
  done
}

e2e_start mirvo /M=help
e2e_viewer_on "Using the Mirvo viewer"
e2e_wait_for "│ Guide"
viewer_cursor_on "Getting started"
viewer_keys Right
viewer_cursor_on "Keys on a page"
viewer_keys Down
viewer_cursor_on "Using the mouse"
viewer_keys Up Enter
e2e_viewer_on "Keys on a page"
viewer_keys Escape
e2e_viewer_on "Using the Mirvo viewer"
viewer_cursor_on "Keys on a page"
viewer_keys Escape
e2e_viewer_on "Using the Mirvo viewer"
viewer_keys Escape
e2e_wait_exit 0
e2e_pass
