#!/bin/bash
# What the viewer shares with the rest of a Linux system: the wheel scrolls
# a page three lines a notch, and a list too (turned over a menu, it leaves
# the page alone); a text file with a UTF-8 name and UTF-8 text shows both
# in their own characters (and a tab moves to the next multiple of eight);
# F5 prints through the lpr on the PATH (here a fake one that keeps what it
# gets), in UTF-8.
. "$(dirname "$0")/e2e_common.sh" || exit 1

work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT INT TERM HUP
mkdir -p "$work/bin" "$work/db"
{
  printf '@title Fixture\n@page Fixture home\n@as home\n'
  printf 'Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x96\xba done.\n'
  for i in $(seq 1 59); do echo "Line $i of the page."; done
} >"$work/fixture.mvs"
"$MIRVO_BIN/mirvoc" "$work/fixture.mvs" -o "$work/db/fixture.qdb" >/dev/null ||
  e2e_fail "mirvoc did not compile the fixture"
printf 'Gr\xc3\xbc\xc3\x9fe \xe2\x80\x94 \xe2\x80\x9cquoted\xe2\x80\x9d\na\tb\n' \
  >"$work/db/$(printf '\xc3\x9cn\xc3\xafc\xc3\xb6d\xc3\xa9 notes.txt')"
printf '#!/bin/sh\ncat >>"%s/printed"\n' "$work" >"$work/bin/lpr"
chmod +x "$work/bin/lpr"


# The window's first text row.
e2e_wait_top() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_screen | sed -n 3p | grep -qF -- "│$1"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the first text row is not $1"
    sleep 0.05
  done
}

E2E_ENV="PATH=$work/bin:/usr/bin:/bin MIRVO_DATA_DIR=$work/db"
e2e_start mirvo "$work/db/fixture.qdb"
e2e_wait_top "Café ╔═╗ ► done."

# Two notches towards the user, then one away: 6 lines down, 3 back.
e2e_bytes $'\e[<65;20;10M'
e2e_bytes $'\e[<65;20;10M'
e2e_wait_top "Line 6 of the page."
e2e_bytes $'\e[<64;20;10M'
e2e_wait_top "Line 3 of the page."

# The wheel over an open menu leaves nothing behind to scroll the page once
# the menu closes: after Esc, one notch moves the page three lines, not nine.
e2e_send M-f
e2e_wait_for "Print topic"
e2e_bytes $'\e[<65;20;10M'
e2e_bytes $'\e[<65;20;10M'
e2e_send Right
e2e_wait_for "Save Setup"
e2e_send Escape
deadline=$((SECONDS + E2E_DEADLINE))
while e2e_screen | grep -qF "Save Setup"; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "Esc did not close the menu"
  sleep 0.05
done
e2e_bytes $'\e[<65;20;10M'
e2e_wait_top "Line 6 of the page."

# F5 prints the page through lpr, as UTF-8.
e2e_send F5
deadline=$((SECONDS + E2E_DEADLINE))
until grep -qF "Line 59 of the page." "$work/printed" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "lpr did not receive the page"
  sleep 0.05
done
grep -qF "Café ╔═╗ ► done." "$work/printed" || e2e_fail "the page did not print in UTF-8"
grep -qF "Fixture home" "$work/printed" || e2e_fail "the heading did not print"

# The file list names the text file in its own characters; it shows in them.
e2e_send F9
e2e_wait_for "Ünïcödé notes.txt (text)"
e2e_send Tab
e2e_send Enter
e2e_wait_for "Text File: $work/db/Ünïcödé notes.txt"
e2e_wait_for '│Grüße - "quoted"'
e2e_wait_for "│a       b "
e2e_send F10
e2e_wait_exit 0
e2e_expect_restored
e2e_next_case

# The wheel scrolls a generated list as it does a page: the file list of
# 40 text files, one notch down, shows its fourth row first.
mkdir -p "$work/many"
cp "$work/db/fixture.qdb" "$work/many/"
for i in $(seq -w 1 40); do echo "Text $i" >"$work/many/note$i.txt"; done
E2E_ENV="PATH=$work/bin:/usr/bin:/bin MIRVO_DATA_DIR=$work/many"
(cd "$work/many" && e2e_start mirvo fixture.qdb) || e2e_fail "cannot start in $work/many"
e2e_wait_top "Café ╔═╗ ► done."
e2e_send F9
e2e_wait_for "note01.txt (text)"
fourth=$(e2e_screen | sed -n 6p | sed 's/^│[^A-Za-z√]*//; s/ *█.*$//')
[ -n "$fourth" ] || e2e_fail "the file list has no fourth row"
e2e_bytes $'\e[<65;20;10M'
deadline=$((SECONDS + E2E_DEADLINE))
until e2e_screen | sed -n 3p | grep -qF -- "$fourth"; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the wheel did not scroll the file list to $fourth"
  sleep 0.05
done
e2e_send F10
e2e_wait_exit 0
e2e_pass
