#!/bin/bash
# Addresses as the terminal's links, read from the pane's raw output: a
# Markdown link to the web (shown as its text and <address>) and an address
# written in a source go out inside OSC 8 sequences, each around exactly its
# address; a terminal that shows no hyperlinks (TERM=xterm-256color, which
# is xterm's) gets none.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP

printf '# Links out\n\nRead [the site](https://example.org/docs?a=1) first.\n' >"$work/out.md"
printf '@title Out\n@page Home\n@as home\nMail mailto:help@example.org or see http://example.net/x_(y).\n' \
  >"$work/out.mvs"
"$MIRVO_BIN/mirvoc" -q "$work/out.md" -o "$work/md.qdb" || e2e_fail "mirvoc failed on Markdown"
"$MIRVO_BIN/mirvoc" -q "$work/out.mvs" -o "$work/src.qdb" || e2e_fail "mirvoc failed on the source"

# show DATABASE TEXT: starts the viewer on DATABASE with its raw output kept
# and waits until TEXT shows, then ends it.
show() {
  rm -f "$work/raw"
  e2e_start mirvo "$work/$1"
  e2e_tmux pipe-pane -t e2e -o "cat >>'$work/raw'"
  e2e_wait_for "$2"
  # Something changes after the pipe started, so the page is written again.
  e2e_send F8
  e2e_wait_for "History"
  e2e_send Escape
  e2e_wait_for "$2"
  e2e_send F10
  e2e_wait_exit 0
}

# The addresses the OSC 8 links held, with the text written inside each.
links() {
  grep -ao $'\e\\]8;id=[^;]*;[^\e]*\e\\\\[^\e]*\(\e\\[[0-9;]*m[^\e]*\)*' "$work/raw" |
    sed -e $'s/^\e\\]8;id=[^;]*;\\([^\e]*\\)\e\\\\/\\1 /' -e $'s/\e\\[[0-9;]*m//g' | sort -u
}

show md.qdb "the site <https://example.org/docs?a=1>"
[ "$(links)" = "https://example.org/docs?a=1 https://example.org/docs?a=1" ] ||
  e2e_fail "the Markdown link: $(links)"

e2e_next_case
show src.qdb "Mail mailto:help@example.org"
[ "$(links)" = "http://example.net/x_(y) http://example.net/x_(y)
mailto:help@example.org mailto:help@example.org" ] || e2e_fail "the source's addresses: $(links)"

e2e_next_case
E2E_TERM=xterm-256color
show src.qdb "Mail mailto:help@example.org"
! grep -qa $'\e\\]8;' "$work/raw" || e2e_fail "OSC 8 sent to a terminal without hyperlinks"
e2e_pass
