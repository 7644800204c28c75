#!/bin/bash
# Markdown in, as an author uses it: the project's README and source-format
# reference converted by mirvoc into one database, opened in the viewer, a
# heading's page reached from the README's first page and the README's link
# into the reference followed; then the author's preview, /M=SOURCE, which
# compiles a source on the way (and says what is wrong with a broken one).
. "$(dirname "$0")/e2e_common.sh" || exit 1
E2E_COLUMNS=80
E2E_ROWS=25
: "${MIRVO_SOURCE_DIR:?MIRVO_SOURCE_DIR must name the source tree}"


"$MIRVO_BIN/mirvoc" --quiet --transliterate "$MIRVO_SOURCE_DIR/README.md" \
  "$MIRVO_SOURCE_DIR/docs/source-format.md" -o "$E2E_HOME/readme.qdb" ||
  e2e_fail "mirvoc did not convert the README"

# The README's first page lists its sections; D selects "Documentation",
# whose first link is the one into the reference.
e2e_start mirvo "$E2E_HOME/readme.qdb"
e2e_viewer_on MIRVO
e2e_wait_for "Two commands"
e2e_tmux send-keys -t e2e D
e2e_tmux send-keys -t e2e Enter
e2e_viewer_on Documentation
e2e_wait_for "docs/source-format.md"
e2e_tmux send-keys -t e2e d
e2e_tmux send-keys -t e2e Enter
e2e_viewer_on "The mirvo source format"
e2e_wait_for "Worked example"
e2e_tmux send-keys -t e2e F10
e2e_wait_exit 0
e2e_next_case preview

# The preview of a source that is not compiled yet, by its relative name.
mkdir -p "$E2E_HOME/draft"
printf '# Draft\n\nA *new* page \xe2\x80\x94 not compiled yet.\n' >"$E2E_HOME/draft/draft.md"
(cd "$E2E_HOME/draft" && e2e_start mirvo /M=draft.md) || e2e_fail "cannot start in the draft"
e2e_viewer_on Draft
e2e_wait_for "A new page - not compiled yet."
e2e_tmux send-keys -t e2e F10
e2e_wait_exit 0
[ ! -e "$E2E_HOME/draft/draft.qdb" ] || e2e_fail "the preview wrote beside the source"
e2e_next_case broken

# A broken source: the messages, and no viewer.
printf '@page Home\n@as home\nSee {Nowhere}.\n' >"$E2E_HOME/draft/broken.mvs"
(cd "$E2E_HOME/draft" && e2e_start mirvo /M=broken.mvs) || e2e_fail "cannot start"
e2e_wait_for "broken.mvs:3:6: error: no page is named 'Nowhere'"
e2e_wait_exit 1
e2e_pass
