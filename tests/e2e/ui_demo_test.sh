#!/bin/bash
# The toolkit on a real terminal: the demo shows its page, the File menu and
# a message box with the same characters and colours as the golden screens
# of the headless tests (tests/golden/ui-*.screen).
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
golden="$MIRVO_SOURCE_DIR/tests/golden"
pane=$(mktemp)
trap 'rm -f "$pane"; e2e_cleanup' EXIT INT TERM HUP

# e2e_expect_golden NAME: waits until the pane's characters and 16 colours
# are those of the golden screen NAME.
e2e_expect_golden() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while :; do
    e2e_tmux capture-pane -p -e -N -t e2e > "$pane"
    python3 "$MIRVO_SOURCE_DIR/tests/e2e/screen_check.py" "$golden/$1.screen" "$pane" > "$pane.diff" &&
      return 0
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the pane is not $1: $(cat "$pane.diff")"
    sleep 0.05
  done
}

e2e_start mirvo-ui-demo
e2e_expect_golden ui-button-bar
e2e_tmux send-keys -t e2e f
e2e_expect_golden ui-menu-file
e2e_tmux send-keys -t e2e Escape
e2e_expect_golden ui-button-bar
e2e_tmux send-keys -t e2e m
e2e_expect_golden ui-message-ok
e2e_tmux send-keys -t e2e Enter
e2e_expect_golden ui-button-bar
e2e_tmux send-keys -t e2e q
e2e_wait_exit 0
e2e_expect_restored
rm -f "$pane.diff"
e2e_pass
