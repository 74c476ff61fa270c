#!/usr/bin/env bash
# A test program ended before its end leaves nothing behind, however it is
# ended: its CTest entry's process tree ended as CTest's timeout ends it
# (every process below the entry, found by parent id, the deepest first),
# a real CTest entry whose time runs out, the test process alone killed
# (as a crash ends it, leaving the programs it started running), the
# whole run killed at once the moment its bus folder in /tmp is made, or
# the moment its test process's folder appears (an end as the process
# starts). Nothing
# of it stays: its private folders (below its temporary folder, and its
# short folder in /tmp), the sockets of its buses (the run's own and a
# private one), the programs its tests started, its watches.
#   killed_test_process_check.sh <test program> <test filter> <scratch folder> [<server>]
# The program runs the tests the filter names over and over, whole, as its
# CTest entry runs it (tools/run-whole.sh). With <server> (a program's name
# as /proc shows it, 15 characters at most) its tests start that program,
# and the program is ended while one runs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../platform/imk/tests/tmux_screen.sh"
program=$(realpath "$1")
filter=$2
watched_scratch "$3"
server=${4:-}
mark=JX_KILLED_TEST_PROCESS_CHECK=$$
unset JX_KEEP_TEST_DIRS
# run-whole.sh writes its log beside the program's build tree: run through
# a link in the scratch folder, the program's log is the check's own.
mkdir -p "$scratch/bin" "$scratch/ctest"
name=$(basename "$program")
ln -s "$program" "$scratch/bin/$name"
log=$scratch/Testing/whole/$name.log
whole=$here/../../../tools/run-whole.sh

fail() {
  echo "FAIL: $1" >&2
  exit 1
}
# The processes started with the mark in their environment.
marked() { grep -lszx -- "$mark" /proc/[0-9]*/environ | cut -d/ -f3 || true; }
# Ends the processes of the runs as the watches end them, each only while
# it is still the process found (a bus daemon ended with TERM removes its
# socket). What a failed run made goes too.
cleanup() {
  jx_end_marked "$mark" > /dev/null
  [ ! -f "$scratch/made" ] || sort -u "$scratch/made" | while read -r path; do rm -rf -- "$path"; done
  rm -rf "$scratch"
}
trap cleanup EXIT

none_marked() { [ -z "$(marked)" ]; }
# Whether the process $1, started by this script, has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }
# Whether the run $1 has ended or got as far as its log.
run_over() { ended "$1" || [ -e "$log" ]; }
# The test process (the program's own, not one it runs again).
test_process() {
  local p
  for p in $(marked); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$program" ] && [ "$(readlink "/proc/$(ppid "$p")/exe" 2>/dev/null)" != "$program" ] &&
      echo "$p" && return 0
  done
  return 1
}
ppid() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  set -- $stat
  echo "$2"
}
runs() {
  local p
  for p in $(marked); do [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$1" ] && return 0; done
  return 1
}
# Its tests run (its folders are made) and, when named, its server runs.
started() { test_process > /dev/null && grep -q '^\[       OK \]' "$log" 2>/dev/null && { [ -z "$server" ] || runs "$server"; }; }

# The run's bus folder: mktemp as the system's, but a folder made as
# /tmp/jxwhole-* is written down the moment it stands (however soon the run
# is ended after), and with $JX_KILL_AT_BUS_FOLDER (a process group, checked)
# that group is killed at once.
mkdir -p "$scratch/stand-in"
cat > "$scratch/stand-in/mktemp" << STAND_IN
#!/bin/sh
made=\$($(command -v mktemp) "\$@") || exit
case \$made in /tmp/jxwhole-*)
  echo "\$made" >> "$scratch/made"
  case \${JX_KILL_AT_BUS_FOLDER:-} in '' | *[!0-9]* | 0* | 1) ;; *) kill -s KILL -- "-\$JX_KILL_AT_BUS_FOLDER" ;; esac ;;
esac
echo "\$made"
STAND_IN
chmod +x "$scratch/stand-in/mktemp"

# The folders of the run's test processes, a line each: each root in the
# temporary folder and the short folder in /tmp named after it.
test_folders() {
  local root
  for root in "$tmp"/jxtest-*; do
    [ -e "$root" ] || continue
    printf '%s\n' "$root"
    ls -d /tmp/jxrun-"${root##*-}"-* 2>/dev/null || true
  done
}
# The paths of the sockets the bus daemons listen on, a line each.
bus_sockets() {
  local p inode
  for p in $(marked); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = dbus-daemon ] || continue
    for inode in $(find "/proc/$p/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n'); do
      awk -v inode="$inode" '$7 == inode && $8 != "" { print $8 }' /proc/net/unix
    done
  done | sort -u
}
# Writes down what the run has made so far: its folders and sockets.
note() {
  test_folders >> "$scratch/made"
  local socket
  for socket in $(bus_sockets); do printf '%s\n' "$socket" "$(dirname "$socket")" >> "$scratch/made"; done
}
# Stops process $1, ends every process below it, found by parent id, the
# deepest first, then it: as CTest ends a test whose time is up.
kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null || true
  for child in $(ps -o pid= --ppid "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null || true
}
# Starts the run in the background ($whole_pid: the entry's process) and
# waits until it has started, then stops the test process with its server
# running (a server ends with its test).
start_run() {
  : > "$scratch/made"
  rm -f "$log"
  env "$mark" TMPDIR="$tmp" GTEST_FILTER="$filter" "$whole" "$scratch/bin/$name" --gtest_repeat=1000000 \
    > "$scratch/out" 2>&1 &
  whole_pid=$!
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    wait_until started || fail "the test process did not start its tests ($how, $tmp): $(tail -n 20 "$log" 2>&1)"
    test=$(test_process) || continue
    kill -STOP "$test"
    { [ -z "$server" ] || runs "$server"; } && break
    kill -CONT "$test"
  done
  note
}
# Every process of the run has ended, and what it made has gone.
check_gone() {
  wait_until none_marked || fail "processes of the run outlived it ($how, $tmp): $(marked | tr '\n' ' ')"
  local path
  while read -r path; do
    [ ! -e "$path" ] || fail "the run left $path ($how)"
  done < <(sort -u "$scratch/made")
  [ -n "${bus_unseen:-}" ] || grep -q '^/tmp/jxwhole-' "$scratch/made" ||
    fail "no bus folder of the run's own in /tmp was seen ($how)"
  [ -z "$(ls -A "$tmp")" ] || fail "the run left $(ls -A "$tmp") in its temporary folder ($how)"
}

# A temporary folder with a short path, and one of 200 characters, whose
# private root is too long for sockets and for the engine's paths below it.
long=$scratch/$(printf 'q%.0s' $(seq 1 $((200 - ${#scratch} - 1))))
for tmp in "$scratch/short" "$long"; do
  mkdir -p "$tmp"
  how="the entry's processes ended as CTest ends them"
  start_run
  kill_tree "$whole_pid"
  wait "$whole_pid" 2>/dev/null || true
  check_gone
  [ "$tmp" != "$long" ] || grep -q '^/tmp/jxrun-' "$scratch/made" || fail "no short folder in /tmp below a long TMPDIR"

  how="the test process alone killed"
  start_run
  kill -KILL "$test"
  wait "$whole_pid" 2>/dev/null || true
  check_gone

  # A CTest entry whose time runs out, whenever that is.
  how="a CTest entry timed out"
  : > "$scratch/made"
  cat > "$scratch/ctest/CTestTestfile.cmake" << ENTRY
add_test(timed_out [==[$whole]==] [==[$scratch/bin/$name]==] --gtest_repeat=1000000)
set_tests_properties(timed_out PROPERTIES TIMEOUT 5
  ENVIRONMENT [==[$mark;PATH=$scratch/stand-in:$PATH;TMPDIR=$tmp;GTEST_FILTER=$filter]==])
ENTRY
  ctest --test-dir "$scratch/ctest" > "$scratch/ctest.out" 2>&1 &
  ctest_pid=$!
  while kill -0 "$ctest_pid" 2>/dev/null; do
    note
    sleep 0.2
  done
  ! wait "$ctest_pid" || fail "the CTest entry passed: $(cat "$scratch/ctest.out")"
  grep -q Timeout "$scratch/ctest.out" || fail "the CTest entry did not time out: $(cat "$scratch/ctest.out")"
  check_gone

  # The whole run killed at once (its process group) the moment its bus
  # folder stands, before it has gone further.
  how="the run killed as its bus folder was made"
  : > "$scratch/made"
  rm -f "$log"
  setsid sh -c 'exec env JX_KILL_AT_BUS_FOLDER=$$ "$@"' _ "$mark" PATH="$scratch/stand-in:$PATH" TMPDIR="$tmp" \
    GTEST_FILTER="$filter" "$whole" "$scratch/bin/$name" --gtest_repeat=1000000 > "$scratch/out" 2>&1 &
  group=$!
  # Its end is awaited below, not reported as a job's.
  disown "$group"
  # The kill comes before the run has begun its log: a run that gets as far
  # as its log was not killed, and is ended here.
  wait_until run_over "$group" || true
  if ! ended "$group"; then
    kill -KILL -- "-$group" 2>/dev/null || true
    fail "the run was not killed as its bus folder was made ($how): $(cat "$scratch/out")"
  fi
  grep -q '^/tmp/jxwhole-' "$scratch/made" || fail "the run made no bus folder in /tmp ($how): $(cat "$scratch/out")"
  check_gone

  # The whole run killed at once (its process group) the moment its test
  # process's folder appears, before the test process has gone further:
  # whatever moment an end comes, no folder stands that nothing removes.
  how="the run killed as its folder appeared"
  for _ in 1 2 3; do
    : > "$scratch/made"
    rm -f "$log"
    setsid env "$mark" TMPDIR="$tmp" GTEST_FILTER="$filter" "$whole" "$scratch/bin/$name" --gtest_repeat=1000000 \
      > "$scratch/out" 2>&1 &
    group=$!
    until compgen -G "$tmp/jxtest-*" > /dev/null || ! kill -0 "$group" 2>/dev/null; do :; done
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
    note
    bus_unseen=1 check_gone
  done
done
echo "killed test process check passed"
