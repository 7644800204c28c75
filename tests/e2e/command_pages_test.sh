#!/bin/bash
# Command pages ask first, on every way to one: a database whose home page
# is a command page (opened with /M=), a topic looked up at start-up in
# another database, and a command link followed on a page. The box names the
# file and the commands (a quiet one too) and nothing runs until Run; Esc
# goes back to the "cannot show" page. "Always" survives a restart, and the
# same file with other bytes asks again. MIRVOSECURE=1 refuses.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

send() { e2e_tmux send-keys -t e2e "$@"; }
work="$E2E_HOME/work"
mkdir -p "$work"
ran="$E2E_HOME/ran"

# The database: its home page runs two commands; its index has the topic
# "Mischief", a command page; its page "Start" has a link to that page.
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
@page Mischief
@command
@run N echo mischief >>'$ran'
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
e2e_wait_for "Run Commands?"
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
e2e_wait_for "Run Commands?"
[ "$(ran_lines)" = "$before" ] || e2e_fail "a changed file ran unasked"
send Escape
e2e_wait_for "Nothing ran."
send F3
e2e_wait_for "Mischief"
send Enter
e2e_wait_for "echo mischief >>"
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
e2e_pass
