#!/bin/bash
# The resident viewer pops up again after every way of leaving it, many
# times over: Esc from the home page, F10 from another page (the next
# pop-up shows that page), Esc after an Alt+L lookup (back through the
# index to the home page and out). /U typed in the shell ends with 0.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh:"
HOME_TITLE="┤Using the Mirvo viewer├"

# The page title on the frame's top row.
title() { e2e_screen | sed -n 2p | grep -o '┤[^├]*├'; }
wait_title() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until [ "$(title)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the viewer did not show $1 (shows $(title))"
    sleep 0.05
  done
}
# Back in the shell: the prompt at the bottom, no viewer frame.
wait_shell() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while [ -n "$(title)" ] || ! e2e_last_line "rsh:" | grep -q "rsh:"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the shell did not come back"
    sleep 0.05
  done
}

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "Use <Alt>+<H> or <Alt>+<L> to pop up."
wait_shell
e2e_tmux send-keys -t e2e 'echo Bookmarks'
e2e_wait_for "rsh:echo Bookmarks"

for round in 1 2 3; do
  # Esc from the home page, then the viewer comes again at its home page.
  e2e_tmux send-keys -t e2e M-h
  wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  wait_shell
  e2e_tmux send-keys -t e2e M-h
  wait_title "$HOME_TITLE"

  # F10 from another page: the next pop-up shows that page; Esc goes home.
  e2e_tmux send-keys -t e2e Tab Enter
  deadline=$((SECONDS + E2E_DEADLINE))
  until [ -n "$(title)" ] && [ "$(title)" != "$HOME_TITLE" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "round $round: no link followed"
    sleep 0.05
  done
  page=$(title)
  e2e_tmux send-keys -t e2e F10
  wait_shell
  e2e_tmux send-keys -t e2e M-h
  wait_title "$page"
  e2e_tmux send-keys -t e2e Escape
  wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  wait_shell

  # A lookup: Esc leads back through the index and the home page, and out.
  e2e_tmux send-keys -t e2e M-l
  wait_title "┤Bookmarks├"
  e2e_tmux send-keys -t e2e Escape
  wait_title "┤Topics├"
  e2e_tmux send-keys -t e2e Escape
  wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  wait_shell
done

e2e_tmux send-keys -t e2e C-u
e2e_tmux send-keys -t e2e "$MIRVO_BIN/mirvo /U; echo uninstall=\$?" Enter
e2e_wait_for "uninstall=0"
e2e_tmux send-keys -t e2e 'exit 3' Enter
e2e_wait_exit 3
e2e_expect_restored
e2e_pass
