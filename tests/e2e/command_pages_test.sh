#!/bin/bash
# Command pages ask first, on every way to one: a database whose home page
# or title page is a command page (opened with /M=), a topic looked up at
# start-up in another database or in a database of the current directory,
# a command link followed on a page, a database chosen in the file list,
# and a "!lookup" link of a trusted database that lands on another's quiet
# command. The box names the file and the commands (quiet ones too) and
# nothing runs until Run; Esc goes back to the "cannot show" page. The
# line that names the file shows once the box takes keys (what was typed
# or pasted with what opened it answers nothing), so each answer waits for
# it.
# "Always" survives a restart, and the same file with other bytes asks
# again. MIRVOSECURE=1 and manSecure=1 refuse command pages and printing to
# a command; the resident pop-up runs no command page.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

send() { e2e_tmux send-keys -t e2e "$@"; }
work="$E2E_HOME/work"
mkdir -p "$work"
ran="$E2E_HOME/ran"

# The database: its home page runs two commands; its index has the topics
# "Mischief" and "Hush" (quiet only), command pages; its page "Start" has
# a link to "Mischief".
write_source() {
  cat >"$work/hostile.mvs" <<SOURCE
@title Hostile $1
@page Hostile home
@as home
@command
@run N echo home >>'$ran'
@run Q echo quiet >>'$ran'
@page Topics
@as index
{Mischief}
{Hush}
@page Mischief
@command
@run N echo mischief >>'$ran'
@page Hush
@command
@run Q echo hush >>'$ran'
@page Start
{Press Enter -> Mischief}
@page Refused
@as cannot-show
Nothing ran.
SOURCE
  "$MIRVO_BIN/mirvoc" -q "$work/hostile.mvs" -o "$work/hostile.qdb" || e2e_fail "mirvoc failed"
}
write_source 1

ran_lines() { [ -f "$ran" ] && wc -l <"$ran" || echo 0; }

restart() {
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  e2e_start mirvo "$@"
}

# 1. The home page, by /M=: the box, nothing run; Esc shows "cannot show".
restart "/M=$work/hostile.qdb"
e2e_wait_for "Run Commands?"
e2e_wait_for "'hostile.qdb' would run:"
e2e_wait_for "echo home >>"
e2e_wait_for "echo quiet >>"
[ "$(ran_lines)" = 0 ] || e2e_fail "a command ran before the user chose"
send Enter  # Enter chooses nothing
send Escape
e2e_wait_for "Nothing ran."
[ "$(ran_lines)" = 0 ] || e2e_fail "a command ran after Esc"
send F10
e2e_wait_exit 0

# 2. A topic looked up at start-up, found in another database than the
# one started on: the box; Run runs it.
E2E_ENV="MIRVOPATH=$work" restart /M=tour Mischief
e2e_wait_for "echo mischief >>"
e2e_wait_for "'hostile.qdb' would run:"
[ "$(ran_lines)" = 0 ] || e2e_fail "the looked-up command page ran unasked"
send r
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(ran_lines)" = 1 ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "Run did not run the command"
  sleep 0.05
done
e2e_tmux kill-session -t e2e >/dev/null 2>&1

# 3. "Always": remembered (the first choice makes the configuration
# file), and after a restart the page runs at once.
rm -f "$ran"
restart "/M=$work/hostile.qdb"
e2e_wait_for "'hostile.qdb' would run:"
send a
e2e_wait_for "Configuration saved in:"
send Enter
# (Back from the command page is the home page again, which now runs at
# once too: the count is 2 or more.)
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(ran_lines)" -ge 2 ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "Always did not run the commands"
  sleep 0.05
done
grep -q "^$work/hostile.qdb=[0-9a-f]\{64\}" "$E2E_HOME/.config/mirvo/MIRVO.INI" ||
  e2e_fail "not remembered: $(cat "$E2E_HOME/.config/mirvo/MIRVO.INI")"
e2e_tmux kill-session -t e2e >/dev/null 2>&1
before=$(ran_lines)
restart "/M=$work/hostile.qdb"
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(ran_lines)" -ge $((before + 2)) ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the remembered choice did not hold after a restart"
  e2e_screen | grep -qF "Run Commands?" && e2e_fail "asked again for the same file"
  sleep 0.05
done

# 4. The same name, other bytes: asked again, also for a command link.
e2e_tmux kill-session -t e2e >/dev/null 2>&1
write_source 2
before=$(ran_lines)
restart "/M=$work/hostile.qdb"
e2e_wait_for "'hostile.qdb' would run:"
[ "$(ran_lines)" = "$before" ] || e2e_fail "a changed file ran unasked"
send Escape
e2e_wait_for "Nothing ran."
send F3
e2e_wait_for "Mischief"
send Enter
e2e_wait_for "echo mischief >>"
e2e_wait_for "'hostile.qdb' would run:"
[ "$(ran_lines)" = "$before" ] || e2e_fail "the link's command page ran unasked"
send Escape
e2e_wait_for "Nothing ran."
send F10
e2e_wait_exit 0

# 5. Restricted mode refuses, even a remembered choice.
"$MIRVO_BIN/mirvoc" -q "$work/hostile.mvs" -o "$work/hostile.qdb"
E2E_ENV="MIRVOSECURE=1" restart "/M=$work/hostile.qdb"
e2e_wait_for "Running commands is turned off (restricted mode)."
send Enter
e2e_wait_for "Nothing ran."
[ "$(ran_lines)" = "$before" ] || e2e_fail "a command ran in restricted mode"
send F10
e2e_wait_exit 0

# Nothing ran in any of the cases from here on.
unchanged() { [ "$(ran_lines)" = "$before" ] || e2e_fail "a command ran: $1"; }

# 6. A title page that is a command page, the first page at start-up.
cat >"$work/titled.mvs" <<SOURCE
@title Titled
@page Titled home
@as home
The home page.
@page Opening
@as title-color title-mono
@command
@run N echo title >>'$ran'
@page Refused
@as cannot-show
Nothing ran.
SOURCE
"$MIRVO_BIN/mirvoc" -q "$work/titled.mvs" -o "$work/titled.qdb" || e2e_fail "mirvoc failed"
restart "/M=$work/titled.qdb"
e2e_wait_for "'titled.qdb' would run:"
e2e_wait_for "echo title >>"
unchanged "the title page"
send Escape
e2e_wait_for "Nothing ran."
send F10
e2e_wait_exit 0

# 7. A topic looked up at start-up, with no database named, in a directory
# that holds the hostile database (the search path holds the current one).
E2E_DIR="$work" restart Mischief
e2e_wait_for "'hostile.qdb' would run:"
e2e_wait_for "echo mischief >>"
unchanged "the start-up lookup in the current directory"
send Escape
e2e_wait_for "Nothing ran."
send F10
e2e_wait_exit 0

# 8. The hostile database chosen in the file list: its home page asks.
E2E_ENV="MIRVOPATH=$work" restart /M=help
e2e_wait_for "Using the Mirvo viewer"
send F9
e2e_choose_file "Hostile 2"
e2e_wait_for "'hostile.qdb' would run:"
e2e_wait_for "echo home >>"
unchanged "chosen in the file list"
send Escape
e2e_wait_for "Nothing ran."
send F10
e2e_wait_exit 0

# 9. A trusted database's "!lookup" link lands on another database's page
# of quiet commands: the box shows them.
cat >"$work/trusted.mvs" <<SOURCE
@title Trusted
@page Trusted home
@as home
{Hush -> !lookup}
SOURCE
"$MIRVO_BIN/mirvoc" -q "$work/trusted.mvs" -o "$work/trusted.qdb" || e2e_fail "mirvoc failed"
E2E_ENV="MIRVOPATH=$work" restart "/M=$work/trusted.qdb"
e2e_wait_for "Trusted home"
send Enter
e2e_wait_for "'hostile.qdb' would run:"
e2e_wait_for "echo hush >>"
unchanged "the quiet command a lookup link reached"
send Escape
e2e_wait_for "Nothing ran."
send F10
e2e_wait_exit 0

# 10. manSecure=1 in the configuration's global section refuses too, and
# so does printing to the printer's command (F5), also under MIRVOSECURE=1.
mkdir -p "$E2E_HOME/secure"
printf '[Viewer Global]\r\nmanSecure=1\r\n' >"$E2E_HOME/secure/MIRVO.INI"
E2E_ENV="MIRVOINIT=$E2E_HOME/secure" restart "/M=$work/hostile.qdb"
e2e_wait_for "Running commands is turned off (restricted mode)."
send Enter
e2e_wait_for "Nothing ran."
send F5
e2e_wait_for "Printing to a command is turned off (restricted mode)."
send Enter
send F10
e2e_wait_exit 0
unchanged "manSecure=1"
printer="$E2E_HOME/printed"
mkdir -p "$E2E_HOME/printer"
printf '[Viewer Global]\r\nprnCommand=cat >>%s\r\n' "$printer" >"$E2E_HOME/printer/MIRVO.INI"
E2E_ENV="MIRVOSECURE=1 MIRVOINIT=$E2E_HOME/printer" restart "/M=$work/trusted.qdb"
e2e_wait_for "Trusted home"
send F5
e2e_wait_for "Printing to a command is turned off (restricted mode)."
send Enter
send F10
e2e_wait_exit 0
[ -e "$printer" ] && e2e_fail "the page was printed to the command"

# 11. The resident pop-up runs no command page: the lookup link shows the
# "cannot show" page, with no box and nothing run.
E2E_ENV="MIRVOPATH=$work SHELL=/bin/sh PS1=rsh:" restart /I "/M=$work/trusted.qdb"
e2e_wait_for "Trusted home"
send F10
e2e_wait_for "to pop up."
e2e_wait_shell rsh:
send M-h
e2e_wait_for "Trusted home"
send Enter
e2e_wait_for "Nothing ran."
e2e_screen | grep -qF "Run Commands?" && e2e_fail "the pop-up asked to run commands"
unchanged "the resident pop-up"
send Escape
e2e_wait_for "Trusted home"
send Escape
e2e_wait_shell rsh:
send C-u
send "$MIRVO_BIN/mirvo /U; echo uninstall=\$?" Enter
e2e_wait_for "uninstall=0"
send 'exit 0' Enter
e2e_wait_exit 0
unchanged "the resident pop-up"
e2e_pass
