#!/bin/bash
# The key test program reports the codes the viewer reads for the keys it
# uses, and Esc twice ends it with the terminal given back.
. "$(dirname "$0")/e2e_common.sh" || exit 1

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
e2e_pass
