#!/bin/sh
# The toolkit on a real terminal: the demo in tmux shows its page, the File
# menu and a message box with the same characters and colours as the golden
# screens of the headless tests.
#   ui_demo.sh DEMO-BINARY GOLDEN-DIRECTORY
set -eu
demo=$1
golden=$2
here=$(cd "$(dirname "$0")" && pwd)
socket="mirvo-ui-demo-$$"
work=$(mktemp -d)
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

# The demo runs in a clean environment; its exit status lands in a file.
tmux_ new-session -d -x 80 -y 25 -s demo \
  "env -i PATH=/usr/bin:/bin HOME=/tmp TERM=tmux-256color LANG=C.UTF-8 '$demo'; echo \$? > '$work/status'; sleep 60"

# Polls the pane until it matches the golden screen, for at most 10 seconds.
expect_screen() {
  tries=0
  while :; do
    tmux_ capture-pane -p -e -N -t demo > "$work/pane"
    if python3 "$here/screen_check.py" "$golden/$1.screen" "$work/pane" > "$work/diff"; then
      return 0
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
      echo "ui_demo: the terminal does not show $1:" >&2
      cat "$work/diff" >&2
      exit 1
    fi
    sleep 0.1
  done
}

expect_screen ui-button-bar
tmux_ send-keys -t demo f
expect_screen ui-menu-file
tmux_ send-keys -t demo Escape
expect_screen ui-button-bar
tmux_ send-keys -t demo m
expect_screen ui-message-ok
tmux_ send-keys -t demo Enter
expect_screen ui-button-bar
tmux_ send-keys -t demo q

tries=0
while [ ! -s "$work/status" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || { echo "ui_demo: the demo does not end on q" >&2; exit 1; }
  sleep 0.1
done
status=$(cat "$work/status")
[ "$status" = 0 ] || { echo "ui_demo: the demo ended with status $status" >&2; exit 1; }
echo "ui_demo: menu and message box shown as the golden screens"
