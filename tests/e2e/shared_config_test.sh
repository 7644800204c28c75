#!/bin/bash
# One configuration file, two viewers and a file size limit, as users meet
# them: two viewers (the tour and the guide) placing nine bookmarks each at
# the same moment keep all 18; a save under "ulimit -f 4" that would pass
# the limit says "Unable to save configuration.", keeps the old file whole,
# leaves no temporary file and the viewer runs on, and it gives the
# terminal back as it found it at the end.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

config_dir="$E2E_HOME/.config/mirvo"
config="$config_dir/MIRVO.INI"
mkdir -p "$config_dir"
printf '[Viewer Global]\r\n' >"$config"

# A second viewer beside the first, in a session of its own.
e2e_start_second() {
  local command="env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM"
  command="$command $MIRVO_BIN/mirvo $*; echo ended status=\$?; exec sleep 1000"
  e2e_tmux new-session -d -s second -x "$E2E_COLUMNS" -y "$E2E_ROWS" "sh -c '$command'" ||
    e2e_fail "tmux did not start the second viewer"
}
second_screen() { e2e_tmux capture-pane -p -t second; }

e2e_start mirvo /M=tour
e2e_start_second /M=help
e2e_wait_for "Press any key to continue..."
e2e_tmux send-keys -t e2e Space
e2e_wait_for "Contents"
deadline=$((SECONDS + E2E_DEADLINE))
until second_screen | grep -qF "Using the Mirvo viewer"; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the second viewer did not start"
  sleep 0.05
done
for k in 1 2 3 4 5 6 7 8 9; do
  e2e_tmux send-keys -t e2e "C-F$k"
  e2e_tmux send-keys -t second "C-F$k"
done
deadline=$((SECONDS + E2E_DEADLINE))
until [ "$(grep -c '^bkmk[1-9]=' "$config")" = 18 ]; do
  [ "$SECONDS" -lt "$deadline" ] ||
    e2e_fail "$(grep -c '^bkmk[1-9]=' "$config") of 18 bookmarks kept: $(cat "$config")"
  sleep 0.05
done
ls -A "$config_dir" | grep -qv '^MIRVO.INI\(.lock\)\?$' &&
  e2e_fail "a file was left beside the configuration file: $(ls -A "$config_dir")"
e2e_tmux send-keys -t e2e F10
e2e_tmux send-keys -t second F10
e2e_wait_exit 0
e2e_tmux kill-session -t second

# Under a file size limit of 4 KB, with a configuration file just below it.
{ printf '[Viewer Global]\r\n'; head -c 4060 /dev/zero | tr '\0' ';'; printf '\r\n'; } >"$config"
before=$(md5sum <"$config")
e2e_tmux kill-session -t e2e
command="ulimit -f 4; env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM"
command="$command $MIRVO_BIN/mirvo /M=help; echo ended status=\$?; exec sleep 1000"
e2e_tmux new-session -d -s e2e -x "$E2E_COLUMNS" -y "$E2E_ROWS" "bash -c '$command'"
e2e_wait_for "Using the Mirvo viewer"
e2e_tmux send-keys -t e2e C-F2
e2e_wait_for "Unable to save configuration."
e2e_tmux send-keys -t e2e Enter
[ "$(md5sum <"$config")" = "$before" ] || e2e_fail "the configuration file was changed"
ls -A "$config_dir" | grep -qv '^MIRVO.INI\(.lock\)\?$' &&
  e2e_fail "a file was left beside the configuration file: $(ls -A "$config_dir")"
e2e_tmux send-keys -t e2e F3  # still running
e2e_wait_for "Index of topics"
e2e_tmux send-keys -t e2e F10
e2e_wait_exit 0
e2e_expect_restored
e2e_pass
