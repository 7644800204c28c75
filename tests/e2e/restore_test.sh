#!/bin/bash
# The terminal is given back when the program is ended by a signal or
# crashes, and the signal still ends it.
. "$(dirname "$0")/e2e_common.sh" || exit 1

base=$E2E_NAME
for signal in TERM HUP INT QUIT SEGV ABRT; do
  E2E_NAME=$base-$signal  # a server of its own: the last one may still be going away
  e2e_start mirvo-keys
  e2e_wait_for "Press Esc twice to leave"
  [ "$(e2e_pane '#{alternate_on}')" = 1 ] || e2e_fail "not on the alternate screen"
  kill -s "$signal" "$(e2e_program_pid)"
  case $signal in
    SEGV | ABRT) e2e_wait_crash "$signal" ;;
    *) e2e_wait_exit $((128 + $(kill -l "$signal"))) ;;
  esac
  e2e_expect_restored
  e2e_tmux kill-server
done
e2e_pass
