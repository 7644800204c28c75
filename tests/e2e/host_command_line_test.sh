#!/bin/bash
# The command line as a Linux user types it: a database named by its
# absolute path and by a relative one opens; --bogus is an option error
# with the usage and exit code 1; -h prints the usage and exits 0; and the
# usage, option and start-up errors need no terminal (standard input from
# /dev/null, standard error into a file).
. "$(dirname "$0")/e2e_common.sh" || exit 1

work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT INT TERM HUP
mkdir -p "$work/Sub Dir"
printf '@title Fixture\n@page Fixture home\n@as home\nHello from the fixture.\n' >"$work/f.mvs"
"$MIRVO_BIN/mirvoc" "$work/f.mvs" -o "$work/Sub Dir/Mixed.qdb" >/dev/null ||
  e2e_fail "mirvoc did not compile the fixture"
cp "$work/Sub Dir/Mixed.qdb" "$work/x.qdb"

# An absolute path (with a blank and capitals in it) opens that database.
e2e_start mirvo "\"$work/Sub Dir/Mixed.qdb\""
e2e_wait_for "Hello from the fixture."
e2e_tmux send-keys -t e2e F10
e2e_wait_exit 0
e2e_next_case

# A relative path from the current directory.
(cd "$work" && e2e_start mirvo ./x.qdb) || e2e_fail "cannot start in $work"
e2e_wait_for "Hello from the fixture."
e2e_tmux send-keys -t e2e F10
e2e_wait_exit 0
e2e_next_case

# A host option that is not one of ours: the usage, exit code 1.
e2e_start mirvo --bogus
e2e_wait_exit 1
e2e_wait_for "Unknown or invalid command option."
e2e_wait_for "mirvo [lookup] [/M=file[.qdb]]"
e2e_next_case

e2e_start mirvo -h
e2e_wait_exit 0
e2e_wait_for "Stays resident: your shell runs under the viewer"
e2e_next_case

# Standard input is no terminal: the usage still shows, on the screen.
e2e_start mirvo "\"/?\"" "</dev/null"
e2e_wait_exit 1
e2e_wait_for "    /Q   (Quiet) Don't display logo; minimize messages."
e2e_expect_restored
e2e_next_case

# No terminal: each answer goes to standard error with its exit code.
no_terminal() {
  local expected=$1 text=$2
  shift 2
  local status=0
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$E2E_HOME" MIRVO_DATA_DIR="$work/none" \
    "$MIRVO_BIN/mirvo" "$@" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = "$expected" ] || e2e_fail "mirvo $* without a terminal: status $status"
  grep -qF -- "$text" "$work/err" || e2e_fail "mirvo $* without a terminal: $(cat "$work/err")"
  ! grep -q $'\r' "$work/err" || e2e_fail "mirvo $*: DOS line ends on standard error"
  [ ! -s "$work/out" ] || e2e_fail "mirvo $* wrote to standard output"
}
no_terminal 1 "    /U   Uninstalls (removes from memory)." "/?"
no_terminal 1 "Unknown or invalid command option." /x
no_terminal 1 "Can't uninstall: Currently not resident in memory." /U
no_terminal 1 "File 'nosuch/Guide.qdb' not found or not a hypertext file." nosuch/Guide.qdb
no_terminal 1 "needs a terminal" ./x.qdb
rm -f "$work/x.qdb"
no_terminal 1 "Use export MIRVOPATH=/path/to/databases to ensure files are found."

e2e_pass
