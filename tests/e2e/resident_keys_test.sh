#!/bin/bash
# Under mirvo /I the shell's programs get every key, mouse report and paste
# exactly as the terminal sent them: `od -c` in the shell shows the same
# bytes as in a shell straight in tmux, for function keys with and without
# modifiers, Shift+Tab, Ctrl and Shift with the arrows, Alt with a digit, a
# mouse report the program asked for, and a bracketed paste. The hot key
# (Alt+H) never reaches the shell; a viewer run in the shell is left with
# F10.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh:"

# The keys: F5, F12, Shift+F5, Ctrl+F1, Shift+Tab, Ctrl+Left, Alt+0,
# Shift+Up, F10 and Ctrl+Shift+F3.
KEYS=(F5 F12 S-F5 C-F1 BTab C-Left M-0 S-Up F10 C-S-F3)
MOUSE=$'\e[<0;10;5M\e[<0;10;5m'
# Asks for SGR mouse reports and bracketed paste, reads for 3 s after the
# last byte, shows what came in and gives the modes back.
# The markers are split in the command, so that only the output shows them.
PROBE="printf '\\033[?1000h\\033[?1006h\\033[?2004h'; stty raw -echo opost onlcr min 0 time 30; echo RE''ADY; od -c; stty sane; printf '\\033[?1000l\\033[?1006l\\033[?2004l'; echo DO''NE"

# wait_line TARGET TEXT: waits until a line of TARGET ends with TEXT.
wait_line() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until e2e_tmux capture-pane -p -t "$1" | grep -q "$2\$"; do
    [ "$SECONDS" -lt "$deadline" ] || {
      e2e_tmux capture-pane -p -t "$1" >&2
      e2e_fail "no line starting with $2 in $1"
    }
    sleep 0.05
  done
}

# probe TARGET: runs the probe in the shell of TARGET, sends the keys, the
# mouse report and a paste, and prints what od showed.
probe() {
  local target=$1
  e2e_tmux send-keys -t "$target" "clear" Enter
  e2e_tmux send-keys -t "$target" "$PROBE" Enter
  wait_line "$target" READY
  e2e_tmux send-keys -t "$target" "${KEYS[@]}"
  e2e_tmux send-keys -t "$target" -l "$MOUSE"
  e2e_tmux set-buffer -b probe 'pasted'
  e2e_tmux paste-buffer -p -b probe -t "$target"
  wait_line "$target" DONE
  # What od printed, between the markers.
  e2e_tmux capture-pane -p -t "$target" | sed -n '/READY$/,/^DONE$/p' | sed '1d;$d'
}

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "rsh:"

# The same probe in a shell straight in tmux, same size, same TERM.
e2e_tmux new-session -d -s ref -x "$E2E_COLUMNS" -y "$E2E_ROWS" \
  "env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM PS1=rsh: /bin/sh"
expected=$(probe ref) || exit 1
# What od read, as one line of characters: F5, F12, Shift+F5, Ctrl+F1,
# Shift+Tab, Ctrl+Left, Alt+0, Shift+Up, the mouse report and the paste.
flat=$(sed 's/^[0-7]\{7\}//' <<<"$expected" | tr -s ' \n' ' ')
for bytes in '033 [ 1 5 ~' '033 [ 2 4 ~' '033 [ 1 5 ; 2 ~' '033 [ 1 ; 5 P' '033 [ Z' \
  '033 [ 1 ; 5 D' '033 0' '033 [ 1 ; 2 A' '033 [ < 0 ; 1 0 ; 5 M' '033 [ 2 0 0 ~ p a s t e d'; do
  grep -qF -- "$bytes" <<<"$flat" || e2e_fail "the reference shell did not get $bytes: $flat"
done

got=$(probe e2e) || exit 1
[ "$got" = "$expected" ] || {
  diff <(echo "$expected") <(echo "$got") >&2
  e2e_fail "the shell under mirvo /I got other bytes than the terminal sent"
}

# The pop-up key is the viewer's, never the shell's.
e2e_tmux send-keys -t e2e "clear" Enter
e2e_tmux send-keys -t e2e "stty raw -echo opost onlcr min 0 time 20; echo RE''ADY; od -c; stty sane; echo DO''NE" Enter
wait_line e2e READY
e2e_tmux send-keys -t e2e M-h
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e Escape
wait_line e2e DONE
e2e_screen | sed -n '/READY$/,/^DONE$/p' | grep -q '033' && e2e_fail "Alt+H reached the shell"

# A viewer run in that shell gets its keys too: F10 leaves it.
e2e_tmux send-keys -t e2e "clear; $MIRVO_BIN/mirvo; echo inner=\$?" Enter
e2e_wait_title "┤Using the Mirvo viewer├"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "inner=0"

e2e_tmux send-keys -t e2e 'exit 0' Enter
e2e_wait_exit 0
e2e_expect_restored
e2e_pass
