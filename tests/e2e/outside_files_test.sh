#!/bin/bash
# Files from outside that are no database, and names that hold control
# characters, as a user would meet them: /M= naming a FIFO, /dev/zero or a
# directory called x.qdb gives the message at once (the FIFO has no writer,
# so opening it for reading would wait for good); a configuration file that
# is a FIFO does not hold the start up; a name with escape sequences is
# shown with visible escapes; a configuration file too large to read is
# said at start-up and left as it was; a terminal too small says so.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
E2E_DEADLINE=5  # "at once": nothing here may wait

send() { e2e_tmux send-keys -t e2e "$@"; }
work="$E2E_HOME/work"
mkdir -p "$work/x.qdb"
mkfifo "$work/pipe.qdb"

restart() {
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start mirvo "$@"
}

for name in "$work/pipe.qdb" /dev/zero "$work/x.qdb"; do
  restart "/M=$name"
  e2e_wait_for "File '$name' not found or not a hypertext file."
  e2e_wait_exit 1
done

# A name that would set the title and clear the screen: shown, not obeyed.
restart "\"/M=$(printf 'a\033]0;PWNED\007\033[2Jb')\""
e2e_wait_for "File 'a\\e]0;PWNED\\a\\e[2Jb' not found or not a hypertext file."
e2e_wait_exit 1
[ "$(e2e_pane '#{pane_title}')" = "PWNED" ] && e2e_fail "the name set the terminal's title"

# A configuration file that is a FIFO: the viewer starts as without one.
mkdir -p "$E2E_HOME/fifo-config"
mkfifo "$E2E_HOME/fifo-config/MIRVO.INI"
E2E_ENV="MIRVOINIT=$E2E_HOME/fifo-config" restart /M=help
e2e_wait_for "Using the Mirvo viewer"
send F10
e2e_wait_exit 0

# A configuration file too large to read: said at start-up, kept as it is.
mkdir -p "$E2E_HOME/.config/mirvo"
config="$E2E_HOME/.config/mirvo/MIRVO.INI"
{ printf '[Viewer Global]\r\n'; head -c 30000 /dev/zero | tr '\0' ';'; printf '\r\n'; } >"$config"
before=$(md5sum <"$config")
restart /M=help
e2e_wait_for "Configuration file too large to read, kept as it is:"
send Enter
e2e_wait_for "Using the Mirvo viewer"
send C-F1  # a bookmark: not saved into it
e2e_wait_for "Unable to open configuration file."
send Enter
send F10
e2e_wait_exit 0
[ "$(md5sum <"$config")" = "$before" ] || e2e_fail "the configuration file was written over"
rm -f "$config"

# A terminal too small for the viewer.
E2E_ROWS=6 restart /M=help
e2e_wait_for "The terminal is too small: the viewer needs at least 8 rows, this one has 6."
e2e_wait_exit 1
e2e_expect_restored
e2e_pass
