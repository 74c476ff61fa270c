#!/usr/bin/env bash
# Types into JXInput through IBus with no display: a private ibus-daemon
# (no panel, in-memory configuration) finds JXInput's component in the
# build tree and starts `JXInput --ibus` on first use; the libibus client
# jxinput_ibus_client drives one input context.
#   jxinput_ibus_check.sh <build folder> <scratch folder> <ibus-daemon> [scenario]
# Scenarios:
#   typing (the default): the client's whole typing scenario; then the
#     daemon's log (which holds JXInput's standard error) must show each
#     kind of refused input once and none of the typed text.
#   restart: a candidate chosen through IBus comes first, and still does
#     after `ibus restart` stopped that JXInput and the daemon started a
#     fresh one.
#   reconnect: with a JXInput already serving the bus name, `JXInput --ibus`
#     started by hand serves IBus too, and after `ibus restart` serves the
#     new daemon without a restart of its own (the daemon starts none).
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
build=$1
scratch=$(mktemp -d -p "$2")
daemon_program=$3
scenario=${4:-typing}
private_folders "$scratch"
mkdir -p "$scratch/components"
# The in-memory configuration service, so that nothing needs dconf.
if [ -f /usr/share/ibus/component/memconf.xml ]; then
  cp /usr/share/ibus/component/memconf.xml "$scratch/components/"
fi
export IBUS_COMPONENT_PATH="$build/share/ibus/component:$scratch/components"
export IBUS_ADDRESS="unix:path=$scratch/ibus.sock" IBUS_ADDRESS_FILE="$scratch/ibus-address"
export XDG_CACHE_HOME="$scratch/cache" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset DISPLAY WAYLAND_DISPLAY

"$daemon_program" --address="$IBUS_ADDRESS" --cache=none --panel=disable --emoji-extension=disable \
  --config=default --desktop=none --verbose > "$scratch/daemon.log" 2>&1 &
daemon=$!
others=()
# The JXInput processes serving this daemon (they carry its address), by pid.
engines() {
  for pid in $(pgrep -f "^$build/bin/JXInput --ibus"); do
    if grep -qz "^IBUS_ADDRESS=$IBUS_ADDRESS\$" "/proc/$pid/environ" 2>/dev/null; then echo "$pid"; fi
  done | sort -n | tr '\n' ' '
}
cleanup() {
  # shellcheck disable=SC2046
  kill -TERM "$daemon" "${others[@]}" $(engines) 2>/dev/null || true
  wait "$daemon" "${others[@]}" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 1 200); do
  [ -S "$scratch/ibus.sock" ] && break
  sleep 0.05
done

client=$build/tests/jxinput_ibus_client
# `ibus restart`, back once the restarted daemon wrote its address (a new
# guid) into the address file.
address() { grep -s '^IBUS_ADDRESS=' "$IBUS_ADDRESS_FILE" || true; }
restart_daemon() {
  local before
  before=$(address)
  ibus restart > /dev/null 2>&1 || fail "ibus restart"
  for _ in $(seq 1 200); do
    local now
    now=$(address)
    [ -n "$now" ] && [ "$now" != "$before" ] && return 0
    sleep 0.05
  done
  fail "ibus-daemon did not come back"
}
fail() {
  echo "FAIL: $1"
  echo "--- ibus-daemon and JXInput log"
  cat "$scratch/daemon.log" "$scratch"/*.out 2>/dev/null || true
  exit 1
}
# Waits up to 10 s for `engines` to give $1.
wait_engines() {
  for _ in $(seq 1 200); do
    [ "$(engines)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

case $scenario in
  restart)
    "$client" learn "$scratch/chosen" || fail "learning through IBus"
    first=$(engines)
    [ -n "$first" ] || fail "no JXInput served IBus"
    restart_daemon
    wait_engines "" || fail "the restarted daemon did not stop JXInput"
    "$client" recall "$scratch/chosen" || fail "the choice is lost after ibus-daemon restarted"
    now=$(engines)
    [ -n "$now" ] && [ "$now" != "$first" ] || fail "no fresh JXInput served the restarted daemon"
    # A daemon that dies without stopping its engine process: that ends too.
    kill -KILL "$daemon"
    wait_engines "" || fail "JXInput outlived the daemon that started it"
    exit 0
    ;;
  reconnect)
    # A connection name of its own: other checks may run beside this one.
    name=JXInput_ibus_check_$$
    "$build/bin/JXInput" "$name" > "$scratch/plain.out" 2>&1 &
    others+=($!)
    wait_ready "${others[0]}" "$scratch/plain.out" || fail "JXInput did not start"
    "$build/bin/JXInput" --ibus "$name" > "$scratch/ibus.out" 2>&1 &
    others+=($!)
    wait_ready "${others[1]}" "$scratch/ibus.out" || fail "JXInput --ibus did not start beside another JXInput"
    "$client" nihao || fail "typing through JXInput started by hand"
    [ "$(engines)" = "${others[1]} " ] || fail "the daemon started a JXInput of its own"
    restart_daemon
    "$client" nihao || fail "typing after ibus-daemon restarted"
    [ "$(engines)" = "${others[1]} " ] || fail "JXInput --ibus did not serve the restarted daemon itself"
    kill -0 "${others[0]}" || fail "the other JXInput ended"
    exit 0
    ;;
esac

status=0
"$build/tests/jxinput_ibus_client" || status=1
# JXInput leaves when the daemon goes; its log is then complete.
kill -TERM "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
wait_engines "" || true

log="$scratch/daemon.log"
for kind in "unknown key code" "no character" "cursor outside the text"; do
  n=$(grep -c "IBus: .*$kind" "$log" || true)
  if [ "$n" != 1 ]; then
    echo "FAIL: the log names \"$kind\" $n times, not once"
    status=1
  fi
done
for typed in nihao zhongwen hello 你好; do
  if grep -q "$typed" "$log"; then
    echo "FAIL: the log shows typed text"
    status=1
  fi
done
if [ $status != 0 ]; then
  echo "--- ibus-daemon and JXInput log"
  cat "$log"
fi
exit $status
