#!/bin/bash
# Key to frame through a real terminal (tmux), the viewer beside `less` on
# the same text: the viewer follows a link on a large compressed database
# (Enter: load, layout, draw, present), `less` shows the next screenful of
# the same text (Space). Each side gets ROUNDS keys; the time of one key is
# from sending it until capture-pane shows the new screen, so both include
# tmux's own delivery and capture. Prints the median and the slowest, and
# the start-up to the first screen of each, and the floor that tmux itself
# sets (a key echoed by cat).
#
#   bench/viewer_vs_less.sh BUILD-DIR [ROUNDS]
set -u
build=${1:?usage: viewer_vs_less.sh BUILD-DIR [ROUNDS]}
rounds=${2:-40}
bin=$build/bin
work=$(mktemp -d)
server="mirvo-bench-$$"
t() { tmux -L "$server" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

"$bin/viewer_bench" --write-texts "$work" || exit 1
"$bin/mirvoc" --quiet "$work/large.mvs" -o "$work/large.qdb" || exit 1

now() { date +%s%N; }
screen() { t capture-pane -p -t bench; }
# wait_change OLD: until the screen differs from OLD (and is not empty).
wait_change() {
  local deadline=$(($(now) + 10000000000)) s
  while :; do
    s=$(screen)
    [ -n "$s" ] && [ "$s" != "$1" ] && return 0
    [ "$(now)" -lt "$deadline" ] || { echo "no change" >&2; exit 1; }
  done
}
wait_for() {
  local deadline=$(($(now) + 10000000000))
  until screen | grep -qF -- "$1"; do
    [ "$(now)" -lt "$deadline" ] || { echo "\"$1\" did not show" >&2; exit 1; }
  done
}

# time_keys KEY EXPECT: ROUNDS times KEY, each timed until the screen
# changes and shows EXPECT; prints the times in microseconds.
time_keys() {
  local i before start
  for ((i = 0; i < rounds; i++)); do
    before=$(screen)
    start=$(now)
    t send-keys -t bench "$1"
    wait_change "$before"
    screen | grep -qF -- "$2" || wait_for "$2"
    echo $((($(now) - start) / 1000))
  done
}

summary() {
  sort -n | awk -v what="$1" '{ v[NR] = $1 } END {
    printf "%-34s median %6.2f ms   slowest %6.2f ms   (%d keys)\n", what, v[int((NR + 1) / 2)] / 1000, v[NR] / 1000, NR }'
}

run() {
  local start
  start=$(now)
  t new-session -d -s bench -x 80 -y 25 "env TERM=tmux-256color LANG=C.UTF-8 $*; sleep 1000"
  echo $start
}

start=$(run "$bin/mirvo" /Q "/M=$work/large.qdb")
wait_for "Topic number 0"
echo "viewer start-up to the first frame   $((($(now) - start) / 1000000)) ms"
time_keys Enter "Topic number" | summary "viewer: Enter follows a link"
t kill-session -t bench

start=$(run less -S "$work/large.txt")
wait_for "see"
echo "less start-up to the first screen    $((($(now) - start) / 1000000)) ms"
time_keys Space "" | summary "less: Space shows the next screen"
t kill-session -t bench

# The floor: tmux delivering a key to `cat` and capturing its echo.
run cat >/dev/null
sleep 0.2
time_keys x "x" | summary "floor: cat echoes a key"
