#!/bin/bash
# Byte streams that crashed the terminal input decoder used before (the
# replayed corpus of the terminal input fuzz target holds them), pasted into
# the running viewer 20 times each: no run ends but by a key the bytes
# themselves type (Esc back past the home page, F10), and every run that
# ends does so normally and gives the terminal back.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
: "${MIRVO_SOURCE_DIR:?MIRVO_SOURCE_DIR must name the source tree}"

corpus="$MIRVO_SOURCE_DIR/fuzz/corpus/terminal_input"
findings=$(ls "$corpus"/crash-* "$corpus"/terminal_input-libtermkey-* 2>/dev/null)
[ -n "$findings" ] || e2e_fail "no findings in $corpus"

# The viewer's exit status goes to a file: once it has ended, the bytes
# still coming are the terminal's to echo, which the shell then stops.
status="$E2E_HOME/status"
start_viewer() {
  e2e_tmux kill-session -t e2e >/dev/null 2>&1
  rm -f "$status"
  local command="env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM"
  command="$command $MIRVO_BIN/mirvo /M=tour /Q; echo \$? >$status; stty -echo; exec sleep 1000"
  e2e_tmux new-session -d -s e2e -x "$E2E_COLUMNS" -y "$E2E_ROWS" "sh -c '$command'" ||
    e2e_fail "tmux did not start"
  e2e_wait_for "Contents"
}
ended() { [ -s "$status" ]; }

# The run goes on, or it ended normally (status 0, terminal given back);
# then a new one starts.
check_run() {
  if ended; then
    [ "$(cat "$status")" = 0 ] || e2e_fail "the viewer ended with status $(cat "$status")"
    e2e_expect_restored
    start_viewer
    restarts=$((restarts + 1))
  fi
}

# wait_idle: until the viewer waits for input again (it sleeps in poll
# only once it has read everything the terminal had), or its run ended. A
# command a pasted Enter ran may wait for a key of its own: it gets Enter.
wait_idle() {
  local deadline=$((SECONDS + E2E_DEADLINE)) nudged=$((SECONDS + 2)) pid idle=0
  while [ "$idle" -lt 2 ]; do
    ended && return 0
    pid=$(e2e_program_pid)
    if [ -n "$pid" ] && [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = do_sys_poll ]; then
      idle=$((idle + 1))
    else
      idle=0
    fi
    if [ "$SECONDS" -ge "$nudged" ]; then
      e2e_tmux send-keys -t e2e Enter
      nudged=$((SECONDS + 2))
    fi
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the viewer did not come back to its input"
    sleep 0.05
  done
}

restarts=0
rounds=0
start_viewer
for finding in $findings; do
  for round in $(seq 20); do
    # Loaded each time: a run that ended took the server and its buffers.
    e2e_tmux load-buffer -b finding "$finding" || e2e_fail "cannot load $finding"
    e2e_tmux paste-buffer -b finding -t e2e
    wait_idle
    check_run
    rounds=$((rounds + 1))
  done
done
# Whatever state the last paste left (a menu, a dialog): Esc until the
# viewer leaves past its home page, normally.
# A press the bytes reported stays held until a release comes: of every
# button, on the window's top left corner, where a click does nothing.
e2e_bytes $'\e[<0;1;2m\e[<1;1;2m\e[<2;1;2m'
deadline=$((SECONDS + E2E_DEADLINE))
key=Escape
until ended; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the viewer did not end"
  e2e_tmux send-keys -t e2e "$key"
  [ "$key" = Escape ] && key=F10 || key=Escape
  wait_idle
done
[ "$(cat "$status")" = 0 ] || e2e_fail "the viewer ended with status $(cat "$status")"
e2e_expect_restored
echo "pasted $(echo "$findings" | wc -w) findings 20 times each ($rounds pastes);" \
  "$restarts runs ended by keys the bytes typed, each normally"
e2e_pass
