#!/bin/bash
# Find Text with a regular expression, as a user sees it: "/lock(s|ing)"
# finds "locking", then "locks" on the following line and page, marked with
# its triangles; the other matches on the rows shown stand in the quieter
# colour (blue on grey: the page's white on blue reversed), the found one in
# white on black; an expression that does not compile says why.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25

work=$(mktemp -d)
trap 'rm -rf "$work"; e2e_cleanup' EXIT INT TERM HUP

source='@title Locks\n@page Home\n@as home\nWelcome.\n'
source+='@page Doors\nThe door was locking itself.\nTwo locks, and more locks.\nA lock alone.\n'
source+='@page Keys\nKeys and LOCKS.\n'
e2e_compile "$work/locks" "$source"

# colours_of ROW COLUMN LENGTH: the ANSI colours "fg/bg" of the pane's cells
# there (0-based), one line per distinct pair.
colours_of() {
  e2e_tmux capture-pane -p -e -N -t e2e >"$work/pane"
  python3 - "$work/pane" "$1" "$2" "$3" <<'PY'
import os
import sys
sys.path.insert(0, os.environ["MIRVO_SOURCE_DIR"] + "/tests/e2e")
from screen_check import read_pane
row, column, length = (int(a) for a in sys.argv[2:5])
with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
    cells = read_pane(f.read(), 25, 80)[row][column:column + length]
print("".join(c[0] for c in cells))
for pair in sorted({f"{c[1]}/{c[2]}" for c in cells}):
    print(pair)
PY
}

# expect_colours ROW COLUMN TEXT FG/BG: the cells at ROW, COLUMN read TEXT,
# all in one colour pair.
expect_colours() {
  local want
  want=$(printf '%s\n%s' "$3" "$4")
  local deadline=$((SECONDS + E2E_DEADLINE))
  while [ "$(colours_of "$1" "$2" "${#3}")" != "$want" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_fail "row $1 column $2 is not $3 in $4: $(colours_of "$1" "$2" "${#3}" | tr '\n' ' ')"
    sleep 0.05
  done
}

E2E_ENV="MIRVOPATH=$work MIRVOINIT=$work/"
e2e_start mirvo "$work/locks.qdb"
e2e_wait_title "┤Home├"
e2e_send F4
e2e_wait_for "Text to Find: "
e2e_send -l '/lock(s|ing)'
e2e_send Enter
e2e_wait_title "┤Doors├"
e2e_wait_for "The door was►locking◄itself."
# Rows 2 to 4 hold the page's lines 0 to 2; the text starts in column 1.
expect_colours 2 14 "locking" "15/0"
expect_colours 3 5 "locks" "4/7"
expect_colours 3 21 "locks" "4/7"
expect_colours 4 3 "lock " "15/4" # "lock" alone is no match: the page's white on blue

e2e_send S-F4
e2e_wait_for "Two►locks◄ and more locks."
e2e_send S-F4
e2e_wait_title "┤Keys├"
e2e_wait_for "Keys and►LOCKS◄"
e2e_send S-F4
e2e_wait_for "Text not found."
e2e_send Space

# An expression that does not compile: the box says why, nothing is searched.
e2e_send F4
e2e_wait_for "Text to Find: "
e2e_send -l '/lock('
e2e_send Enter
e2e_wait_for "Not a regular expression:"
e2e_wait_for "Unmatched ( or \\("
e2e_send Space
e2e_wait_title "┤Keys├"
e2e_send F10
e2e_wait_exit 0
e2e_pass
