#!/bin/bash
# mirvo /I on a terminal: after the first session the viewer goes resident
# and the user's shell runs under it. A command typed there runs; Alt+H pops
# the viewer up over the shell; Esc gives the shell back with its screen as
# it was; Alt+L looks up the word at the cursor; a copy started in the shell knows it; leaving the shell ends the
# program and gives the terminal back.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh:"
e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "RAM-resident hypertext viewer is now active."
e2e_wait_for "Use <Alt>+<H> or <Alt>+<L> to pop up."
e2e_wait_for "rsh:"

e2e_tmux send-keys -t e2e 'echo typed-$((6*7))' Enter
e2e_wait_for "typed-42"
sleep 0.3
shell_screen=$(e2e_screen)

e2e_tmux send-keys -t e2e M-h
e2e_wait_for "Using the Mirvo viewer"
e2e_screen | grep -qF "typed-42" && e2e_fail "the viewer does not cover the shell"

e2e_tmux send-keys -t e2e Escape
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(e2e_screen)" = "$shell_screen" ]; do
  [ "$SECONDS" -lt "$deadline" ] || {
    diff <(echo "$shell_screen") <(e2e_screen) >&2
    e2e_fail "the shell's screen did not come back as it was"
  }
  sleep 0.05
done

# Alt+L looks up the word at the shell's cursor.
e2e_tmux send-keys -t e2e 'echo Bookmarks'
e2e_wait_for "rsh:echo Bookmarks"
e2e_tmux send-keys -t e2e M-l
e2e_wait_for "Each database has nine bookmarks."
e2e_tmux send-keys -t e2e F10
e2e_wait_for "rsh:echo Bookmarks"
e2e_tmux send-keys -t e2e C-u

# The shell still answers, and the hot keys never reached it.
e2e_tmux send-keys -t e2e 'echo again-$((2+3))' Enter
e2e_wait_for "again-5"
# A terminal resize reaches the shell.
e2e_tmux resize-window -t e2e -x 100 -y 30
e2e_wait_pane '#{window_width}x#{window_height}' 100x30
e2e_tmux send-keys -t e2e 'stty size' Enter
e2e_wait_for "30 100"

# A copy started in that shell finds the resident one.
e2e_tmux send-keys -t e2e "$MIRVO_BIN/mirvo /I" Enter
e2e_wait_for "mirvo already installed.  Use <Alt>+<H> or <Alt>+<L> to pop up."
e2e_tmux send-keys -t e2e "$MIRVO_BIN/mirvo /U" Enter
e2e_wait_for "Can't uninstall from the shell the resident viewer runs"
e2e_tmux send-keys -t e2e 'exit 5' Enter
e2e_wait_exit 5
e2e_expect_restored
e2e_pass
