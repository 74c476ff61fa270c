#!/usr/bin/env bash
# Types into JXInput through IBus with no display: a private ibus-daemon
# (no panel, in-memory configuration) finds JXInput's component in the
# build tree and starts `JXInput --ibus` on first use; the libibus client
# jxinput_ibus_client drives one input context.
#   jxinput_ibus_check.sh <build folder> <scratch folder> <ibus-daemon> [scenario]
# Scenarios:
#   typing (the default): the client's whole typing scenario (with the
#     English helper switched on by the preferences program's notice, from
#     jx_platform_peer, towards its end); then the
#     daemon's log (which holds JXInput's standard error) must show each
#     kind of refused or ignored input once and none of the typed text.
#   restart: a candidate chosen through IBus comes first, and still does
#     after `ibus restart` stopped that JXInput and the daemon started a
#     fresh one.
#   reconnect: with a JXInput already serving the bus name, `JXInput --ibus`
#     started by hand serves IBus too, and after `ibus restart` serves the
#     new daemon without a restart of its own (the daemon starts none); when
#     the daemon's own engine process got there first, it ends. Serving
#     IBus alone, it takes the connection name over when the JXInput that
#     served it ends.
#   session: `JXInput --ibus` started by hand on a session bus of its own
#     serves the daemon that comes back after `ibus restart` itself (IBus's
#     bus is not the session's), and ends as on SIGTERM (status 0) when
#     its session bus ends.
#   gtk: under Xvfb a GTK 3 window (jxinput_gtk_entry.py, GTK's IBus module)
#     shows the composition of nihao sent as X key events (xdotool) and
#     receives 你好 on space; the screen while composing and after the
#     commit is kept as <scratch folder>/jxinput-gtk-entry-{1,2}.png.
#   stopped: IBus waits 3 s for each key; with JXInput stopped longer than
#     that, a key typed meanwhile goes to the application and the resumed
#     JXInput composes nothing of it; typing then goes on.
set -euo pipefail
. "$(dirname "$0")/../../../platform/imk/tests/tmux_screen.sh"
watched_scratch "$2"
# The typing scenario posts a preference notice, which every input method
# on the session bus would act on: it runs on a session bus of its own.
if [ "${4:-typing}" = typing ]; then on_own_session_bus "$@"; fi
build=$1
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

# The daemon's wait for the engine, and the clients' and the engine's
# (IBUS_TIMEOUT): 3 s where JXInput is stopped past it, else IBus's own.
daemon_wait=()
if [ "$scenario" = stopped ]; then
  export IBUS_TIMEOUT=3000
  daemon_wait=(--timeout=3000)
fi
start_daemon() {
  "$daemon_program" --address="$IBUS_ADDRESS" --cache=none --panel=disable --emoji-extension=disable \
    --config=default --desktop=none --verbose "${daemon_wait[@]}" >> "$scratch/daemon.log" 2>&1 &
  daemon=$!
}
start_daemon
others=()
# The JXInput processes serving this daemon (they carry its address), by pid.
engines() {
  for pid in $(pgrep -f "^$build/bin/JXInput --ibus"); do
    if grep -qz "^IBUS_ADDRESS=$IBUS_ADDRESS\$" "/proc/$pid/environ" 2>/dev/null; then echo "$pid"; fi
  done | sort -n | tr '\n' ' '
}
cleanup() {
  # shellcheck disable=SC2046
  kill -CONT "${others[@]}" 2>/dev/null || true
  # shellcheck disable=SC2046
  kill -TERM "$daemon" "${others[@]}" $(engines) 2>/dev/null || true
  wait "$daemon" "${others[@]}" 2>/dev/null || true
  # The engines are the daemon's children, not the check's: each saves what
  # it learned into the scratch folder as it ends, so the folder is removed
  # once they are gone (within 20 s; what one still writes after that the
  # watch removes once it has ended).
  local end=$((SECONDS + 20))
  while [ -n "$(engines)" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.05; done
  rm -rf "$scratch" 2>/dev/null || true
}
trap cleanup EXIT
wait_until [ -S "$scratch/ibus.sock" ] || true

client=$build/tests/jxinput_ibus_client
# `ibus restart`, back once the restarted daemon wrote its address (a new
# guid) into the address file.
address() { grep -s '^IBUS_ADDRESS=' "$IBUS_ADDRESS_FILE" || true; }
restart_daemon() {
  local before
  before=$(address)
  ibus restart > /dev/null 2>&1 || fail "ibus restart"
  wait_until restarted || fail "ibus-daemon did not come back"
}
# Whether the daemon restarted since the address $before.
restarted() {
  local now
  now=$(address)
  [ -n "$now" ] && [ "$now" != "$before" ] && return 0
  # ibus-daemon 1.5.27 sometimes fails one of its own assertions while it
  # restarts and dies instead. A desktop session then starts a new daemon,
  # which is what JXInput must serve either way: so does the check.
  if ! kill -0 "$daemon" 2>/dev/null; then
    echo "note: ibus-daemon died while restarting; a new one is started"
    start_daemon
  fi
  return 1
}
fail() {
  echo "FAIL: $1"
  echo "--- ibus-daemon and JXInput log"
  cat "$scratch/daemon.log" "$scratch"/*.out "$scratch/entry" 2>/dev/null || true
  exit 1
}
# Waits for `engines` to give $1.
wait_engines() { wait_until engines_are "$1"; }
engines_are() { [ "$(engines)" = "$1" ]; }
# Whether the process $1 has ended.
ended() { ! kill -0 "$1" 2> /dev/null; }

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
  stopped)
    "$client" nihao || fail "typing through IBus"
    read -r engine _ <<< "$(engines)"
    [ -n "${engine:-}" ] || fail "no JXInput served IBus"
    others+=("$engine")
    "$client" stopped "$engine" || fail "a key IBus gave up on while JXInput was stopped"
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
    "$client" nihao served || fail "typing through JXInput started by hand"
    [ "$(engines)" = "${others[1]} " ] || fail "the daemon started a JXInput of its own"
    restart_daemon
    "$client" nihao served || fail "typing after ibus-daemon restarted"
    [ "$(engines)" = "${others[1]} " ] || fail "JXInput --ibus did not serve the restarted daemon itself"
    kill -0 "${others[0]}" || fail "the other JXInput ended"
    # Held back while the daemon restarts and starts an engine process of
    # its own: coming back, it finds IBus served and, serving nothing else,
    # ends.
    kill -STOP "${others[1]}"
    restart_daemon
    "$client" nihao || fail "typing through the daemon's own JXInput"
    kill -CONT "${others[1]}"
    wait_until ended "${others[1]}" || true
    ! kill -0 "${others[1]}" 2> /dev/null || fail "JXInput --ibus stayed with nothing to serve"
    kill -0 "${others[0]}" || fail "the other JXInput ended"
    # Serving IBus alone, it takes the connection name over when the
    # JXInput that served it ends. (The restart stops the daemon's own.)
    restart_daemon
    wait_engines "" || fail "the restarted daemon did not stop its JXInput"
    "$build/bin/JXInput" --ibus "$name" > "$scratch/alone.out" 2>&1 &
    others+=($!)
    wait_ready "${others[2]}" "$scratch/alone.out" || fail "JXInput --ibus did not start again"
    "$client" nihao served || fail "typing through JXInput --ibus serving IBus alone"
    kill -TERM "${others[0]}"
    wait "${others[0]}" || true
    owner() {
      gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2> /dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
    }
    took_over() {
      [ "$(owner "com.zevra.inputmethod.jx.imk.$name")" = "${others[2]}" ] &&
        [ "$(owner "com.zevra.inputmethod.jx.server.${name}_NOTIFY")" = "${others[2]}" ]
    }
    wait_until took_over || true
    [ "$(owner "com.zevra.inputmethod.jx.imk.$name")" = "${others[2]}" ] ||
      fail "JXInput --ibus did not take the connection name over"
    [ "$(owner "com.zevra.inputmethod.jx.server.${name}_NOTIFY")" = "${others[2]}" ] || fail "nor the notification server's name"
    "$client" nihao served || fail "typing through IBus after taking the name over"
    exit 0
    ;;
  session)
    start_forked_bus
    others+=("$bus")
    # A connection name of its own: other checks may run beside this one.
    name=JXInput_ibus_check_$$
    DBUS_SESSION_BUS_ADDRESS=$bus_address "$build/bin/JXInput" --ibus "$name" > "$scratch/ibus.out" 2>&1 &
    engine=$!
    others+=("$engine")
    wait_ready "$engine" "$scratch/ibus.out" || fail "JXInput --ibus did not start"
    "$client" nihao served || fail "typing through JXInput started by hand"
    [ "$(engines)" = "$engine " ] || fail "the daemon started a JXInput of its own"
    restart_daemon
    "$client" nihao served || fail "typing after ibus-daemon restarted"
    [ "$(engines)" = "$engine " ] || fail "the same JXInput did not serve the restarted daemon"
    kill -TERM "$bus"
    wait_until ended "$engine" || true
    ! kill -0 "$engine" 2> /dev/null || fail "JXInput --ibus outlived its session bus"
    wait "$engine" || fail "JXInput --ibus ended with status $? when its session bus ended"
    exit 0
    ;;
  gtk)
    shots=$2/jxinput-gtk-entry
    rm -f "$shots"-*.png
    # Detached: the check's watch ends it, with its lock and socket in /tmp.
    start_detached Xvfb -displayfd 3 -screen 0 480x140x24 -nolisten tcp 3> "$scratch/display" > "$scratch/xvfb.out" 2>&1
    others+=("$detached")
    wait_until [ -s "$scratch/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$scratch/display") GTK_IM_MODULE=ibus GDK_BACKEND=x11
    state=$scratch/entry
    /usr/bin/python3 "$(dirname "$0")/jxinput_gtk_entry.py" "$state" "$shots" > "$scratch/gtk.out" 2>&1 &
    others+=($!)
    # A loaded machine may take long to start a toolkit.
    window=$(timeout "$wait_s" xdotool search --sync --name '^JXInput entry check$' | head -1) || fail "no GTK window"
    timeout "$wait_s" xdotool windowfocus --sync "$window" || fail "the GTK window did not take the focus"
    # The daemon starts JXInput now and waits for it as long as its own
    # timeout says; on a loaded machine JXInput may take longer to start,
    # and is asked for again once it can answer.
    wait_until ibus engine jxinput || fail "ibus engine jxinput"
    wait_until grep -q '^ready$' "$scratch/daemon.log" || true
    # Waits for the state file to hold the line $1.
    expect_state() { wait_until grep -qx -- "$1" "$state" 2>/dev/null; }
    shoot() {
      kill -USR1 "${others[1]}"
      expect_state "shots=$1" || fail "no screenshot"
    }
    xdotool key --delay 30 n i h a o
    expect_state "preedit=ni'hao" || fail "the entry does not show the composition ni'hao"
    shoot 1
    xdotool key space
    expect_state "text=你好" || fail "the entry did not receive 你好"
    expect_state "preedit=" || fail "the composition stayed after the commit"
    shoot 2
    echo "ok: the GTK entry received 你好; screens in $shots-1.png, $shots-2.png"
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
for kind in "unknown key code" "no character" "surrounding text that is not sound"; do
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
