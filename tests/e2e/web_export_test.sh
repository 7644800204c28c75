#!/bin/bash
# An exported database in a real browser: headless Chromium loads the home
# page, the link on it is followed (its href loaded as the next page), and
# what the browser made of both pages is compared with the source's text;
# a screenshot shows the database's colours and its picture. Skips (exit
# 77) only when Chromium is installed but cannot start in this sandbox.
set -u
: "${MIRVO_BIN:?MIRVO_BIN must name the bin directory of a build}"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() {
  python3 "$here/web_check.py" "$@" || fail "web_check.py $*"
}

browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome) ||
  fail "no Chromium: scripts/install-deps installs the package chromium"

# One profile for every run, no sandbox (a container has no user
# namespaces for it), no GPU; a run that hangs is ended.
chrome() {
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-extensions --user-data-dir="$work/profile" "$@" 2>>"$work/chromium.log"
}

check png "$work/red.png" 24 16 FF5555
cat >"$work/web.mvs" <<'EOF'
@title Web Check
@page Welcome
@as home
┌──────────────┐
│ Web & <test> │
└──────────────┘
Read the {second page -> Second} or the {*marked words*}.
@picture red.png at CC

@page Second
The second page says hello, café.
Back {home -> @home}.
EOF
"$MIRVO_BIN/mirvoc" -q "$work/web.mvs" -o "$work/web.qdb" 2>/dev/null || fail "mirvoc did not compile"
"$MIRVO_BIN/mirvoc" -q --export html "$work/web.qdb" -o "$work/site" || fail "mirvoc did not export"

# The home page as the browser read it. A browser that starts gives at
# least an empty document for any file it loads.
chrome --dump-dom "file://$work/site/index.html" >"$work/home.dom"
if ! grep -q "<html" "$work/home.dom"; then
  echo "SKIP: Chromium ($browser) cannot start here:" >&2
  tail -5 "$work/chromium.log" >&2
  exit 77
fi
[ "$(check heading "$work/home.dom")" = "Welcome" ] || fail "the home page's name: $(check heading "$work/home.dom")"
expected='┌──────────────┐
│ Web & <test> │
└──────────────┘
Read the second page or the marked words.'
[ "$(check text "$work/home.dom")" = "$expected" ] ||
  fail "the home page's text: $(check text "$work/home.dom")"

# Following the link: the page its href names.
target=$(check href "$work/home.dom" "second page")
[ "$target" = "page-00001.html" ] || fail "the link leads to '$target'"
chrome --dump-dom "file://$work/site/$target" >"$work/second.dom" || fail "Chromium did not load $target"
[ "$(check heading "$work/second.dom")" = "Second" ] || fail "the linked page's name"
expected='The second page says hello, café.
Back home.'
[ "$(check text "$work/second.dom")" = "$expected" ] ||
  fail "the linked page's text: $(check text "$work/second.dom")"
[ "$(check href "$work/second.dom" "home")" = "index.html" ] || fail "the way back home"

# The screenshot: the page's blue, the link's yellow, the whole picture.
chrome --hide-scrollbars --window-size=800,240 --screenshot="$work/home.png" \
  "file://$work/site/index.html" >/dev/null || fail "Chromium took no screenshot"
read -r blue yellow red <<<"$(check count "$work/home.png" 0000AA FFFF55 FF5555)"
[ "$blue" -gt 100000 ] || fail "only $blue pixels of the page colour #0000AA"
[ "$yellow" -gt 20 ] || fail "only $yellow pixels of the link colour #FFFF55"
[ "$red" -ge $((24 * 16)) ] || fail "only $red pixels of the picture's #FF5555"
echo "web export: home page, followed link and screenshot as expected"
