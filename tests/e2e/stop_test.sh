#!/bin/bash
# Stopped from an interactive shell's job control, the program gives the
# terminal back; brought back with fg, it takes the terminal again and shows
# its screen as before, with nothing lost (the program sees no resize).
. "$(dirname "$0")/e2e_common.sh" || exit 1

e2e_tmux new-session -d -s e2e -x "$E2E_COLUMNS" -y "$E2E_ROWS" \
  "env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM PS1='shell> ' bash --norc --noprofile -i" ||
  e2e_fail "tmux did not start"
e2e_wait_for "shell>"
e2e_tmux send-keys -t e2e "$MIRVO_BIN/mirvo-keys" Enter
e2e_wait_for "Press Esc twice to leave"
e2e_key F3 -61
kill -s TSTP "$(e2e_program_pid)"
e2e_wait_for "Stopped"
e2e_wait_pane '#{alternate_on}' 0
e2e_expect_restored
e2e_tmux send-keys -t e2e "fg" Enter
e2e_wait_for "code=-61"
[ "$(e2e_pane '#{alternate_on}')" = 1 ] || e2e_fail "not back on the alternate screen"
e2e_key F4 -62
# The same screen, not a new one: a resume is no resize, so the key log
# from before the stop is still there (a resize starts it afresh, which a
# look right after fg may miss).
e2e_screen | grep -q "code=-61 " || e2e_fail "the key log from before the stop is gone"
e2e_tmux send-keys -t e2e Escape
e2e_wait_last "code=" 27
e2e_tmux send-keys -t e2e Escape
e2e_wait_pane '#{alternate_on}' 0
e2e_tmux send-keys -t e2e 'echo ended status=$?' Enter
e2e_wait_exit 0
e2e_expect_restored
e2e_pass
