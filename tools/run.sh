#!/usr/bin/env bash
# Builds the main job (Release, with the system data) and runs it:
# the input method JXInput in the background and the terminal client in the
# foreground, connected over the session bus (one is started when there is
# none). Type pinyin; space or a digit commits, Ctrl-T stands for a lone
# Shift tap, Ctrl-C quits; JXInput then ends with SIGTERM and saves what it
# learned.
# With a display (DISPLAY set, XWayland included) JXInput also shows its
# candidate window at the terminal client's caret: at the composition's cell
# in terminals that name their X window (xterm and others set WINDOWID),
# else near the top left of the screen (JXTerminalClient --caret x,y,w,h
# gives a place). Without one it runs offscreen and the terminal shows the
# page alone.
# On a desktop where a JXInput already serves the session (started by IBus
# or by the session bus for Fcitx 5), the one just built runs on a session
# bus of its own and with folders of its own: its data, settings and cache
# in build/trial-user/, kept from one such run to the next, and a runtime
# folder made for the run. Each JXInput holds its own image of the user
# dictionary and writes it whole, so two on the user's folders would lose
# each other's words. The script says so before the client starts and
# again once it has ended; `build/bin/JXTerminalClient` alone types with
# the one already running.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
# The build tree is configured once; on later starts Ninja runs CMake again
# by itself when a CMake file changed. A tree configured otherwise (another
# build type or generator, or a configuration that stopped) is configured
# again.
if [ ! -f build/build.ninja ] || ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt ||
  ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt; then
  echo "Configuring the build in build/ (about half a minute)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only what the main job runs (target jx_main_job): the programs, the
# system data and the other resources; the tests and benchmarks are left
# to tools/run-tests.sh. (Built once: not again on a bus of its own.)
if [ -z "${JX_RUN_BUILT:-}" ]; then
  cmake --build build -j "$(nproc)" --target jx_main_job
fi

# The bus name JXInput serves (its connection JXInput_1_Connection2). When
# another JXInput holds it, the one just built would end at once and the
# client would type with the other one: this one gets a bus of its own, and
# folders of its own, since the other one keeps the user's dictionary and
# settings in memory and writes them whole over whatever this one saved.
bus_name=com.zevra.inputmethod.jx.imk.JXInput_1_Connection2
if [ -z "${JX_RUN_TRIAL:-}" ] &&
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$bus_name" 2>/dev/null | grep -q 'boolean true'; then
  trial=$PWD/build/trial-user
  other="(build/bin/JXTerminalClient alone types with the one already running.)"
  echo "Another JXInput already serves this session: the one just built runs beside it, on a session bus of its" \
    "own and with its data, settings and cache in $trial/ (kept for the next such run), never in yours. $other"
  (umask 077 && mkdir -p "$trial/data" "$trial/config" "$trial/cache")
  # The runtime folder holds the sockets and shared blocks of one session:
  # made for this run (mktemp makes it 0700, this user's), gone after it.
  runtime=$(mktemp -d -t jxinput-trial.XXXXXX)
  trap 'rm -rf "$runtime"' EXIT
  # A Wayland display named relative to the user's runtime folder stays
  # reachable from the new one.
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] &&
    [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
  fi
  status=0
  XDG_DATA_HOME=$trial/data XDG_CONFIG_HOME=$trial/config XDG_CACHE_HOME=$trial/cache XDG_RUNTIME_DIR=$runtime \
    JX_RUN_BUILT=1 JX_RUN_TRIAL=1 dbus-run-session -- "$0" "$@" || status=$?
  # The client's screen has covered the first word on it: said again below.
  echo "The JXInput just built ran beside the one serving this session, with its data, settings and cache in" \
    "$trial/, where what it learned is kept for the next such run; yours were not touched. $other"
  exit "$status"
fi

log=$(mktemp)
build/bin/JXInput > "$log" 2>&1 &
server=$!
stop() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$log"
}
trap stop EXIT
# JXInput says "ready" once its connection name is served.
for _ in $(seq 1 300); do
  grep -q '^ready$' "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready$' "$log" || { echo "JXInput did not start" >&2; exit 1; }
build/bin/JXTerminalClient
