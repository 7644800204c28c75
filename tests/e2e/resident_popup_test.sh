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

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "Use <Alt>+<H> or <Alt>+<L> to pop up."
e2e_wait_shell rsh:
e2e_tmux send-keys -t e2e 'echo Bookmarks'
e2e_wait_for "rsh:echo Bookmarks"

for round in 1 2 3; do
  # Esc from the home page, then the viewer comes again at its home page.
  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_shell rsh:
  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$HOME_TITLE"

  # F10 from another page: the next pop-up shows that page; Esc goes home.
  e2e_tmux send-keys -t e2e Tab Enter
  page=$(e2e_wait_other_title "$HOME_TITLE")
  [ -n "$page" ] || e2e_fail "no link was followed"
  e2e_tmux send-keys -t e2e F10
  e2e_wait_shell rsh:
  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$page"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_shell rsh:

  # A lookup: Esc leads back through the index and the home page, and out.
  e2e_tmux send-keys -t e2e M-l
  e2e_wait_title "┤Bookmarks├"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_title "┤Topics├"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_shell rsh:
done

e2e_tmux send-keys -t e2e C-u
e2e_tmux send-keys -t e2e "$MIRVO_BIN/mirvo /U; echo uninstall=\$?" Enter
e2e_wait_for "uninstall=0"
e2e_tmux send-keys -t e2e 'exit 3' Enter
e2e_wait_exit 3
e2e_expect_restored
e2e_pass
