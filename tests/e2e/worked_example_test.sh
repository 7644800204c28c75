#!/bin/bash
# The worked example of docs/source-format.md, taken from the guide exactly as
# printed and previewed in the viewer beside the picture the guide names: the
# title box is square on the screen, the index leads to the timer page, and
# its commands run through this system's shell; the database the preview
# compiled lives in the process's private directory and goes with it.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
: "${MIRVO_SOURCE_DIR:?MIRVO_SOURCE_DIR must name the source tree}"

# The indented block after the heading, up to the first line of prose.
awk '/^## Worked example$/ { on = 1; next }
     on && /^    / { print substr($0, 5); started = 1; next }
     on && started && /^$/ { print; next }
     on && started { exit }' "$MIRVO_SOURCE_DIR/docs/source-format.md" >"$E2E_HOME/tea.mvs"
grep -q '^@page Welcome$' "$E2E_HOME/tea.mvs" || e2e_fail "no worked example in the guide"
cp "$MIRVO_SOURCE_DIR/docs/teapot.png" "$E2E_HOME/" || e2e_fail "the guide's picture is missing"

mkdir -m 700 "$E2E_HOME/tmp"
E2E_ENV="TMPDIR=$E2E_HOME/tmp"
(cd "$E2E_HOME" && e2e_start mirvo /M=tea.mvs) || e2e_fail "cannot start the preview"
e2e_viewer_on Welcome
e2e_wait_for "The Tea Manual"
preview=$(find "$E2E_HOME/tmp" -name tea.qdb)
[ -n "$preview" ] || e2e_fail "no private database under TMPDIR"
[ "$(stat -c %a "$(dirname "$preview")")" = 700 ] || e2e_fail "$(dirname "$preview") is not private"
[ ! -e "$E2E_HOME/tea.qdb" ] || e2e_fail "the preview wrote beside the source"

# The column (in characters) of the box's right edge on each of its rows.
export LC_ALL=C.UTF-8
right_edge() {
  local row prefix
  row=$(e2e_screen | grep -F -- "$1" | head -n 1)
  [ -n "$row" ] || e2e_fail "no row with $1"
  row=${row#│?}
  prefix=${row%%"$2"*}
  [ "$prefix" != "$row" ] || e2e_fail "no $2 on the row with $1"
  echo ${#prefix}
}
top=$(right_edge ╔ ╗)
middle=$(right_edge "The Tea Manual" ║)
bottom=$(right_edge ╚ ╝)
[ "$top" = "$middle" ] && [ "$middle" = "$bottom" ] ||
  e2e_fail "the title box's right edge is at $top, $middle and $bottom"

# F3 is the database's index button; the timer is its fourth entry.
e2e_send F3
e2e_viewer_on Topics
e2e_send Down Down Down
e2e_send Enter
e2e_wait_for "echo The tea is brewing since:"
e2e_wait_for "would run:"  # the box takes keys from now on
e2e_send r
e2e_wait_for "The tea is brewing since:"
e2e_wait_match '[0-9]{2}:[0-9]{2}:[0-9]{2}'  # what date wrote
e2e_wait_for "Press any key to continue"
e2e_send Enter
e2e_viewer_on Topics
e2e_send F10
# The commands' screen stays behind the viewer, its pause's prompt without a
# line end, so the shell's report follows it on its line.
e2e_wait_for "ended status="
case "$(e2e_last_line "ended status=")" in
  *"ended status=0") ;;
  *) e2e_fail "the viewer did not end with 0: $(e2e_last_line "ended status=")" ;;
esac
[ ! -e "$preview" ] || e2e_fail "the private database $preview is left behind"
e2e_pass
