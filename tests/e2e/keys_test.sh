#!/bin/bash
# The key test program reports the codes the viewer reads for the keys it
# uses, under the TERM values tmux users have, and Esc twice ends it with
# the terminal given back.
. "$(dirname "$0")/e2e_common.sh" || exit 1

base=$E2E_NAME
for E2E_TERM in tmux-256color screen xterm-256color; do
  E2E_NAME=$base-$E2E_TERM
  e2e_start mirvo-keys
  e2e_wait_for "Press Esc twice to leave"
  e2e_key F1 -59
  e2e_key S-F4 -87
  e2e_key C-F1 -94
  e2e_key M-1 -120
  e2e_key M-h -35
  e2e_key C-End -117
  e2e_key Enter 13
  e2e_key Escape 27
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_exit 0
  e2e_expect_restored
  e2e_tmux kill-server
done
e2e_pass
