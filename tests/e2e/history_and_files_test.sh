#!/bin/bash
# The history list (F8) and the file list (F9) on the bundled tour and
# guide: choosing a visited page, switching databases and back with Esc,
# and F10 leaving with the user's screen restored.
. "$(dirname "$0")/e2e_common.sh" || exit 1


e2e_start mirvo /M=TOUR
e2e_wait_for "Press any key to continue..."
e2e_send Space
e2e_wait_title "┤Contents├"
e2e_wait_short_name "Tour"

# Follow the first link, then list the pages seen: newest first, each with
# its database's title.
e2e_send Enter
e2e_wait_title "┤Links and pages├"
e2e_send F8
e2e_wait_title "┤<< History List >>├"
e2e_wait_for "Hypertext Database Name"
topics=$(e2e_screen | grep -F "Mirvo Tour" | sed 's/^[^ ]* *//; s/  .*//')
[ "$topics" = "Links and pages
Contents" ] || e2e_fail "the history list reads: $topics"
e2e_wait_for "<< Go Back >>"

# The second entry is the tour's contents page.
e2e_send Down Enter
e2e_wait_title "┤Contents├"

# The file list: the tour is checked; the guide is chosen.
e2e_send F9
e2e_wait_title "┤<< File List >>├"
e2e_wait_for "√  Mirvo Tour"
e2e_wait_for "   Mirvo Viewer Guide"
tour_row=$(e2e_screen | grep -nF "Mirvo Tour" | cut -d: -f1)
guide_row=$(e2e_screen | grep -nF "Mirvo Viewer Guide" | cut -d: -f1)
[ "$guide_row" -gt "$tour_row" ] && e2e_send Down
e2e_send Enter
e2e_wait_title "┤Using the Mirvo viewer├"
e2e_wait_short_name "Guide"

# Esc comes back to the tour: first to its file list, then to the page the
# file list was opened from.
e2e_send Escape
e2e_wait_title "┤<< File List >>├"
e2e_wait_short_name "Tour"
e2e_wait_for "√  Mirvo Tour"
e2e_send Escape
e2e_wait_title "┤Contents├"

# The history list now also holds the guide's page, under the guide.
e2e_send F8
e2e_wait_title "┤<< History List >>├"
e2e_screen | grep -F "Using the Mirvo viewer" | grep -qF "Mirvo Viewer Guide" ||
  e2e_fail "the guide's page is not listed under the guide"
e2e_send Escape
e2e_wait_title "┤Contents├"

e2e_send F10
e2e_wait_exit 0
e2e_expect_restored
e2e_screen | grep -qF "Contents" && e2e_fail "the viewer's page is still on the screen"
e2e_pass
