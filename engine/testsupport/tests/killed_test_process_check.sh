#!/usr/bin/env bash
# A test process killed in the middle of its tests, as CTest's timeout kills
# one, leaves nothing behind: its private folders go (below its temporary
# folder, and its runtime folder in /tmp when the temporary folder's path is
# too long for sockets below it), and so does the session bus of its own it
# started.
#   killed_test_process_check.sh <test program> <test filter> <scratch folder>
# The program runs the tests the filter names over and over until killed;
# it must start a session bus of its own.
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
program=$1
filter=$2
scratch=$(mktemp -d -p "$(cd "$3" && pwd)")
mark=JX_KILLED_TEST_PROCESS_CHECK=$$
unset JX_KEEP_TEST_DIRS

fail() {
  echo "FAIL: $1" >&2
  exit 1
}
# The processes started with the mark in their environment.
marked() { grep -lzx -- "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true; }
# (A bus daemon ended with TERM removes its socket.)
cleanup() {
  for p in $(marked); do kill -TERM "$p" 2>/dev/null || true; done
  wait_until none_marked || true
  for p in $(marked); do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# The folders named by a marked process that watches the test process, a
# line each.
# (Its arguments: sh, -c, the script, jxtest-watch, the folders.)
watched_folders() {
  local p words
  for p in $(marked); do
    mapfile -d '' words < "/proc/$p/cmdline" 2>/dev/null || continue
    [ "${#words[@]}" -gt 4 ] && [ "${words[3]}" = jxtest-watch ] && printf '%s\n' "${words[@]:4}"
  done
  return 0
}
has_bus() {
  local p
  for p in $(marked); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = dbus-daemon ] && return 0
  done
  return 1
}
# Its tests run (its folders are made) and its bus serves.
started() { grep -q '^\[       OK \]' "$scratch/out" && has_bus; }
none_marked() { [ -z "$(marked)" ]; }
gone() {
  local folder
  for folder in "$@"; do [ ! -e "$folder" ] || return 1; done
}

# A temporary folder with a short path, and one with a path too long for a
# runtime folder below it.
long=$scratch/$(printf 'q%.0s' $(seq 1 60))
for tmp in "$scratch/short" "$long"; do
  mkdir -p "$tmp"
  # Emptied here: the new process would empty it only after the fork.
  : > "$scratch/out"
  env "$mark" TMPDIR="$tmp" "$program" --gtest_filter="$filter" --gtest_repeat=-1 >> "$scratch/out" 2>&1 &
  test=$!
  wait_until started || fail "the test process did not start its tests and its bus ($tmp)"
  # Its private root, and its runtime folder when that is in /tmp.
  folders=("$tmp"/jxtest-*)
  mapfile -t -O 1 folders < <(watched_folders | grep '^/tmp/jxrun-' || true)
  [ -d "${folders[0]}" ] || fail "no private root in $tmp"
  kill -KILL "$test"
  wait "$test" 2>/dev/null || true
  wait_until none_marked || fail "the test process's bus or watch outlived it: $(marked | tr '\n' ' ')"
  gone "${folders[@]}" || fail "the killed test process left its folders: ${folders[*]}"
  [ -z "$(ls -A "$tmp")" ] || fail "the killed test process left $(ls -A "$tmp") in its temporary folder"
  [ "$tmp" != "$long" ] || [ "${#folders[@]}" = 2 ] || fail "no runtime folder in /tmp was watched below a long TMPDIR"
done
echo "killed test process check passed"
