#!/bin/bash
# The programming interface from the shell's programs: `mirvo --resident`
# reaches the resident copy through its socket to check for it, look a
# topic up, open another database at a topic, and pop up, each pop-up
# over the shell; a request made while the viewer is popped up lapses, as
# any request that finds the system busy for 18 ticks. A copy started in that shell
# finds the resident one; a variable left in an unrelated shell does not
# make /I claim a copy that is not there.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
E2E_ENV="SHELL=/bin/sh PS1=rsh: MIRVO_SOCKET=/tmp/mirvo-none/resident.sock MIRVO_RESIDENT=1"
TOUR="$MIRVO_BIN/../share/mirvo/tour.qdb"
[ -f "$TOUR" ] || e2e_fail "no tour database at $TOUR"

e2e_start mirvo /I
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e F10
# Not "already installed": nothing listens where the old variables point.
e2e_wait_for "RAM-resident hypertext viewer is now active."
e2e_wait_for "rsh:"

run() {  # run COMMAND NAME: types COMMAND and waits for "NAME=STATUS".
  e2e_tmux send-keys -t e2e "clear; $1; echo $2=\$?" Enter
}

run "$MIRVO_BIN/mirvo --resident check" check
e2e_wait_for "check=0"

run "$MIRVO_BIN/mirvo --resident lookup Bookmarks" lookup
e2e_wait_for "Each database has nine bookmarks."
e2e_tmux send-keys -t e2e F10
e2e_wait_for "lookup=0"

run "$MIRVO_BIN/mirvo --resident open $TOUR 'Links and pages'" open
e2e_wait_for "A database is a set of numbered pages."
e2e_screen | grep -q "open=" && e2e_fail "the client ended before the pop-up"
e2e_tmux send-keys -t e2e F10
e2e_wait_for "open=0"

run "$MIRVO_BIN/mirvo --resident popup" popup
e2e_wait_for "A database is a set of numbered pages."
e2e_tmux send-keys -t e2e F10
e2e_wait_for "popup=0"

# A request while popped up finds the system busy and lapses.
run "sleep 1; $MIRVO_BIN/mirvo --resident lookup Bookmarks" late
sleep 0.2
e2e_tmux send-keys -t e2e M-h
e2e_wait_for "A database is a set of numbered pages."
sleep 2.5
e2e_tmux send-keys -t e2e F10
# The client learns the result of the pop-up that ran meanwhile; its own
# request never pops up.
e2e_wait_for "late="
sleep 1.5
e2e_screen | grep -qF "Each database has nine bookmarks." && e2e_fail "a lapsed request popped up"

# A copy started here finds the resident one through the socket.
run "$MIRVO_BIN/mirvo /I" again
e2e_wait_for "mirvo already installed."
e2e_wait_for "again=0"

e2e_tmux send-keys -t e2e 'exit 0' Enter
e2e_wait_exit 0
e2e_expect_restored
# Once the resident copy is gone, so is its socket.
MIRVO_SOCKET=/nowhere "$MIRVO_BIN/mirvo" --resident check 2>/dev/null && e2e_fail "a check found a resident copy after the end"
e2e_pass
