#!/bin/bash
# The live list of Topic Search as a user sees it, on two small databases
# made by mirvoc: typing narrows the list under the field (the topic that is
# the text first, then those that start with it, then those that contain
# it, the current database's before the other's, which are named), Down and
# Enter open the chosen topic in the other database, Esc comes back, and a
# text no topic matches leaves the list empty and ends on the not-found page
# as it always did.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP

kitchen='@title Kitchen\n@shortname Kitchen\n@page Kitchen home\n@as home\nPots and pans.\n'
kitchen+='@page Kitchen topics\n@as index\n{Kettle -> Kettle}\n{Teapot -> Teapot}\n'
kitchen+='{Kitchen tea -> Kettle}\n@page Kettle\nA kettle.\n@page Teapot\nA teapot.\n'
kitchen+='@page Not here\n@as not-found\nThe kitchen has no such topic.\n'
e2e_compile "$work/kitchen" "$kitchen"
glass='@title Glass\n@shortname Glass\n@page Glass home\n@as home\nGlasses.\n'
glass+='@page Glass topics\n@as index\n{Tea -> Tea}\n{Teacup -> Teacup}\n{Steam -> Tea}\n'
glass+='@page Tea\nTea in glass.\n@page Teacup\nA cup of glass.\n'
e2e_compile "$work/glass" "$glass"

# list_is ROW...: the rows under the field read ROW... (trailing blanks
# cut), then a blank row.
list_is() {
  local want
  want=$(printf '%s\n' "$@" "")
  local deadline=$((SECONDS + E2E_DEADLINE))
  while :; do
    got=$(e2e_screen | python3 -c '
import sys
for line in sys.stdin.read().split("\n")[8:16]:
    print(line[22:59].rstrip())' | head -n $(($# + 1)))
    [ "$got" = "$want" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the list is not: $* (it is: $(echo "$got" | tr '\n' '|'))"
    sleep 0.05
  done
}

mkdir -p "$work/none"
E2E_ENV="MIRVOPATH=$work MIRVOINIT=$work/ MIRVO_DATA_DIR=$work/none/"
e2e_start mirvo "$work/kitchen.qdb"
e2e_wait_title "┤Kitchen home├"
e2e_topic_search
e2e_send -l "te"
e2e_wait_for "5 topics"
e2e_send -l "a"
list_is "Tea                             Glass" "Teapot" "Teacup                          Glass" \
  "Kitchen tea" "Steam                           Glass"
e2e_send -l "c"
list_is "Teacup                          Glass"
e2e_send BSpace
list_is "Tea                             Glass" "Teapot" "Teacup                          Glass" \
  "Kitchen tea" "Steam                           Glass"
e2e_send Down Down
e2e_send Enter
e2e_wait_title "┤Teacup├"
e2e_wait_for "A cup of glass."
e2e_send Escape
e2e_wait_title "┤Kitchen home├"

# No topic matches: the list stays empty, and Enter looks the text up as
# before, which ends on the current database's not-found page.
e2e_topic_search
e2e_send -l "zzz"
sleep 0.2
list_is ""
e2e_send Enter
e2e_wait_title "┤Not here├"
e2e_wait_for "The kitchen has no such topic."
e2e_send F10
e2e_wait_exit 0
e2e_pass
