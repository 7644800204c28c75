#!/bin/bash
# Leaving through a link to "exit, keeping the page on the screen": the
# terminal's own screen comes back with the last page on it (the top row
# and the last two rows blank), and the shell goes on below it; an ordinary
# exit leaves the terminal's screen as it was.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP
e2e_compile "$work/keep" '@title Keep\n@page Kept page\n@as home\nThis text stays.\n{Leave -> !exit-keep-screen}\n'

E2E_ENV="MIRVOINIT=$work/ MIRVO_DATA_DIR=$work/"
e2e_start mirvo "/M=$work/keep.qdb"
e2e_wait_for "This text stays."
e2e_wait_pane '#{alternate_on}' 1
e2e_send Enter
e2e_wait_exit 0
e2e_wait_pane '#{alternate_on}' 0
screen=$(e2e_screen)
grep -qF "This text stays." <<<"$screen" || e2e_fail "the page did not stay"
grep -qF "┤Kept page├" <<<"$screen" || e2e_fail "the page's frame did not stay"
# The page's rows come first, then the shell's line.
text_row=$(grep -nF "This text stays." <<<"$screen" | cut -d: -f1)
ended_row=$(grep -nF "ended status=0" <<<"$screen" | cut -d: -f1)
[ "$ended_row" -gt "$text_row" ] || e2e_fail "the shell wrote over the page"
# The menu bar, the bottom border and the button bar are blanked, and the
# shell goes on from the second-last row.
[ -z "$(sed -n 1p <<<"$screen" | tr -d ' ')" ] || e2e_fail "the menu bar stayed"
! grep -qE "└|F1:Help" <<<"$screen" || e2e_fail "the bottom border or the button bar stayed"
[ "$ended_row" -eq $((E2E_ROWS - 1)) ] || e2e_fail "the shell did not go on from the second-last row"

# An ordinary exit leaves nothing of the page.
e2e_tmux kill-session -t e2e >/dev/null 2>&1
e2e_start mirvo "/M=$work/keep.qdb"
e2e_wait_for "This text stays."
e2e_send F10
e2e_wait_exit 0
e2e_screen | grep -qF "This text stays." && e2e_fail "an ordinary exit left the page"
e2e_pass
