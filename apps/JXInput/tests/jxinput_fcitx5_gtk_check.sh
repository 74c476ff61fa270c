#!/usr/bin/env bash
# Types into a GTK 3 window through the real fcitx5 and JXInput's addon
# under Xvfb, as a new user would: a session bus of the check's own whose
# service folder is the build tree's, so that JXInput is not running until
# the addon first needs it and the bus starts it (D-Bus activation); Fcitx
# 5 from the build's profile with JX拼音 as the input method switched to;
# GTK's Fcitx module (GTK_IM_MODULE=fcitx) in jxinput_fcitx5_gtk_entry.py.
# Right after the switch, in the entry holding abc, BackSpace, nihao then
# women gives ab你好我们 with the window at two heights of the screen
# (y=100 and y=400), and the candidate window's top lies within a line
# below the caret each time; the BackSpace held while the bus starts
# JXInput goes to GTK after the held letters reached JXInput, and GTK's
# reset in answer to it keeps their composition; a click into
# the other entry in the middle of a composition commits it as shown, and
# typing goes on there, also after JXInput ended while fcitx5 ran; letters
# typed while it starts again stay in their entry when a click moves on.
#   jxinput_fcitx5_gtk_check.sh <build folder> <scratch folder> <fcitx5> <Fcitx's addon folder>
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
build=$1
scratch=$(mktemp -d -p "$2")
fcitx5_program=$3
fcitx_addons=$4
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
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $1"
  echo "--- state"
  cat "$scratch/entry" 2>/dev/null || true
  echo "--- fcitx5"
  cat "$scratch/fcitx5.out" 2>/dev/null || true
  echo "--- bus (and JXInput, which it started)"
  cat "$scratch/bus.out" 2>/dev/null || true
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
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export GTK_IM_MODULE=fcitx GDK_BACKEND=x11 NO_AT_BRIDGE=1 XDG_CACHE_HOME=$scratch/cache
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
[ -z "$(owner "$service")" ] || fail "JXInput ran before the check"

state=$scratch/entry
/usr/bin/python3 "$(dirname "$0")/jxinput_fcitx5_gtk_entry.py" "$state" abc > "$scratch/gtk.out" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --name '^JXInput Fcitx 5 entry check$' | head -1) || fail "no GTK window"
xdotool windowfocus --sync "$window"
# Waits up to 10 s for the state file to hold the line $1.
expect_state() {
  for _ in $(seq 1 200); do
    grep -qx -- "$1" "$state" 2> /dev/null && return 0
    sleep 0.05
  done
  return 1
}
# Whether the state file holds the line $1 now.
state_is() { grep -qx -- "$1" "$state"; }
value() { sed -n "s/^$1=//p" "$state"; }
# The input context of the entry reaches Fcitx; then JX拼音 is switched on.
for _ in $(seq 1 100); do
  fcitx5-remote > /dev/null 2>&1 && [ "$(fcitx5-remote)" != 0 ] && break
  sleep 0.05
done
fcitx5-remote -o
[ "$(fcitx5-remote -n)" = jxinput ] || fail "Fcitx did not switch to JX拼音"

# Whether the candidate window $candidate lies within a line (the caret's
# height) below the caret; sets top and caret.
placed() {
  local cy ch
  top=$(xdotool getwindowgeometry --shell "$candidate" 2> /dev/null | sed -n 's/^Y=//p') || true
  caret=$(value caret)
  cy=$(echo "$caret" | cut -d, -f2)
  ch=$(echo "$caret" | cut -d, -f4)
  [ -n "$top" ] && [ -n "$cy" ] && [ -n "$ch" ] && [ "$top" -ge $((cy + ch)) ] && [ "$top" -le $((cy + 2 * ch)) ]
}
# The candidate window JXInput shows: its top must lie within a line
# below the caret.
candidate_below_caret() {
  local candidate top caret
  candidate=
  for _ in $(seq 1 100); do
    # (The GTK window's title names JXInput too.)
    candidate=$(xdotool search --onlyvisible --class JXInput 2> /dev/null | grep -vx "$window" | head -n 1) &&
      [ -n "$candidate" ] && break
    sleep 0.05
  done
  [ -n "$candidate" ] || fail "no candidate window at y=$1"
  # It may show before it is moved below the caret: waits up to 10 s.
  for _ in $(seq 1 200); do
    placed && break
    sleep 0.05
  done
  echo "window at y=$1: caret $caret, candidate window's top $top"
  placed || fail "the candidate window's top ($top) is not within a line below the caret ($caret) at y=$1"
}
# Moves the window's top to y=$1.
move_to() {
  xdotool windowmove --sync "$window" 20 "$1"
  expect_state "top=$1" || fail "the window did not move to y=$1"
  xdotool windowfocus --sync "$window"
}

# At once after the switch: the keys wait while the bus starts JXInput.
xdotool key --delay 30 BackSpace n i h a o
expect_state "preedit=ni'hao" || fail "the entry does not show the composition ni'hao"
[ -n "$(owner "$service")" ] || fail "JXInput did not start"
jxinput=$(owner "$service")
candidate_below_caret 100
xdotool key space
expect_state "text=ab你好" || fail "the entry did not become ab你好"
expect_state "preedit=" || fail "the composition stayed after the commit"

move_to 400
xdotool key --delay 30 w o m e n
expect_state "preedit=wo'men" || fail "the entry does not show the composition wo'men"
candidate_below_caret 400
xdotool key space
expect_state "text=ab你好我们" || fail "the entry did not receive 你好我们"

# A click into the other entry in the middle of a composition (a focus
# change) commits it as shown.
xdotool key --delay 30 r e n
expect_state "preedit=ren" || fail "the entry does not show the composition ren"
other=$(value other_at)
xdotool mousemove --sync "$(echo "$other" | cut -d, -f1)" "$(echo "$other" | cut -d, -f2)" click 1
expect_state "text=ab你好我们ren" || fail "a click into the other entry did not commit the composition as shown"
expect_state "preedit=" || fail "the composition stayed after the click"
# (Each input context starts with the group's keyboard.)
fcitx5-remote -o
xdotool key --delay 30 n i h a o space
expect_state "other=你好" || fail "the other entry did not receive 你好"

# JXInput ends while fcitx5 runs: the bus starts it again for the next
# keys, which wait for it as at first, and the held BackSpace again keeps
# the composition of the letters behind it; what JXInput sends goes to this
# entry alone (the first entry's session went with the JXInput that ended).
kill -TERM "$jxinput"
for _ in $(seq 1 200); do
  [ -z "$(owner "$service")" ] && break
  sleep 0.05
done
[ -z "$(owner "$service")" ] || fail "JXInput did not end"
jxinput=
xdotool key --delay 30 BackSpace n i h a o
expect_state "other=你" || fail "the held BackSpace did not reach the other entry"
xdotool key space
expect_state "other=你你好" || fail "after JXInput's restart the other entry did not become 你你好"
state_is "text=ab你好我们ren" || fail "after JXInput's restart the first entry changed"
jxinput=$(owner "$service")

# JXInput ends again; the letters typed meanwhile into the other entry,
# followed at once by a click into the first, belong to the other entry:
# as typed when the click came before JXInput was up, as shown when after.
kill -TERM "$jxinput"
for _ in $(seq 1 200); do
  [ -z "$(owner "$service")" ] && break
  sleep 0.05
done
[ -z "$(owner "$service")" ] || fail "JXInput did not end the second time"
jxinput=
entry=$(value entry_at)
xdotool key n i h a o mousemove --sync "${entry%,*}" "${entry#*,}" click 1
for _ in $(seq 1 200); do
  grep -qx -e "other=你你好nihao" -e "other=你你好ni'hao" "$state" && break
  sleep 0.05
done
grep -qx -e "other=你你好nihao" -e "other=你你好ni'hao" "$state" ||
  fail "the letters typed while JXInput started did not stay in the entry they were typed into"
# Typing goes on in the first entry, for which JXInput starts again.
fcitx5-remote -o
xdotool key --delay 30 n i h a o space
expect_state "text=ab你好我们ren你好" || fail "the first entry did not receive 你好 alone"
echo "ok: typed 你好我们 through Fcitx 5 into a GTK entry, JXInput started by the bus, the candidate window under the caret"
