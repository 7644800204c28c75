# Shared functions of the end-to-end scripts. Each script sources this, then
# starts one program in its own tmux server (a unique -L name, no
# configuration file, a fixed size, a set TERM, a clean environment) and
# checks the pane. Every wait polls capture-pane against a deadline; the
# server is killed on every way out.
#
#   . "$(dirname "$0")/e2e_common.sh" || exit 1
#   e2e_start mirvo-keys
#   e2e_key F1 -59

set -u

: "${MIRVO_BIN:?MIRVO_BIN must name the bin directory of a build}"
E2E_NAME="mirvo-e2e-$(basename "$0" .sh)-$$"
E2E_BASE_NAME=$E2E_NAME
E2E_TERM=${E2E_TERM:-tmux-256color}
E2E_COLUMNS=${E2E_COLUMNS:-100}
E2E_ROWS=${E2E_ROWS:-40}
E2E_DEADLINE=${E2E_DEADLINE:-15}
E2E_HOME=$(mktemp -d)

e2e_tmux() {
  env -i PATH=/usr/bin:/bin HOME="$E2E_HOME" LANG=C.UTF-8 TERM=xterm-256color \
    tmux -u -L "$E2E_NAME" -f /dev/null "$@"
}

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_HOME"
}
trap e2e_cleanup EXIT INT TERM HUP

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "---- the pane:" >&2
  e2e_tmux capture-pane -p -t e2e >&2 2>/dev/null || true
  exit 1
}

# e2e_start PROGRAM [ARGUMENTS...]: runs $MIRVO_BIN/PROGRAM in a fresh pane
# under a shell that reports how it ended ("ended status=N") and stays, so
# the terminal's state after the program can be read. It runs in the
# directory E2E_DIR when that is set.
e2e_start() {
  local program="$MIRVO_BIN/$1"
  shift
  [ -x "$program" ] || e2e_fail "no program $program"
  local command="env -i PATH=/usr/bin:/bin HOME=$E2E_HOME LANG=C.UTF-8 TERM=$E2E_TERM"
  command="$command ${E2E_ENV:-} $program $*; echo ended status=\$?; exec sleep 1000"
  e2e_tmux new-session -d -s e2e ${E2E_DIR:+-c "$E2E_DIR"} -x "$E2E_COLUMNS" -y "$E2E_ROWS" \
    "sh -c '$command'" || e2e_fail "tmux did not start"
}

# The program's process id (the pane's shell runs it as its one child).
e2e_program_pid() {
  local shell children
  shell=$(e2e_pane '#{pane_pid}')
  children=$(cat "/proc/$shell/task/$shell/children" 2>/dev/null)
  echo "${children%% *}"
}

e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

# e2e_wait_grep GREP-FLAG PATTERN FAILURE: waits until grep with the flag
# finds PATTERN in the pane.
e2e_wait_grep() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_screen | grep -q "$1" -- "$2"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "$3"
    sleep 0.05
  done
}

# e2e_wait_for TEXT: waits until TEXT shows anywhere in the pane.
e2e_wait_for() { e2e_wait_grep -F "$1" "\"$1\" did not show"; }

# e2e_wait_match REGEX: waits until a line of the pane matches the extended
# regular expression REGEX.
e2e_wait_match() { e2e_wait_grep -E "$1" "no line matches $1"; }

# The pane's last line that contains TEXT.
e2e_last_line() { e2e_screen | grep -F -- "$1" | tail -n 1; }

# e2e_wait_last PREFIX EXPECTED: waits until the last line with PREFIX
# reads PREFIX followed by EXPECTED and a blank or the end of the line.
e2e_wait_last() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while :; do
    case "$(e2e_last_line "$1") " in
      *"$1$2 "*) return 0 ;;
    esac
    [ "$SECONDS" -lt "$deadline" ] ||
      e2e_fail "expected $1$2, the last line is: $(e2e_last_line "$1")"
    sleep 0.05
  done
}

# e2e_key TMUX-KEY CODE: presses the key and expects the key test program
# to report code=CODE. The previous report must differ, so that a report
# left from before cannot pass for this one.
e2e_key() {
  case "$(e2e_last_line "code=") " in
    *"code=$2 "*) e2e_fail "the previous key also gave code=$2: reorder the keys" ;;
  esac
  e2e_tmux send-keys -t e2e "$1"
  e2e_wait_last "code=" "$2"
}

# e2e_bytes STRING: the pane receives STRING as it stands (mouse reports).
e2e_bytes() { e2e_tmux send-keys -t e2e -l "$1"; }

e2e_pane() { e2e_tmux display-message -p -t e2e "$1"; }

# e2e_wait_pane FORMAT VALUE: waits until the tmux FORMAT reads VALUE.
e2e_wait_pane() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until [ "$(e2e_pane "$1")" = "$2" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "$1 is $(e2e_pane "$1"), not $2"
    sleep 0.05
  done
}

# e2e_wait_exit STATUS: waits for the program to end with STATUS (128 + N
# for signal N, as the shell reports it).
e2e_wait_exit() {
  e2e_wait_for "ended status="
  local ended
  ended=$(e2e_last_line "ended status=")
  [ "$ended" = "ended status=$1" ] || e2e_fail "expected status $1: $ended"
}

# e2e_wait_crash SIGNAL: waits for the program to die of SIGNAL, or, in a
# sanitizer build, for the sanitizer's report of it (which exits 1).
e2e_wait_crash() {
  e2e_wait_for "ended status="
  local ended
  ended=$(e2e_last_line "ended status=")
  [ "$ended" = "ended status=$((128 + $(kill -l "$1")))" ] && return 0
  [ "$ended" = "ended status=1" ] && e2e_screen | grep -q "Sanitizer" && return 0
  e2e_fail "expected death by SIG$1: $ended"
}

# The terminal is as the program found it: main screen, cursor shown, no
# mouse reporting, normal keypad.
e2e_expect_restored() {
  local state
  state=$(e2e_pane 'alt=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag} keypad=#{keypad_flag}#{keypad_cursor_flag}')
  [ "$state" = "alt=0 cursor=1 mouse=0000 keypad=00" ] || e2e_fail "terminal not restored: $state"
}

# The viewer's page title on its frame's top row ("┤Name├"), empty when
# no viewer frame shows there.
e2e_viewer_title() { e2e_screen | sed -n 2p | grep -o '┤[^├]*├'; }

# e2e_wait_title TITLE: waits until the viewer shows the page TITLE.
e2e_wait_title() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until [ "$(e2e_viewer_title)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the viewer did not show $1 (shows $(e2e_viewer_title))"
    sleep 0.05
  done
}

# e2e_wait_short_name NAME [BEFORE]: the database's short name ends the menu
# bar, after BEFORE (an extended pattern; "Help +" for the name alone).
e2e_wait_short_name() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while ! e2e_screen | sed -n 1p | grep -qE -- "${2:-}│ $1 *\$"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the menu bar does not name $1${2:+ alone}"
    sleep 0.05
  done
}

# e2e_wait_other_title TITLE: waits until the viewer shows a page other
# than TITLE, and prints its title.
e2e_wait_other_title() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  until [ -n "$(e2e_viewer_title)" ] && [ "$(e2e_viewer_title)" != "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the viewer still shows $1"
    sleep 0.05
  done
  e2e_viewer_title
}

# e2e_wait_shell PROMPT: waits until no viewer frame shows and a line
# holds PROMPT (the resident viewer gave the shell back).
e2e_wait_shell() {
  local deadline=$((SECONDS + E2E_DEADLINE))
  while [ -n "$(e2e_viewer_title)" ] || [ -z "$(e2e_last_line "$1")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the shell did not come back"
    sleep 0.05
  done
}

# Keys to the program, as tmux names them ("Enter", "F4", "C-c", text).
e2e_send() { e2e_tmux send-keys -t e2e "$@"; }

# e2e_choose_file ENTRY: on the file list (F9), moves from the current
# database's entry (the checked one) to the entry that reads ENTRY and
# chooses it. The list's entries are one a line in its box.
e2e_file_entries() { e2e_screen | grep -oE "█ (√| )  [^ █][^█]*" | sed 's/^█ //; s/ *$//'; }
e2e_choose_file() {
  e2e_wait_for "<< File List >>"
  e2e_wait_for "$1"
  local current target
  current=$(e2e_file_entries | grep -n "^√" | cut -d: -f1)
  target=$(e2e_file_entries | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
  [ -n "$current" ] && [ -n "$target" ] || e2e_fail "the file list lacks its entries"
  while [ "$current" -lt "$target" ]; do e2e_send Down; current=$((current + 1)); done
  while [ "$current" -gt "$target" ]; do e2e_send Up; current=$((current - 1)); done
  e2e_send Enter
}

# e2e_viewer_on TITLE: waits for the page TITLE in the window's border.
e2e_viewer_on() { e2e_wait_for "┤$1├"; }

# e2e_compile PATH SOURCE: compiles the mirvoc source SOURCE (its backslash
# escapes, \n and \xHH, expanded as printf %b does) into PATH.qdb, with the
# source beside it as PATH.mvs; PATH's folder is made when missing.
e2e_compile() {
  mkdir -p "$(dirname "$1")"
  printf '%b' "$2" >"$1.mvs"
  local report
  report=$("$MIRVO_BIN/mirvoc" -q "$1.mvs" -o "$1.qdb" 2>&1) ||
    e2e_fail "mirvoc could not compile $1.mvs: $report"
}

# e2e_topic_search [TOPIC]: opens Goto, Topic Search and waits for its box;
# with TOPIC, types it and presses Enter.
e2e_topic_search() {
  e2e_send M-g
  e2e_wait_for "Find Again  Shft-F4"
  e2e_send s
  e2e_wait_for "┤Search All Databases├"
  e2e_wait_for "Indexed Topic:"
  if [ $# -gt 0 ]; then
    e2e_send -l "$1"
    e2e_send Enter
  fi
}

# e2e_start_tour: starts the viewer on the bundled tour and goes past its
# title page to the contents.
e2e_start_tour() {
  e2e_start mirvo /M=tour
  e2e_wait_for "Press any key to continue..."
  e2e_send Space
  e2e_wait_title "┤Contents├"
}

# e2e_tour_long_page: from the tour's contents, opens "A long page" and
# scrolls it down a screen.
e2e_tour_long_page() {
  e2e_send a
  sleep 0.1
  e2e_send Enter
  e2e_wait_title "┤A long page├"
  e2e_send PgDn
  e2e_wait_for "15  Home and End jump to the first"
}

# A script of several cases: ends the last case's server and names the next
# one's after the script and NAME (default: the case's number).
e2e_next_case() {
  e2e_tmux kill-server
  e2e_case_number=$((${e2e_case_number:-0} + 1))
  E2E_NAME="$E2E_BASE_NAME-${1:-$e2e_case_number}"
}

e2e_pass() { echo "PASS: $(basename "$0" .sh)"; }
