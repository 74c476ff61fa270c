#!/usr/bin/env bash
# Types into JXInput through its Fcitx 5 addon: JXInput serves a connection
# name of its own on the session bus, and jxinput_fcitx5_client runs Fcitx 5
# in its own process with the test frontend and the addon from the build
# tree. Then the client's log (which holds the addon's lines) must name
# each kind of refused or ignored input once, and neither log may show
# typed text.
#   jxinput_fcitx5_check.sh <build folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
watched_scratch "$2"
# The client posts a preference notice, which every input method on the
# session bus would act on: the check runs on a session bus of its own.
on_own_session_bus "$@"
build=$1
private_folders "$scratch"
name=JXInput_fcitx5_check_$$

"$build/bin/JXInput" "$name" > "$scratch/server.out" 2>&1 &
server=$!
# The bus daemon of this check alone: the client stops it for a moment.
bus=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus | awk '{print $2}')
cleanup() {
  kill -CONT "$bus" "$server" 2>/dev/null || true
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
wait_ready "$server" "$scratch/server.out"

status=0
# A loaded test machine may take longer than the addon's 150 ms to answer a
# key; the check is about what the answers do, so it allows two seconds.
# The client also stops JXInput (JX_SERVER_PID) past that wait.
JX_BUS_DAEMON_PID=$bus JX_SERVER_PID=$server JX_IMK_CONNECTION=$name JX_IMK_TIMEOUT_MS=2000 \
  "$build/tests/jxinput_fcitx5_client" > "$scratch/client.log" 2>&1 || status=1
kill -TERM "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true

# The addon's own lines; the test frontend logs the commits it sees.
grep 'IMKFcitx' "$scratch/client.log" > "$scratch/addon.log" || true
for kind in "unknown key code" "no character" "surrounding text that is not sound"; do
  n=$(grep -c "$kind" "$scratch/addon.log" || true)
  if [ "$n" != 1 ]; then
    echo "FAIL: the addon's log names \"$kind\" $n times, not once"
    status=1
  fi
done
for typed in nihao zhongwen hello 你好; do
  if grep -q "$typed" "$scratch/addon.log" "$scratch/server.out"; then
    echo "FAIL: a log shows typed text"
    status=1
  fi
done
if [ $status != 0 ]; then
  echo "--- client"
  cat "$scratch/client.log"
  echo "--- JXInput"
  cat "$scratch/server.out"
else
  echo "JXInput Fcitx 5 check passed: $(grep -c '^ok:' "$scratch/client.log") checks"
fi
exit $status
