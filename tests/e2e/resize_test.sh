#!/bin/bash
# The PC's text screen follows the terminal's size.
. "$(dirname "$0")/e2e_common.sh" || exit 1

e2e_start mirvo-keys
e2e_wait_for "screen 100x40"
e2e_tmux resize-window -t e2e -x 90 -y 24
e2e_wait_for "screen 90x24"
e2e_key F2 -60
e2e_pass
