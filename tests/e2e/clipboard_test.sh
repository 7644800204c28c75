#!/bin/bash
# Copy text (Shift+F5) in tmux with set-clipboard on: two marked lines go to
# the paste file and, as one OSC 52 sequence in the pane's raw output, to
# the terminal's clipboard, which tmux keeps as a paste buffer holding
# exactly those lines in UTF-8; with clpOsc52Disable=1 in the configuration
# file only the paste file gets them.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP

e2e_compile "$work/clip" '@title Clip\n@page Home\n@as home\nFirst line \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nSecond na\xc3\xafve \xe2\x98\xba\nThird\n'
# The two lines (a command's output loses its last line end).
expected=$(printf 'First line \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nSecond na\xc3\xafve \xe2\x98\xba')
config="$E2E_HOME/.config/mirvo"
mkdir -p "$config"

# copy_two_lines: marks the first two lines with Shift+F5 and confirms.
copy_two_lines() {
  e2e_start mirvo "$work/clip.qdb"
  e2e_tmux set-option -g set-clipboard on
  e2e_tmux pipe-pane -t e2e -o "cat >>'$work/raw'"
  e2e_viewer_on "Home"
  e2e_send S-F5
  e2e_wait_for "Move to FIRST line"
  e2e_send Enter
  e2e_wait_for "Move to LAST line"
  e2e_send Down Enter
  e2e_wait_for "Copy 2 lines of text to paste file:"
  e2e_send Enter
  local deadline=$((SECONDS + E2E_DEADLINE))
  until grep -q "First line" "$work/PASTE.TXT" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "nothing in the paste file"
    sleep 0.05
  done
  e2e_send F10
  e2e_wait_exit 0
}

# The OSC 52 sequences in the raw output, one a line, base64 decoded.
osc52_texts() {
  grep -ao $'\e\\]52;c;[A-Za-z0-9+/=]*' "$work/raw" | sed 's/^.*;c;//' |
    while read -r payload; do printf '%s' "$payload" | base64 -d; printf '_'; done
}

printf '[Viewer Global]\nmanPasteFile=%s\n' "$work/PASTE.TXT" >"$config/MIRVO.INI"
copy_two_lines
[ "$(osc52_texts)" = "$expected"$'\n_' ] || e2e_fail "the OSC 52 sequences held: $(osc52_texts | od -c)"
[ "$(grep -ao $'\e\\]52;' "$work/raw" | wc -l)" = 1 ] || e2e_fail "not one OSC 52 sequence"
[ "$(e2e_tmux show-buffer)" = "$expected" ] ||
  e2e_fail "tmux's buffer holds: $(e2e_tmux show-buffer | od -c)"
[ "$(tr -d '\r' <"$work/PASTE.TXT")" = "$expected" ] || e2e_fail "the paste file: $(od -c "$work/PASTE.TXT")"

e2e_next_case
rm -f "$work/raw" "$work/PASTE.TXT"
printf '[Viewer Global]\nmanPasteFile=%s\nclpOsc52Disable=1\n' "$work/PASTE.TXT" >"$config/MIRVO.INI"
copy_two_lines
! grep -qa $'\e\\]52;' "$work/raw" || e2e_fail "OSC 52 written although turned off"
! e2e_tmux show-buffer >/dev/null 2>&1 || e2e_fail "tmux has a buffer although turned off"
[ "$(tr -d '\r' <"$work/PASTE.TXT")" = "$expected" ] || e2e_fail "the paste file: $(od -c "$work/PASTE.TXT")"
e2e_pass
