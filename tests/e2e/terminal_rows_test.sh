#!/bin/bash
# /H on the terminal: the most lines the terminal shows, whatever its
# height; the bottom border and the button bar stay on the terminal's last
# rows.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80


for E2E_ROWS in 25 60; do
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start mirvo /H /Q /M=tour
  e2e_wait_for "F1:Help"
  screen=$(e2e_screen)
  rows=$(wc -l <<<"$screen")
  [ "$rows" -eq "$E2E_ROWS" ] || e2e_fail "the pane has $rows rows, not $E2E_ROWS"
  sed -n "${E2E_ROWS}p" <<<"$screen" | grep -qF "F1:Help" ||
    e2e_fail "$E2E_ROWS rows: the button bar is not on the last row"
  sed -n "$((E2E_ROWS - 1))p" <<<"$screen" | grep -qF "└" ||
    e2e_fail "$E2E_ROWS rows: the bottom border is not on the second-last row"
  e2e_send F10
  e2e_wait_exit 0
done
e2e_pass
