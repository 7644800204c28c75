#!/bin/bash
# The viewer's command line in a real terminal: a bad option, a database
# that is not there, no database anywhere, and quiet mode. Each message
# stays readable on the user's screen after the program ends.
. "$(dirname "$0")/e2e_common.sh" || exit 1

# An empty working directory and an empty data directory: nothing to find.
empty=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$empty"' EXIT INT TERM HUP

# Each case has a server of its own: a server just killed may still hold
# its socket when the next one starts.
e2e_start mirvo /x
e2e_wait_exit 1
e2e_expect_restored
e2e_wait_for "Unknown or invalid command option."
e2e_wait_for "mirvo [lookup] [/M=file[.qdb]] [/B] [/H] [/I[swap]] [/K=key1[,key2]] [/U] [/Q]"
e2e_next_case

e2e_start mirvo /M=NOSUCH
e2e_wait_exit 1
e2e_expect_restored
e2e_wait_for "File 'NOSUCH' not found or not a hypertext file."
e2e_next_case

(
  cd "$empty" || exit 1
  E2E_ENV="MIRVO_DATA_DIR=$empty"
  e2e_start mirvo
) || e2e_fail "cannot start in $empty"
e2e_wait_exit 1
e2e_expect_restored
e2e_wait_for "No hypertext files found."
e2e_wait_for "Use export MIRVOPATH=/path/to/databases to ensure files are found."
e2e_next_case

# Quiet: no message at all, exit code 1.
e2e_start mirvo /Q /M=NOSUCH
e2e_wait_exit 1
e2e_expect_restored
[ "$(e2e_screen | grep -cv '^$')" = 1 ] || e2e_fail "quiet mode wrote more than the exit line"
e2e_next_case

e2e_pass
