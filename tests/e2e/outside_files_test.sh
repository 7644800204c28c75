#!/bin/bash
# Files from outside that are no database, and names that hold control
# characters, as a user would meet them: /M= naming a FIFO, /dev/zero or a
# directory called x.qdb gives the message at once (the FIFO has no writer,
# so opening it for reading would wait for good), and so does choosing a
# database or a text file in the file list that has become one of them
# since the list was made, and a configuration file that is one (said at
# start-up, kept as it is); a name with escape sequences is shown with
# visible escapes, by the viewer, the compiler and the preview; a
# configuration file too large to read is said at start-up and left as it
# was; a terminal too small says so.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
E2E_DEADLINE=5  # "at once": no message here may wait
settle=15       # what only leads up to one (a list, a page) may take longer under load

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

# Files listed in the file list that were replaced since (by a directory,
# a link to /dev/zero, a FIFO): choosing one says so at once, and the
# viewer goes on.
listed="$E2E_HOME/listed"
mkdir -p "$listed"
for title in Alpha Beta; do
  printf '@title %s\n@page %s home\n@as home\nText.\n' "$title" "$title" >"$listed/$title.mvs"
  "$MIRVO_BIN/mirvoc" -q "$listed/$title.mvs" -o "$listed/$title.qdb" || e2e_fail "mirvoc failed"
  rm "$listed/$title.mvs"
done
printf 'some notes\nmore\n' >"$listed/notes.txt"
E2E_ENV="MIRVOPATH=$listed" restart /M=help
E2E_DEADLINE=$settle e2e_wait_for "Using the Mirvo viewer"
send F9
E2E_DEADLINE=$settle e2e_wait_for "notes.txt (text)"
send Escape
E2E_DEADLINE=$settle e2e_wait_for "Using the Mirvo viewer"
rm -r "$listed/Alpha.qdb" "$listed/Beta.qdb" "$listed/notes.txt"
mkdir "$listed/Alpha.qdb"
ln -s /dev/zero "$listed/Beta.qdb"
mkfifo "$listed/notes.txt"
send F9
for entry in Alpha:Alpha.qdb:hypertext Beta:Beta.qdb:hypertext "notes.txt (text):notes.txt:text"; do
  IFS=: read -r shown file kind <<<"$entry"
  E2E_DEADLINE=$settle e2e_choose_file "$shown"
  e2e_wait_for "File '$file' not found or not a $kind file."
  send Enter
  # Back on the list, the guide still current; again from the guide's page.
  E2E_DEADLINE=$settle e2e_wait_for "√  Mirvo Viewer Guide"
  send Escape
  E2E_DEADLINE=$settle e2e_wait_for "Using the Mirvo viewer"
  send F9
done
send Escape
E2E_DEADLINE=$settle e2e_wait_for "Using the Mirvo viewer"
send F10
E2E_DEADLINE=$settle e2e_wait_exit 0

# A name that would set the title and clear the screen: shown, not obeyed.
restart "\"/M=$(printf 'a\033]0;PWNED\007\033[2Jb')\""
e2e_wait_for "File 'a\\e]0;PWNED\\a\\e[2Jb' not found or not a hypertext file."
e2e_wait_exit 1
[ "$(e2e_pane '#{pane_title}')" = "PWNED" ] && e2e_fail "the name set the terminal's title"

# The same name in the compiler's messages and reports (standard error and
# standard output), and in the messages of the viewer's preview of a source.
hostile=$(printf 'a\033]0;PWNED\007\033[2Jb')
shown='a\e]0;PWNED\a\e[2Jb'
printf '@title Named\n@page Home\n@as home\nText.\n' >"$work/$hostile.mvs"
printf '@page Home\n@bogus\n' >"$work/$hostile-bad.mvs"
for run in "mirvoc --dump \"$work/$hostile.qdb\":cannot read '$work/$shown.qdb'" \
  "mirvoc -n \"$work/$hostile.mvs\":$work/$shown.mvs: no errors" \
  "mirvo \"/M=$work/$hostile-bad.mvs\":$work/$shown-bad.mvs:2:"; do
  command=${run%%:*}
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start $command
  E2E_DEADLINE=$settle e2e_wait_for "${run#*:}"
  E2E_DEADLINE=$settle e2e_wait_for "ended status="
  [ "$(e2e_pane '#{pane_title}')" = "PWNED" ] && e2e_fail "$command set the terminal's title"
done

# A configuration file that is a FIFO, a link to /dev/zero or a directory:
# said at start-up (at once: the FIFO is never waited on), the viewer runs
# as without one, and a save does not write over it.
for kind in fifo zero directory; do
  dir="$E2E_HOME/config-$kind"
  mkdir -p "$dir"
  case $kind in
    fifo) mkfifo "$dir/MIRVO.INI" ;;
    zero) ln -s /dev/zero "$dir/MIRVO.INI" ;;
    directory) mkdir "$dir/MIRVO.INI" ;;
  esac
  before=$(ls -la "$dir/MIRVO.INI")
  E2E_ENV="MIRVOINIT=$dir" restart /M=help
  e2e_wait_for "Configuration file cannot be read, kept as it is:"
  send Enter
  E2E_DEADLINE=$settle e2e_wait_for "Using the Mirvo viewer"
  send C-F1  # a bookmark: not saved into it
  E2E_DEADLINE=$settle e2e_wait_for "Unable to open configuration file."
  send Enter
  send F10
  E2E_DEADLINE=$settle e2e_wait_exit 0
  [ "$(ls -la "$dir/MIRVO.INI")" = "$before" ] || e2e_fail "the $kind was written over"
done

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
