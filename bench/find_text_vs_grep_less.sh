#!/bin/bash
# A full-text search that finds nothing, through a real terminal (tmux): the
# viewer's Find Text (F4, the text, Enter, until "Text not found." shows)
# on the largest compressed database the format allows, beside `less`
# searching the same text as a plain file (/, the text, Enter, until
# "Pattern not found" shows), and `grep -i -F` over that file. Each is run
# ROUNDS times; prints the median and the slowest, then the viewer's median
# over each peer's.
#
#   bench/find_text_vs_grep_less.sh BUILD-DIR [ROUNDS]
set -u
build=${1:?usage: find_text_vs_grep_less.sh BUILD-DIR [ROUNDS]}
rounds=${2:-5}
bin=$build/bin
work=$(mktemp -d)
server="mirvo-find-bench-$$"
missing=qzqzq
t() { tmux -L "$server" -f /dev/null "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

"$bin/find_text_bench" --write-texts "$work" || exit 1
echo "text: $(wc -c <"$work/large.txt") bytes, $(wc -l <"$work/large.txt") lines;" \
  "database: $(wc -c <"$work/large.qdb") bytes"

now() { date +%s%N; }
screen() { t capture-pane -p -t bench; }
wait_for() {
  local deadline=$(($(now) + 60000000000))
  until screen | grep -qF -- "$1"; do
    [ "$(now)" -lt "$deadline" ] || { echo "\"$1\" did not show" >&2; exit 1; }
  done
}
wait_gone() {
  local deadline=$(($(now) + 10000000000))
  while screen | grep -qF -- "$1"; do
    [ "$(now)" -lt "$deadline" ] || { echo "\"$1\" stayed" >&2; exit 1; }
  done
}
medians=$work/medians
summary() {
  sort -n | awk -v what="$1" -v key="$2" -v out="$medians" '{ v[NR] = $1 } END {
    printf "%-40s median %8.1f ms   slowest %8.1f ms   (%d runs)\n", what, v[int((NR + 1) / 2)] / 1000, v[NR] / 1000, NR
    printf "%s %d\n", key, v[int((NR + 1) / 2)] >> out }'
}
run() { t new-session -d -s bench -x 80 -y 25 "env TERM=tmux-256color LANG=C.UTF-8 HOME=$work $*; sleep 1000"; }

# The viewer: F4 opens the dialog, the text typed, then Enter starts the
# search, timed until the "not found" box shows; a key closes it.
run "$bin/mirvo" /Q "/M=$work/large.qdb"
wait_for "Topic 0"
for ((i = 0; i < rounds; i++)); do
  t send-keys -t bench F4
  wait_for "Text to Find:"
  t send-keys -t bench -l "$missing"
  start=$(now)
  t send-keys -t bench Enter
  wait_for "Text not found."
  echo $((($(now) - start) / 1000))
  t send-keys -t bench Space
  wait_gone "Text not found."
done | summary "viewer: Find Text, nothing found" viewer
t kill-session -t bench

# less -i (case ignored, as the viewer does): a forward search from the top.
run less -i "$work/large.txt"
wait_for "large.txt"
for ((i = 0; i < rounds; i++)); do
  t send-keys -t bench g
  t send-keys -t bench -l "/$missing"
  start=$(now)
  t send-keys -t bench Enter
  wait_for "Pattern not found"
  echo $((($(now) - start) / 1000))
  t send-keys -t bench Escape
  t send-keys -t bench g
  wait_gone "Pattern not found"
done | summary "less: /text, nothing found" less
t kill-session -t bench

for ((i = 0; i < rounds; i++)); do
  start=$(now)
  grep -i -F -c "$missing" "$work/large.txt" >/dev/null
  echo $((($(now) - start) / 1000))
done | summary "grep -i -F, nothing found" grep

awk '{ m[$1] = $2 } END {
  printf "viewer / less -i    %6.3f\n", m["viewer"] / m["less"]
  printf "viewer / grep -i -F %6.1f\n", m["viewer"] / m["grep"] }' "$medians"
