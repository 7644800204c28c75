#!/bin/bash
# Find Text (F4) and Find Again (Shift+F4) on the bundled tour: the dialog,
# the word found on the page the search starts from and then on the pages
# after it in order (the title pages skipped), the found text marked with
# the triangle after it, and "Text not found." at the end, after which
# Find Again no longer searches.
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25


# found_on TITLE: the search stopped on TITLE with "index" marked, a ◄
# after it (none of the hits is followed by a link).
found_on() {
  e2e_wait_title "┤$1├"
  e2e_wait_for "index◄"
}

e2e_start mirvo /M=tour
e2e_wait_for "Press any key to continue..."
e2e_send Space
e2e_wait_title "┤Contents├"

e2e_send F4
e2e_wait_for "┤Find Text├"
e2e_wait_for "Text to Find: "
e2e_send -l INDEX
e2e_send Enter
found_on "Contents"
for title in "Topics" "Links and pages" "Special pages" "Not found"; do
  e2e_send S-F4
  found_on "$title"
done
e2e_send S-F4
e2e_wait_for "Text not found."
e2e_send Space
e2e_wait_title "┤Not found├"
e2e_screen | grep -qF "Text not found." && e2e_fail "the box did not close"

# Find Again is disabled now: Shift+F4 does not search.
e2e_send S-F4
sleep 0.3
e2e_screen | grep -qF "Searching for..." && e2e_fail "Find Again searched after a failed search"
e2e_wait_title "┤Not found├"
e2e_send F10
e2e_wait_exit 0
e2e_pass
