#!/bin/bash
# mirvo /IE, /IX and /ID keep only the kernel in memory and swap the viewer
# out between pop-ups: the report names the medium, a pop-up comes back
# where the last one was left (the backtrack stack lives in the swapped
# memory), and /ID's files lie in a private runtime directory of the
# process, the memory file only while popped up, all of it gone when the
# program ends.
. "$(dirname "$0")/e2e_common.sh" || exit 1

E2E_COLUMNS=80
E2E_ROWS=25
RUNTIME="$E2E_HOME/run"
mkdir -m 700 "$RUNTIME"
E2E_ENV="SHELL=/bin/sh PS1=rsh: XDG_RUNTIME_DIR=$RUNTIME"
HOME_TITLE="┤Using the Mirvo viewer├"

# The one process directory under the user's runtime directory.
process_directory() { find "$RUNTIME/mirvo" -mindepth 1 -maxdepth 1 -type d 2>/dev/null; }

for medium in E:EMS X:XMS D:disk; do
  option=${medium%%:*}
  name=${medium#*:}
  e2e_start mirvo "/I$option"
  e2e_wait_for "Using the Mirvo viewer"
  e2e_tmux send-keys -t e2e F10
  e2e_wait_for "K $name swapping storage."
  e2e_wait_shell rsh:

  if [ "$option" = D ]; then
    directory=$(process_directory)
    [ -n "$directory" ] || e2e_fail "no private directory under $RUNTIME/mirvo"
    [ "$(stat -c %a "$directory")" = 700 ] || e2e_fail "$directory is not private"
    [ -s "$directory/{mr}swap.tsr" ] || e2e_fail "no image file in $directory"
    [ -e "$directory/{mr}swap.mem" ] && e2e_fail "a memory file while not popped up"
  fi

  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$HOME_TITLE"
  if [ "$option" = D ]; then
    [ -s "$directory/{mr}swap.mem" ] || e2e_fail "no memory file while popped up"
  fi
  e2e_tmux send-keys -t e2e Tab Enter
  page=$(e2e_wait_other_title "$HOME_TITLE")
  [ -n "$page" ] || e2e_fail "no link was followed"
  e2e_tmux send-keys -t e2e F10
  e2e_wait_shell rsh:
  if [ "$option" = D ]; then
    [ -e "$directory/{mr}swap.mem" ] && e2e_fail "the memory file stayed after the pop-up"
  fi
  e2e_tmux send-keys -t e2e M-h
  e2e_wait_title "$page"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_title "$HOME_TITLE"
  e2e_tmux send-keys -t e2e Escape
  e2e_wait_shell rsh:

  e2e_tmux send-keys -t e2e 'exit 4' Enter
  e2e_wait_exit 4
  e2e_expect_restored
  [ -z "$(process_directory)" ] || e2e_fail "$name: the private directory stayed: $(process_directory)"
  e2e_tmux kill-session -t e2e
done
e2e_pass
