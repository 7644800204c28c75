#!/bin/bash
# What `make install` gives: the programs, the bundled databases, both
# manual pages, the source-format guide, the licence and bash completion,
# laid out under the prefix; the installed viewer finds its databases there
# with no set-up, and the completion offers them after /M=.
set -u
: "${MIRVO_BIN:?MIRVO_BIN must name the bin directory of a build}"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT INT TERM HUP
cmake --install "$MIRVO_BIN/.." --prefix "$prefix" >/dev/null || fail "cmake --install failed"

for file in bin/mirvo bin/mirvoc share/mirvo/help.qdb share/mirvo/tour.qdb \
  share/man/man1/mirvo.1 share/man/man1/mirvoc.1 share/doc/mirvo/source-format.md \
  share/doc/mirvo/LICENSE share/bash-completion/completions/mirvo \
  share/bash-completion/completions/mirvoc; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
! grep -q "@MIRVO_" "$prefix"/share/man/man1/*.1 || fail "a manual page names no place"
grep -qF "/share/doc/mirvo/source-format.md" "$prefix/share/man/man1/mirvoc.1" ||
  fail "mirvoc(1) does not say where the guide is"
grep -q "^MIT License" "$prefix/share/doc/mirvo/LICENSE" || fail "the licence is not MIT"

# The installed viewer finds the tour beside its bin directory: the start
# gets as far as wanting a terminal.
out=$(cd "$prefix" && env -i PATH=/usr/bin:/bin HOME="$prefix" "$prefix/bin/mirvo" /M=TOUR \
  </dev/null 2>&1)
case $out in
  *"needs a terminal"*) ;;
  *) fail "the installed viewer did not find the tour: $out" ;;
esac
"$prefix/bin/mirvo" --help >/dev/null || fail "mirvo --help did not exit 0"

names=$(cd "$prefix" && env -i PATH="$prefix/bin:/usr/bin:/bin" bash -c '
  . share/bash-completion/completions/mirvo
  COMP_WORDS=(mirvo /M=); COMP_CWORD=1; _mirvo; printf "%s\n" "${COMPREPLY[@]}"')
for name in /M=help /M=tour; do
  printf '%s\n' "$names" | grep -qxF "$name" || fail "completion does not offer $name: $names"
done
options=$(env -i PATH=/usr/bin:/bin bash -c '
  . "$0"; COMP_WORDS=(mirvoc --dec); COMP_CWORD=1; _mirvoc; printf "%s\n" "${COMPREPLY[@]}"' \
  "$prefix/share/bash-completion/completions/mirvoc")
[ "$options" = "--decompile" ] || fail "mirvoc completion: $options"
echo "PASS: install"
