#!/usr/bin/env bash
# A script check that runs itself again on a session bus of its own
# (on_own_session_bus, tools/check_scratch.sh) gets a bus that answers and
# listens in the check's scratch folder, also where that folder's path
# holds a space, characters the bus's address escapes and one of two
# bytes; cut by its CTest entry's timeout, which kills the bus with the
# check, it leaves nothing of it: neither the socket nor the folder.
#   own_session_bus_check.sh <scratch folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../platform/imk/tests/tmux_screen.sh"
watched_scratch "$1"
fail() {
  echo "FAIL: $1" >&2
  exit 1
}

# The check cut: it makes its scratch folder in $2, runs again on its own
# bus, asks the bus for its id, says where the bus listens (its address and
# the sockets in its scratch folder) and what it answered in $3, and waits
# for the timeout.
parent="$scratch/a b&c|é"
mkdir -p "$parent" "$scratch/ctest"
cat > "$scratch/cut.sh" << 'CUT'
#!/usr/bin/env bash
set -euo pipefail
. "$1/check_scratch.sh"
watched_scratch "$2"
on_own_session_bus "$@"
id=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetId)
{
  printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" "$id"
  find "$scratch" -maxdepth 1 -type s -name 'dbus-*'
} > "$3.new"
mv "$3.new" "$3"
exec sleep 600
CUT
chmod +x "$scratch/cut.sh"
said=$scratch/said
cat > "$scratch/ctest/CTestTestfile.cmake" << ENTRY
add_test(cut [==[$scratch/cut.sh]==] [==[$here/..]==] [==[$parent]==] [==[$said]==])
set_tests_properties(cut PROPERTIES TIMEOUT 20)
ENTRY
# The cut check makes a scratch folder and a bus of its own, not this
# check's: it carries a mark of its own, by which the processes of the
# entry still running when this check ends (it failed) are ended then.
cut_mark=JX_OWN_BUS_CHECK_CUT=$scratch
cut_processes() { grep -lszxF -- "$cut_mark" /proc/[0-9]*/environ | cut -d/ -f3 || true; }
no_cut_processes() { [ -z "$(cut_processes)" ]; }
end_cut() {
  local p
  for p in $(cut_processes); do kill -TERM "$p" 2> /dev/null && kill -CONT "$p" 2> /dev/null || true; done
  wait_until no_cut_processes && return 0
  for p in $(cut_processes); do kill -KILL "$p" 2> /dev/null || true; done
}
trap end_cut EXIT
env -u JX_CHECK_MARK -u JX_CHECK_OWN_BUS "$cut_mark" ctest --test-dir "$scratch/ctest" > "$scratch/ctest.out" 2>&1 &
ctest_pid=$!
wait_until [ -s "$said" ] || true
[ -s "$said" ] || fail "the cut check never reached its bus: $(cat "$scratch/ctest.out")"
address=$(sed -n 1p "$said")
id=$(sed -n 2p "$said")
socket=$(sed -n 3p "$said")
[ -n "$id" ] || fail "the bus did not answer"
# The address names the socket, escaped.
listened=${address#unix:path=}
listened=${listened%%,*}
listened=$(printf '%b' "${listened//%/\\x}")
[ -n "$socket" ] && [ "$listened" = "$socket" ] || fail "the bus listens at $address, not in the check's folder: $socket"
cut_scratch=$(dirname "$socket")
[ "$(dirname "$cut_scratch")" = "$parent" ] || fail "the bus's socket $socket is not in the cut check's scratch folder"
[ -S "$socket" ] || fail "no socket at $socket"

! wait "$ctest_pid" || fail "the CTest entry passed: $(cat "$scratch/ctest.out")"
grep -q Timeout "$scratch/ctest.out" || fail "the CTest entry did not time out: $(cat "$scratch/ctest.out")"
wait_until [ ! -e "$cut_scratch" ] || true
[ ! -e "$socket" ] || fail "the cut check's bus left its socket $socket"
[ ! -e "$cut_scratch" ] || fail "the cut check left its scratch folder $cut_scratch"
echo "a check cut on its own bus left nothing of it"
