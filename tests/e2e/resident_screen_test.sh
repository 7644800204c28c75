#!/bin/bash
# Under mirvo /I the shell's screen keeps every colour, attribute and
# character: printf of 256 colours, direct colour, underline, bold, italic,
# reverse, €, ✓ and CJK shows the same cells (capture-pane -e) as in a shell
# straight in tmux, before a pop-up and after it; the pop-up's own screen
# is the PC's, and the viewer shows the shell's text under it in code page
# 437.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh:"

SAMPLE="clear; printf '\\033[38;5;196mred196\\033[0m \\033[48;5;27mblue27\\033[0m \\033[4munder\\033[0m \\033[1;3mbolditalic\\033[0m \\033[7mreverse\\033[0m\\n\\033[38;2;10;200;30mdirect\\033[0m € ✓ 漢字かな end\\n\\033[42m\\033[Kgreen line\\033[0m\\n'"

# cells TARGET: the sample's lines with their attributes.
cells() { e2e_tmux capture-pane -e -p -t "$1" | sed -n '1,4p'; }

wait_text() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until e2e_tmux capture-pane -p -t "$1" | grep -qF -- "$2"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "\"$2\" did not show in $1"
    sleep 0.05
  done
}

e2e_tmux new-session -d -s ref -x "$E2E_COLUMNS" -y "$E2E_ROWS" \
  "env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM PS1=rsh: /bin/sh"
e2e_tmux send-keys -t ref "$SAMPLE" Enter
wait_text ref "green line"
sleep 0.2
expected=$(cells ref)
grep -qF $'\e[38;5;196mred196' <<<"$expected" || e2e_fail "tmux shows no 256-colour red: $expected"
grep -qF '漢字' <<<"$expected" || e2e_fail "tmux shows no CJK: $expected"

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "rsh:"
e2e_tmux send-keys -t e2e "$SAMPLE" Enter
wait_text e2e "green line"
sleep 0.2
before=$(cells e2e)
[ "$before" = "$expected" ] || {
  diff <(echo "$expected" | cat -v) <(echo "$before" | cat -v) >&2
  e2e_fail "the shell's screen under mirvo /I differs from tmux's"
}

# A pop-up covers it; Esc brings the same cells back.
e2e_tmux send-keys -t e2e M-h
e2e_wait_for "Using the Mirvo viewer"
e2e_screen | grep -qF "漢字" && e2e_fail "the viewer does not cover the shell"
e2e_tmux send-keys -t e2e Escape
wait_text e2e "green line"
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(cells e2e)" = "$expected" ]; do
  [ "$SECONDS" -lt "$deadline" ] || {
    diff <(echo "$expected" | cat -v) <(cells e2e | cat -v) >&2
    e2e_fail "the shell's screen did not come back in full after the pop-up"
  }
  sleep 0.05
done
# The shell writes on where it was, with its own colours.
e2e_tmux send-keys -t e2e "printf '\\033[38;5;46mafter\\033[0m\\n'" Enter
wait_text e2e "after"
e2e_tmux capture-pane -e -p -t e2e | grep -qF $'\e[38;5;46mafter' || e2e_fail "the shell's colours are lost after the pop-up"

e2e_tmux send-keys -t e2e 'exit 0' Enter
e2e_wait_exit 0
e2e_expect_restored
e2e_pass
