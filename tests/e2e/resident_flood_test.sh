#!/bin/bash
# A flood of output in the resident shell (yes, which never ends on its
# own) does not keep the hot key waiting: Alt+H pops the viewer up while the
# flood runs, Esc gives the shell back and the flood goes on, Ctrl+C ends it,
# and the shell answers with its screen intact.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh:"
HOME_TITLE="┤Using the Mirvo viewer├"

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_shell rsh:

# flooding: the pane shows nothing but the flood's lines.
flooding() { [ "$(e2e_screen | sort -u)" = "$1" ]; }
wait_flood() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until flooding "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no flood of $1 on the screen"
    sleep 0.05
  done
}

e2e_tmux send-keys -t e2e "clear; yes" Enter
wait_flood y
for round in 1 2 3; do
  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  # The flood goes on where it was.
  e2e_wait_shell y
  wait_flood y
done
e2e_tmux send-keys -t e2e C-c
e2e_wait_for "rsh:"

e2e_tmux send-keys -t e2e "clear; echo after-\$((6*7))" Enter
e2e_wait_for "after-42"
e2e_tmux send-keys -t e2e 'exit 0' Enter
e2e_wait_exit 0
e2e_expect_restored
e2e_pass
