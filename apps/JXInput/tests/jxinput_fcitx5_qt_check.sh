#!/usr/bin/env bash
# Types into a Qt line edit through the real fcitx5, Fcitx's Qt module
# (QT_IM_MODULE=fcitx) and JXInput's addon under Xvfb, as the GTK check
# does: a session bus of the check's own that starts JXInput from the
# build's service file, Fcitx 5 with JX拼音 switched to. A click past the
# text in the middle of a composition (Qt sends Fcitx a click on the
# composition) commits it as shown, once; so does a click into the other
# line edit (a focus change, which Qt's module commits itself), and typing
# goes on there with nothing more committed.
#   jxinput_fcitx5_qt_check.sh <build folder> <scratch folder> <fcitx5> <Fcitx's addon folder> <entry program>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
build=$1
scratch=$(mktemp -d -p "$2")
fcitx5_program=$3
fcitx_addons=$4
entry_program=$5
private_folders "$scratch"
pids=()
jxinput=
# The bus name of JXInput's default connection, and the pid of a name's
# owner on the session bus (none: empty).
service=com.zevra.inputmethod.jx.imk.JXInput_1_Connection2
owner() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2> /dev/null | awk '{print $2}'
}
cleanup() {
  # The JXInput the bus started, asked of the bus while it runs.
  [ -n "$jxinput" ] || jxinput=$(owner "$service" 2> /dev/null || true)
  if [ -n "$jxinput" ]; then kill -TERM "$jxinput" 2> /dev/null || true; fi
  for p in "${pids[@]}"; do kill -TERM "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  echo "--- state"
  cat "$scratch/entry" 2> /dev/null || true
  echo "--- entry program"
  cat "$scratch/qt.out" 2> /dev/null || true
  echo "--- fcitx5"
  cat "$scratch/fcitx5.out" 2> /dev/null || true
  echo "--- bus (and JXInput, which it started)"
  cat "$scratch/bus.out" 2> /dev/null || true
  exit 1
}

Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$scratch/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb QT_IM_MODULE=fcitx XDG_CACHE_HOME=$scratch/cache
# A slow machine may take longer than the addon's 150 ms to answer a key.
export JX_IMK_TIMEOUT_MS=2000

# The session bus: the build's service folder only. The programs it starts
# (JXInput) get its environment: this display and the private folders.
cat > "$scratch/bus.conf" << CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <servicedir>$build/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --nopidfile --print-address=3 3> "$scratch/bus.address" \
  > "$scratch/bus.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$scratch/bus.address" ] && break
  sleep 0.05
done
[ -s "$scratch/bus.address" ] || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# Fcitx 5 with the group keyboard-us, JX拼音, JX拼音 the input method it
# switches to; Fcitx's own addons, and ours from the build tree.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat > "$XDG_CONFIG_HOME/fcitx5/profile" << 'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=jxinput

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=jxinput
Layout=

[GroupOrder]
0=Default
PROFILE
FCITX_ADDON_DIRS="$build/lib/fcitx5:$fcitx_addons" XDG_DATA_DIRS="$build/share:/usr/share" \
  "$fcitx5_program" --disable=all --enable=dbus,dbusfrontend,xcb,keyboard,jxinput > "$scratch/fcitx5.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [ -n "$(owner org.fcitx.Fcitx5)" ] && break
  sleep 0.05
done
[ -n "$(owner org.fcitx.Fcitx5)" ] || fail "fcitx5 did not start"

state=$scratch/entry
"$entry_program" "$state" > "$scratch/qt.out" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^JXInput Fcitx 5 Qt entry check$' | head -1) || fail "no Qt window"
xdotool windowfocus --sync "$window"
# Waits up to 10 s for the state file to hold the line $1.
expect_state() {
  for _ in $(seq 1 200); do
    grep -qx -- "$1" "$state" 2> /dev/null && return 0
    sleep 0.05
  done
  return 1
}
# Whether the state file holds the line $1 now: after a later key's effect
# was seen, what came before it (a second commit) has come too.
state_is() { grep -qx -- "$1" "$state"; }
value() { sed -n "s/^$1=//p" "$state"; }
click_at() {
  local at
  at=$(value "$1")
  xdotool mousemove --sync "${at%,*}" "${at#*,}" click 1
}
# The window's input context reaches Fcitx; then JX拼音 is switched on.
for _ in $(seq 1 100); do
  fcitx5-remote > /dev/null 2>&1 && [ "$(fcitx5-remote)" != 0 ] && break
  sleep 0.05
done
fcitx5-remote -o
[ "$(fcitx5-remote -n)" = jxinput ] || fail "Fcitx did not switch to JX拼音"

# A click past the text: Qt tells Fcitx of a click on the composition.
xdotool key --delay 30 n i h a o
expect_state "preedit=ni'hao" || fail "the line edit does not show the composition ni'hao"
click_at end_at
expect_state "preedit=" || fail "the composition stayed after a click past the text"
# Once the next composition shows, a second commit of the click would
# have come.
xdotool key --delay 30 r e n
expect_state "preedit=ren" || fail "the line edit does not show the composition ren"
state_is "text=ni'hao" || fail "a click past the text did not commit the composition as shown once"
# A click into the other line edit: Qt's module commits the composition
# into the line edit it leaves.
click_at other_at
expect_state "text=ni'haoren" || fail "a click into the other line edit did not commit the composition as shown"
expect_state "preedit=" || fail "the composition stayed after the click"
# Typing goes on there, and nothing more reaches either line edit.
xdotool key --delay 30 n i h a o space
expect_state "other=你好" || fail "the other line edit did not receive 你好 alone"
state_is "text=ni'haoren" || fail "the first line edit changed after the click"
echo "ok: clicks in a Qt line edit through Fcitx 5 commit the composition once"
