#!/usr/bin/env bash
# Types into JXInput through IBus with no display: a private ibus-daemon
# (no panel, in-memory configuration) finds JXInput's component in the
# build tree and starts `JXInput --ibus` on first use; the libibus client
# jxinput_ibus_client drives one input context. Then the daemon's log (which
# holds JXInput's standard error) must show each kind of refused input once
# and none of the typed text.
#   jxinput_ibus_check.sh <build folder> <scratch folder> <ibus-daemon>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
build=$1
scratch=$(mktemp -d -p "$2")
daemon_program=$3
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
cleanup() {
  kill -TERM "$daemon" 2>/dev/null || true
  wait "$daemon" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 1 200); do
  [ -S "$scratch/ibus.sock" ] && break
  sleep 0.05
done

status=0
"$build/tests/jxinput_ibus_client" || status=1
# JXInput leaves when the daemon goes; its log is then complete.
kill -TERM "$daemon" 2>/dev/null || true
wait "$daemon" 2>/dev/null || true
for _ in $(seq 1 100); do
  pgrep -f "$build/bin/JXInput --ibus" > /dev/null || break
  sleep 0.05
done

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
