#!/usr/bin/env bash
# JXInput with a display (the check's own Xvfb) on a session bus of the
# check's own that stops while JXInput starts:
#   ended: the bus is stopped the moment JXInput says "ready" (as its run
#          loop begins) and then killed, as a bus ending during a logout:
#          JXInput ends, through its end-of-program steps (status 0);
#   slow:  the bus is stopped for 3 s, once as JXInput is started and once
#          the moment it says "ready", and then let go: JXInput serves (the
#          terminal client composes through it) and ends on SIGTERM.
#   jxinput_start_bus_check.sh <build folder> <scratch folder> ended|slow
set -euo pipefail
here=$(dirname "$0")
. "$here/../../../platform/imk/tests/tmux_screen.sh"
build=$1
bin=$build/bin
scenario=$3
watched_scratch "$2"
private_folders "$scratch"
session=jxstartbus$$
xvfb= bus= server= reader=
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  for p in $server $bus; do kill -CONT "$p" 2>/dev/null || true; done
  # A JXInput that hangs does not end on SIGTERM either.
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait_until ended || kill -KILL "$server" 2>/dev/null || true
  fi
  if [ -n "$bus" ]; then kill -KILL "$bus" 2>/dev/null || true; fi
  for p in $reader $xvfb; do kill "$p" 2>/dev/null || true; done
  for p in $server $reader $xvfb; do wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

start_display "$scratch"
# The program chooses its platform (xcb) from DISPLAY.
unset QT_QPA_PLATFORM

# The bus listens in the check's runtime folder, not in /tmp: the check
# kills it, and a killed bus leaves its socket behind.
start_bus() {
  start_forked_bus --address="unix:dir=$XDG_RUNTIME_DIR"
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
}

# Starts JXInput under the connection name $1, its output going through a
# reader that copies it to $scratch/server.out; with $2 = ready, the reader
# stops the bus the moment the line "ready" comes (a wait on the file would
# come after JXInput's run loop has begun).
start_jxinput() {
  rm -f "$scratch/out" "$scratch/server.out"
  mkfifo "$scratch/out"
  /usr/bin/python3 - "$scratch/out" "$scratch/server.out" "$bus" "$2" <<'PY' &
import os, signal, sys
source = os.open(sys.argv[1], os.O_RDONLY)
bus, stop_at_ready = int(sys.argv[3]), sys.argv[4] == "ready"
seen = b""
with open(sys.argv[2], "wb") as copy:
    while True:
        chunk = os.read(source, 4096)
        if not chunk:
            break
        seen += chunk
        if stop_at_ready and b"ready" in seen.split(b"\n")[:-1]:
            os.kill(bus, signal.SIGSTOP)
            stop_at_ready = False
        copy.write(chunk)
        copy.flush()
PY
  reader=$!
  "$bin/JXInput" "$1" > "$scratch/out" 2>&1 &
  server=$!
}

ended() { ! kill -0 "$server" 2>/dev/null; }
said_ready() { grep -q '^ready$' "$scratch/server.out" 2>/dev/null; }

# Ends the serving JXInput with SIGTERM: it ends normally.
stop_jxinput() {
  kill -TERM "$server"
  local status=0
  wait "$server" || status=$?
  wait "$reader" || true
  server= reader=
  [ "$status" -eq 0 ] || { echo "JXInput ended on SIGTERM with status $status" >&2; cat "$scratch/server.out" >&2; exit 1; }
}

case $scenario in
  ended)
    start_bus
    start_jxinput JXInput_start_bus_$$ ready
    wait_until ready_or_ended "$server" "$scratch/server.out" || true
    said_ready || { echo "JXInput never said ready" >&2; cat "$scratch/server.out" >&2; exit 1; }
    kill -KILL "$bus"
    bus=
    wait_until ended || { echo "JXInput did not end after its session bus ended" >&2; exit 1; }
    status=0
    wait "$server" || status=$?
    server=
    [ "$status" -eq 0 ] || { echo "JXInput ended with status $status" >&2; cat "$scratch/server.out" >&2; exit 1; }
    ;;
  slow)
    for moment in start ready; do
      start_bus
      start_jxinput "JXInput_start_bus_${moment}_$$" "$moment"
      if [ "$moment" = start ]; then kill -STOP "$bus"; else wait_until ready_or_ended "$server" "$scratch/server.out" || true; fi
      sleep 3 # the bus is slow, not gone
      kill -CONT "$bus"
      wait_ready "$server" "$scratch/server.out"
      start_client "JXInput_start_bus_${moment}_$$" 60
      compose_and_clear n i
      tmux kill-session -t "$session"
      stop_jxinput
      kill -KILL "$bus"
      bus=
    done
    ;;
  *)
    echo "unknown scenario $scenario" >&2
    exit 2
    ;;
esac
echo "JXInput start-bus check ($scenario) passed"
