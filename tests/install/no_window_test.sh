#!/usr/bin/env bash
# Runs the built program where no window can be opened and with its command
# line options, and checks what it prints, its exit status and what it leaves:
#
#   no_window_test.sh <program>
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/brisquel_nowindow_XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

home=$work/home
mkdir -p "$home/Documents" "$home/run"
chmod 700 "$home/run"

# run <name> <env...> -- <args...>: the program's stdout, stderr and status.
run() {
  local name=$1; shift
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${envs[@]}" HOME="$home" \
    LSAN_OPTIONS="suppressions=$here/lsan_libraries.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    timeout 20 "$program" "$@" > "$work/$name.out" 2> "$work/$name.err"
  echo $? > "$work/$name.status"
}
status() { cat "$work/$1.status"; }

# No display: one line saying why, status 1, and neither the lock nor the
# socket a second copy would look for. Started outside a user session
# (XDG_RUNTIME_DIR unset) the libraries' notes about it stay off the terminal.
for session in with without; do
  if [ $session = with ]; then run nodisplay XDG_RUNTIME_DIR="$home/run" --
  else run nodisplay -u XDG_RUNTIME_DIR --; fi
  [ "$(status nodisplay)" = 1 ] || fail "$session session: exit status $(status nodisplay), not 1"
  [ "$(cat "$work/nodisplay.err")" = "brisquel: cannot open a window: no display to show it on (DISPLAY is not set)" ] ||
    fail "$session session: stderr was: $(cat "$work/nodisplay.err")"
  [ ! -s "$work/nodisplay.out" ] || fail "$session session: stdout was: $(cat "$work/nodisplay.out")"
  [ ! -e "$home/Documents/Brisquel/Brisquel.lock" ] || fail "$session session: Brisquel.lock was left behind"
  # The socket would be in the runtime folder (checked with a session only:
  # without one it would be among other programs' in /tmp).
  [ -z "$(ls -A "$home/run")" ] || fail "$session session: the runtime folder holds $(ls -A "$home/run")"
  # Nothing was started: no database was made.
  [ -z "$(ls "$home/Documents/Brisquel" 2>/dev/null)" ] || fail "$session session: files were made: $(ls "$home/Documents/Brisquel")"
done

# A display that does not answer: the same, naming it.
run deaddisplay DISPLAY=:59999 XDG_RUNTIME_DIR="$home/run" --
[ "$(status deaddisplay)" = 1 ] || fail "dead display: exit status $(status deaddisplay), not 1"
[ "$(cat "$work/deaddisplay.err")" = 'brisquel: cannot open a window: cannot connect to the X display ":59999"' ] ||
  fail "dead display: stderr was: $(cat "$work/deaddisplay.err")"
[ ! -e "$home/Documents/Brisquel/Brisquel.lock" ] || fail "dead display: Brisquel.lock was left behind"

# --help and --version print on stdout and end with 0, without a window.
run help -- --help
[ "$(status help)" = 0 ] || fail "--help: exit status $(status help)"
head -n 1 "$work/help.out" | grep -qx 'Usage: brisquel \[--help | --version\]' || fail "--help: $(head -n 1 "$work/help.out")"
grep -q -- '--version' "$work/help.out" || fail "--help does not name --version"
[ ! -s "$work/help.err" ] || fail "--help wrote to stderr: $(cat "$work/help.err")"
run version -- --version
[ "$(status version)" = 0 ] || fail "--version: exit status $(status version)"
[ "$(cat "$work/version.out")" = "brisquel 1.26" ] || fail "--version printed: $(cat "$work/version.out")"

# Anything else: a short message on stderr and status 2.
run bogus -- --frobnicate
[ "$(status bogus)" = 2 ] || fail "--frobnicate: exit status $(status bogus), not 2"
head -n 1 "$work/bogus.err" | grep -qx "brisquel: unknown option '--frobnicate'" || fail "--frobnicate: $(cat "$work/bogus.err")"
[ ! -s "$work/bogus.out" ] || fail "--frobnicate wrote to stdout"

[ -z "$(ls "$home/Documents/Brisquel" 2>/dev/null)" ] || fail "files were made: $(ls "$home/Documents/Brisquel")"
if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "no window: reported, status 1, nothing left; --help, --version and a wrong option answered"
