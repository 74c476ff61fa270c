# Shared by the checks that type into a toolkit's window through the real
# fcitx5 and JXInput's addon (sourced): Xvfb, a session bus of the check's
# own whose service folder is the build tree's (so the bus starts JXInput
# when the addon first needs it), Fcitx 5 with JX拼音 switched to, private
# folders, and waits on the entry program's state file. A check calls
# start_xvfb, sets its toolkit's environment (the bus passes it on to
# JXInput), then start_bus_and_fcitx5, start_entry and switch_to_jxinput.
. "$(dirname "${BASH_SOURCE[0]}")/../../../platform/imk/tests/tmux_screen.sh"

# The bus name of JXInput's default connection, and the pid of a name's
# owner on the session bus (none: empty).
service=com.zevra.inputmethod.jx.imk.JXInput_1_Connection2
owner() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2> /dev/null | awk '{print $2}'
}
owned() { [ -n "$(owner "$1")" ]; }
unowned() { [ -z "$(owner "$1")" ]; }

# Takes the check's arguments: the build folder, the folder to make its
# scratch folder in, fcitx5 and Fcitx's addon folder. Everything started
# ends, and the scratch folder is removed, when the script exits.
desktop_folders() {
  build=$1
  watched_scratch "$2"
  fcitx5_program=$3
  fcitx_addons=$4
  private_folders "$scratch"
  pids=()
  jxinput=
  state=$scratch/entry
  services=$build/share/dbus-1/services
  trap stop_desktop EXIT
  # A command that fails outside a test ends the check (set -e): it says
  # which, with what the programs wrote.
  set -E
  trap '[ "$BASHPID" != "$$" ] || fail "the command \"$BASH_COMMAND\" (line $LINENO) failed"' ERR
}

stop_desktop() {
  # The JXInput the bus started, asked of the bus while it runs.
  [ -n "$jxinput" ] || jxinput=$(owner "$service" 2> /dev/null || true)
  if [ -n "$jxinput" ]; then kill -TERM "$jxinput" 2> /dev/null || true; fi
  # A start held by hold_jxinput_starts: the waiting script or the JXInput
  # it became.
  if [ -s "$scratch/held.pid" ]; then kill -TERM "$(cat "$scratch/held.pid")" 2> /dev/null || true; fi
  for p in "${pids[@]}"; do kill -TERM "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  # The JXInput the bus started is no child of the check: it saves what it
  # learned into the scratch folder as it ends, so the folder is removed
  # once it is gone (within 20 s; what it still writes after that the
  # watch removes once it has ended).
  local end=$((SECONDS + 20))
  while [ -n "$jxinput" ] && is_pid "$jxinput" && kill -0 "$jxinput" 2> /dev/null && [ "$SECONDS" -lt "$end" ]; do
    sleep 0.05
  done
  rm -rf "$scratch" 2> /dev/null || true
}

fail() {
  echo "FAIL: $1"
  echo "--- state"
  cat "$state" 2> /dev/null || true
  echo "--- entry program"
  cat "$scratch/entry.out" 2> /dev/null || true
  echo "--- fcitx5"
  cat "$scratch/fcitx5.out" 2> /dev/null || true
  echo "--- bus (and JXInput, which it started)"
  cat "$scratch/bus.out" 2> /dev/null || true
  exit 1
}

start_xvfb() {
  # Detached: the check's watch ends it, with its lock and socket in /tmp.
  start_detached Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.out" 2>&1
  pids+=("$detached")
  wait_until [ -s "$scratch/display" ] || fail "Xvfb did not start"
  DISPLAY=:$(cat "$scratch/display")
  export DISPLAY XDG_CACHE_HOME=$scratch/cache
  unset WAYLAND_DISPLAY
  # A loaded machine may take longer than the addon's 150 ms to answer a
  # key: the checks are about what the answers do, so each key may wait
  # 5 s, the longest wait the addon takes. (No check here stops JXInput
  # past it.)
  export JX_IMK_TIMEOUT_MS=5000
}

# Called before start_bus_and_fcitx5: each JXInput the bus starts waits,
# before it runs, until let_jxinput_start lets it go, so that keys typed
# meanwhile are held by the addon for as long as the check needs. The bus
# gets a service folder of the check's own whose service file starts a
# script that writes its pid to $scratch/held.pid, waits for a line on a
# pipe and then becomes JXInput (same pid). (The addon holds keys for ten
# key waits at most, 50 s with the check's; the check's bus waits longer
# for a start than that.)
hold_jxinput_starts() {
  services=$scratch/services
  mkdir -p "$services"
  mkfifo "$scratch/go"
  cat > "$scratch/held-jxinput" << SCRIPT
#!/bin/sh
echo \$\$ > "$scratch/held.pid.new" && mv "$scratch/held.pid.new" "$scratch/held.pid"
read -r _ < "$scratch/go"
exec "$build/bin/JXInput"
SCRIPT
  chmod +x "$scratch/held-jxinput"
  sed "s|^Exec=.*|Exec=$scratch/held-jxinput|" "$build/share/dbus-1/services/$service.service" \
    > "$services/$service.service"
}

# Waits until the bus started JXInput and it waits to be let go; fails with
# $1 when it does not.
expect_held_start() {
  wait_until [ -s "$scratch/held.pid" ] || true
  if [ ! -s "$scratch/held.pid" ] || [ -n "$(owner "$service")" ]; then fail "$1"; fi
}

# Lets the held JXInput go and waits until it owns its bus name; fails with
# $1 when it does not.
let_jxinput_start() {
  timeout "$wait_s" sh -c 'echo go > "$1"' _ "$scratch/go" || fail "$1"
  wait_until owned "$service" || true
  jxinput=$(owner "$service" || true)
  [ -n "$jxinput" ] || fail "$1"
  rm -f "$scratch/held.pid"
}

# Ends the JXInput the bus started ($jxinput) and waits until its name has
# left the bus; fails with $1 when it does not.
end_jxinput() {
  kill -TERM "$jxinput"
  wait_until unowned "$service" || true
  [ -z "$(owner "$service")" ] || fail "$1"
  jxinput=
}

start_bus_and_fcitx5() {
  # The session bus: the build's service folder (or the check's own, with
  # hold_jxinput_starts) only. The programs it starts (JXInput) get its
  # environment: this display and the private folders.
  cat > "$scratch/bus.conf" << CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <servicedir>$services</servicedir>
  <limit name="service_start_timeout">300000</limit>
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
  wait_until [ -s "$scratch/bus.address" ] || true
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
  wait_until owned org.fcitx.Fcitx5 || true
  [ -n "$(owner org.fcitx.Fcitx5)" ] || fail "fcitx5 did not start"
}

# Starts the entry program (the command after $1), which writes its state
# to $state, and focuses its window, titled $1: $window.
start_entry() {
  local title=$1
  shift
  "$@" > "$scratch/entry.out" 2>&1 &
  pids+=($!)
  # A loaded machine may take long to start a toolkit.
  window=$(timeout "$wait_s" xdotool search --sync --name "^$title\$" | head -1) || fail "no window $title"
  timeout "$wait_s" xdotool windowfocus --sync "$window"
}

# Switches the focused input context to JX拼音, once it reaches Fcitx.
# fcitx5-remote waits 1 s for Fcitx, which a loaded machine can keep busy
# longer (in a call to a JXInput just started): it asks again until JX拼音
# is current.
switch_to_jxinput() {
  wait_until switched_to_jxinput || fail "Fcitx did not switch to JX拼音"
}
switched_to_jxinput() {
  fcitx5-remote -o > /dev/null 2>&1 || true
  [ "$(fcitx5-remote -n 2> /dev/null || true)" = jxinput ]
}

# Waits for the state file to hold the line $1.
expect_state() { wait_until grep -qx -- "$1" "$state" 2> /dev/null; }
# Whether the state file holds the line $1 now: after a later key's effect
# was seen, what came before it (a second commit) has come too.
state_is() { grep -qx -- "$1" "$state"; }
# The value of the state file's line "$1=".
value() { sed -n "s/^$1=//p" "$state"; }
# Clicks at the point "x,y" the state file's line "$1=" holds.
click_at() {
  local at
  at=$(value "$1")
  timeout "$wait_s" xdotool mousemove --sync "${at%,*}" "${at#*,}" click 1
}
